/*
 * Reads JSON settings into a typed Config, checks them, and writes them back out as JSON. The JSON
 * of a default Config doubles as the schema: read lays a document over it, which fills gaps and
 * rejects values of the wrong kind, then copies the result into the fields with their range
 * checks. Keys the schema lacks are kept in m_extra, which layer and publish put back beside the
 * typed values. The usual order is load for the base file, layer for a file on top of it, then
 * publish. A new setting needs a default, a key in toJson and a copy in read.
 */
#include "app/Config.h"

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Settings.h"
#include "platform/render/QualityPreset.h"
#include "platform/ui/UiSystem.h"

namespace app {
namespace {

// Wording for error messages, used for the expected kind as well as the one found.
const char* kindOf(const nlohmann::json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "a list of strings";
  if (j.is_string()) return "a string";
  if (j.is_boolean()) return "true or false";
  // Must come before the general number test, which is true for whole numbers too.
  if (j.is_number_integer()) return "a whole number";
  if (j.is_number()) return "a number";
  return "null";
}

// The kind of the default decides what is accepted. A list must hold strings throughout, and an
// empty list passes.
bool sameKind(const nlohmann::json& schema, const nlohmann::json& value) {
  if (schema.is_object()) return value.is_object();
  if (schema.is_array()) {
    if (!value.is_array()) return false;
    for (const auto& e : value)
      if (!e.is_string()) return false;
    return true;
  }
  if (schema.is_string()) return value.is_string();
  if (schema.is_boolean()) return value.is_boolean();
  // Strict in one direction only: where the default is a whole number, 1280.0 is refused, but
  // where it is a floating-point number, the last line lets a plain 2 through as well.
  if (schema.is_number_integer()) return value.is_number_integer();
  return value.is_number();
}

// Checks `value` against the defaults' shape; known keys are written over
// `into`, unknown ones are copied into `extra` with a warning.
void merge(const nlohmann::json& schema, const nlohmann::json& value, const std::string& label,
           const std::string& path, nlohmann::json& into, nlohmann::json& extra, bool warn) {
  // Walks the document's keys, not the schema's, so a setting the document leaves out keeps the
  // default that `into` already holds.
  for (auto it = value.begin(); it != value.end(); ++it) {
    // The path grows with each level, as in "$.window.width", so a message points at the exact
    // setting.
    std::string where = path + "." + it.key();
    if (!schema.contains(it.key())) {
      if (warn)
        engine::log::warning(label + ": " + engine::logText(where) +
                             ": unknown setting, kept for the platform modules");
      extra[it.key()] = it.value();
      continue;
    }
    // The schema is const, and a const lookup requires the key to exist; the contains test above
    // guarantees that.
    const nlohmann::json& s = schema[it.key()];
    if (!sameKind(s, it.value()))
      throw ConfigError(label + ": " + where + ": expected " + kindOf(s) + ", found " + kindOf(it.value()));
    if (s.is_object()) {
      // Unknown keys inside a known object keep their nesting. {"window": {"width": 800, "depth":
      // 3}} writes 800 into the known settings and leaves {"window": {"depth": 3}} in extra. The
      // object is added only when something was found, so extra gets no empty shells.
      nlohmann::json sub = nlohmann::json::object();
      merge(s, it.value(), label, where, into[it.key()], sub, warn);
      if (!sub.empty()) extra[it.key()] = sub;
    } else {
      // A list replaces the default list as a whole; the entries of the two are not joined.
      into[it.key()] = it.value();
    }
  }
}

// Lays patch over target without any check of kinds. Objects on both sides are merged key by key;
// in other cases the patch's value wins, lists included, and a null is stored, not treated as a
// removal. With {"width": 1280, "height": 720} under "window" and a patch of {"width": 800}, the
// height stays 720.
void deepMerge(nlohmann::json& target, const nlohmann::json& patch) {
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    if (it.value().is_object() && target.contains(it.key()) && target[it.key()].is_object())
      deepMerge(target[it.key()], it.value());
    else
      target[it.key()] = it.value();
  }
}

}  // namespace

// What is set here is also what a config file gets for the keys it leaves out, because read takes
// its schema from a freshly built Config.
Config::Config() {
  // The font paths come from the UI system's own defaults, so they are not spelled out a second
  // time here.
  const engine::UiSystem::Settings ui;
  font = ui.fontPath.string();
  boldFont = ui.boldFontPath.string();
  // Local placeholders only: nothing here reaches a real service.
  app.packageId = "local.test.busgame";
  adNetwork.appId = "test-app-id-0000";
  adNetwork.bannerUnit = "test-banner-unit-0000";
  adNetwork.interstitialUnit = "test-interstitial-unit-0000";
  adNetwork.rewardedUnit = "test-rewarded-unit-0000";
  adNetwork.testAppId = "test-sample-app-id-0000";
  adNetwork.testBannerUnit = "test-sample-banner-unit-0000";
  adNetwork.testInterstitialUnit = "test-sample-interstitial-unit-0000";
  adNetwork.iosAppId = "test-ios-app-id-0000";
  adNetwork.iosBannerUnit = "test-ios-banner-unit-0000";
  adNetwork.iosInterstitialUnit = "test-ios-interstitial-unit-0000";
  adNetwork.iosTestAppId = "test-ios-sample-app-id-0000";
  adNetwork.iosTestBannerUnit = "test-ios-sample-banner-unit-0000";
  adNetwork.iosTestInterstitialUnit = "test-ios-sample-interstitial-unit-0000";
  adNetwork.testDevices = {"00000000000000000000000000000001", "00000000000000000000000000000002",
                           "00000000000000000000000000000003", "00000000000000000000000000000004",
                           "00000000000000000000000000000005"};
  adNetwork.placeholderDevice = "0000000000000000000000000000000F";
  videoNetwork.gameId = "test-video-game-0000";
  videoNetwork.iosGameId = "test-ios-video-game-0000";
  analytics.gameKey = "test-analytics-key-0000";
  // The outbound addresses have no built-in value: they live only in the
  // config file, and an empty one is refused when a button asks for it.
}

// Names and nesting must match what read looks up, and a setting missing here would be treated as
// an unknown key. m_extra is not included; callers that need it merge it in. The JSON library
// makes an object of a brace list when each element is a pair starting with a string, which is why
// even a single setting such as packageId has double braces.
nlohmann::json Config::toJson() const {
  return {
      {"font", font},
      {"boldFont", boldFont},
      {"window", {{"width", windowWidth}, {"height", windowHeight}}},
      {"app", {{"packageId", app.packageId}}},
      {"ads",
       {{"network",
         {{"appId", adNetwork.appId},
          {"bannerUnit", adNetwork.bannerUnit},
          {"interstitialUnit", adNetwork.interstitialUnit},
          {"rewardedUnit", adNetwork.rewardedUnit},
          {"testAppId", adNetwork.testAppId},
          {"testBannerUnit", adNetwork.testBannerUnit},
          {"testInterstitialUnit", adNetwork.testInterstitialUnit},
          {"iosAppId", adNetwork.iosAppId},
          {"iosBannerUnit", adNetwork.iosBannerUnit},
          {"iosInterstitialUnit", adNetwork.iosInterstitialUnit},
          {"iosTestAppId", adNetwork.iosTestAppId},
          {"iosTestBannerUnit", adNetwork.iosTestBannerUnit},
          {"iosTestInterstitialUnit", adNetwork.iosTestInterstitialUnit},
          {"testDevices", adNetwork.testDevices},
          {"placeholderDevice", adNetwork.placeholderDevice}}},
        {"videoNetwork",
         {{"gameId", videoNetwork.gameId},
          {"iosGameId", videoNetwork.iosGameId},
          {"testMode", videoNetwork.testMode}}},
        {"local",
         {{"fill", localAds.fill.describe()},
          {"loadSeconds", localAds.loadSeconds},
          {"interstitialSeconds", localAds.interstitialSeconds},
          {"videoSeconds", localAds.videoSeconds},
          {"rewardType", localAds.rewardType},
          {"rewardAmount", localAds.rewardAmount}}}}},
      {"analytics", {{"gameKey", analytics.gameKey}}},
      {"render", {{"quality", render.quality}}},
      {"links",
       {{"storePage", links.storePage},
        {"developerPage", links.developerPage},
        {"socialPage", links.socialPage},
        {"privacyPolicy", links.privacyPolicy}}},
  };
}

// The entry for a document seen for the first time: unknown keys are reported. layer goes straight
// to read for its second pass to keep those warnings from appearing twice.
Config Config::fromJson(const nlohmann::json& document, const std::string& label,
                        const std::filesystem::path& assetRoot) {
  return read(document, label, assetRoot, true);
}

// Builds the result in a new Config, so nothing carries over from an earlier one, and a
// ConfigError from a check leaves the caller's object as it was.
Config Config::read(const nlohmann::json& document, const std::string& label,
                    const std::filesystem::path& assetRoot, bool warnUnknown) {
  if (!document.is_object()) throw ConfigError(label + ": $: expected an object of settings");
  Config c;
  // Taken while c still holds nothing but defaults. It stays unchanged beside `merged`, because
  // the font fallback below needs the default after the document has overwritten it.
  const nlohmann::json schema = c.toJson();
  nlohmann::json merged = schema;
  nlohmann::json extra = nlohmann::json::object();
  merge(schema, document, label, "$", merged, extra, warnUnknown);

  for (const char* key : {"font", "boldFont"}) {
    std::string path = merged[key].get<std::string>();
    if (path.empty()) throw ConfigError(label + ": $." + key + ": expected the path of a TrueType font");
    std::error_code ec;
    // Only an absolute path is looked up here. With the error code given, exists does not throw,
    // and a path that can't be examined counts as missing.
    if (std::filesystem::path(path).is_absolute() && !std::filesystem::exists(path, ec)) {
      const std::string fallback = schema[key].get<std::string>();
      engine::log::warning(label + ": $." + key + ": no font at " + path + "; using " + fallback);
      path = fallback;
    }
    // Comes after the fallback, so a relative default is placed under the asset folder too:
    // "fonts/a.ttf" with the root "/opt/assets" becomes "/opt/assets/fonts/a.ttf". With an empty
    // root the path stays relative.
    if (!assetRoot.empty() && std::filesystem::path(path).is_relative()) path = (assetRoot / path).string();
    (std::string_view(key) == "font" ? c.font : c.boldFont) = path;
  }
  for (const char* side : {"width", "height"}) {
    int v = merged["window"][side].get<int>();
    if (v < 1 || v > 16384)
      throw ConfigError(label + ": $.window." + side + ": expected 1..16384 pixels, found " +
                        std::to_string(v));
  }
  c.windowWidth = merged["window"]["width"].get<int>();
  c.windowHeight = merged["window"]["height"].get<int>();
  // The plain copies from here on need no test for a missing key or a wrong kind: merged began as
  // the full schema, and merge let in only values of the same kind.
  c.app.packageId = merged["app"]["packageId"].get<std::string>();
  const auto& net = merged["ads"]["network"];
  c.adNetwork.appId = net["appId"].get<std::string>();
  c.adNetwork.bannerUnit = net["bannerUnit"].get<std::string>();
  c.adNetwork.interstitialUnit = net["interstitialUnit"].get<std::string>();
  c.adNetwork.rewardedUnit = net["rewardedUnit"].get<std::string>();
  c.adNetwork.testAppId = net["testAppId"].get<std::string>();
  c.adNetwork.testBannerUnit = net["testBannerUnit"].get<std::string>();
  c.adNetwork.testInterstitialUnit = net["testInterstitialUnit"].get<std::string>();
  c.adNetwork.iosAppId = net["iosAppId"].get<std::string>();
  c.adNetwork.iosBannerUnit = net["iosBannerUnit"].get<std::string>();
  c.adNetwork.iosInterstitialUnit = net["iosInterstitialUnit"].get<std::string>();
  c.adNetwork.iosTestAppId = net["iosTestAppId"].get<std::string>();
  c.adNetwork.iosTestBannerUnit = net["iosTestBannerUnit"].get<std::string>();
  c.adNetwork.iosTestInterstitialUnit = net["iosTestInterstitialUnit"].get<std::string>();
  c.adNetwork.testDevices = net["testDevices"].get<std::vector<std::string>>();
  c.adNetwork.placeholderDevice = net["placeholderDevice"].get<std::string>();
  const auto& video = merged["ads"]["videoNetwork"];
  c.videoNetwork.gameId = video["gameId"].get<std::string>();
  c.videoNetwork.iosGameId = video["iosGameId"].get<std::string>();
  c.videoNetwork.testMode = video["testMode"].get<bool>();
  const auto& local = merged["ads"]["local"];
  std::string fillError;
  // When the document names no fill, this text was produced by describe() in toJson, so parse has
  // to understand what describe() writes.
  auto fill = ads::FillPolicy::parse(local["fill"].get<std::string>(), &fillError);
  if (!fill) throw ConfigError(label + ": $.ads.local.fill: " + fillError);
  c.localAds.fill = *fill;
  // Pairs each key with the address of its field, so that the three durations share one check and
  // one message.
  for (auto [key, field] : {std::pair{"loadSeconds", &c.localAds.loadSeconds},
                            std::pair{"interstitialSeconds", &c.localAds.interstitialSeconds},
                            std::pair{"videoSeconds", &c.localAds.videoSeconds}}) {
    double v = local[key].get<double>();
    // Written as "not within the range" so that NaN, which fails both comparisons, is refused as
    // well. Zero and the maximum itself are allowed.
    if (!(v >= 0.0 && v <= ads::LocalAdSettings::kMaxSeconds))
      throw ConfigError(label + ": $.ads.local." + key + ": expected 0.." +
                        std::to_string(static_cast<int>(ads::LocalAdSettings::kMaxSeconds)) +
                        " seconds, found " + local[key].dump());
    *field = v;
  }
  c.localAds.rewardType = local["rewardType"].get<std::string>();
  c.localAds.rewardAmount = local["rewardAmount"].get<double>();
  // The negated form again turns NaN away; there is no upper limit.
  if (!(c.localAds.rewardAmount >= 0.0))
    throw ConfigError(label + ": $.ads.local.rewardAmount: expected an amount of 0 or more, found " +
                      local["rewardAmount"].dump());
  c.analytics.gameKey = merged["analytics"]["gameKey"].get<std::string>();
  c.render.quality = merged["render"]["quality"].get<std::string>();
  // "auto" is let through by name before the preset parser is asked, and stays in the field as
  // that word.
  if (c.render.quality != "auto" && !engine::QualityPreset::parse(c.render.quality))
    throw ConfigError(label +
                      ": $.render.quality: expected \"auto\", \"low\", \"medium\" or \"high\", found \"" +
                      c.render.quality + "\"");
  const auto& links = merged["links"];
  c.links.storePage = links["storePage"].get<std::string>();
  c.links.developerPage = links["developerPage"].get<std::string>();
  c.links.socialPage = links["socialPage"].get<std::string>();
  c.links.privacyPolicy = links["privacyPolicy"].get<std::string>();
  // These keys have no field, so without this step layer and publish would lose them.
  c.m_extra = std::move(extra);
  return c;
}

Config Config::load(const std::filesystem::path& file, const std::filesystem::path& assetRoot) {
  try {
    std::string label = file.string();
    // A ConfigError from the checks leaves with its message unchanged, whether or not the handler
    // below catches and wraps it.
    return fromJson(engine::SceneFile::parse(engine::SceneFile::read(file), label), label, assetRoot);
  } catch (const std::runtime_error& e) {
    // SceneFile's DataError: unreadable file or malformed JSON, with the place.
    throw ConfigError(e.what());
  }
}

// The object is assigned only in the last statement, so a file that can't be read or holds a bad
// value leaves the current settings in force.
void Config::layer(const std::filesystem::path& file, const std::filesystem::path& assetRoot) {
  nlohmann::json document;
  const std::string label = file.string();
  try {
    document = engine::SceneFile::parse(engine::SceneFile::read(file), label);
  } catch (const std::runtime_error& e) {
    throw ConfigError(e.what());
  }
  // The layer alone first, so a bad value is named in its own file...
  fromJson(document, label, assetRoot);
  // ...then over what is set, unknown keys of either kept.
  nlohmann::json all = toJson();
  deepMerge(all, m_extra);
  deepMerge(all, document);
  *this = read(all, label, assetRoot, false);
}

// Hands over the values in effect, not the text of the files: font paths appear as resolved by
// read, and defaults are filled in. It works on a copy built at the time of the call, so after a
// later layer it has to be called again for the change to arrive.
void Config::publish(engine::Settings& settings) const {
  nlohmann::json all = toJson();
  deepMerge(all, m_extra);
  settings.load(all);
}

}  // namespace app
