#pragma once
// The game's settings file (JSON, default <assets>/config/default.json): the
// UI font, the window size, the app's package identifier, the ad and analytics
// identifiers and the outbound addresses. Every key is optional and falls back
// to the built-in default; a key of the wrong kind is an error naming the file
// and its JSON path. Keys this class does not know are kept (with a warning)
// so engine::Settings can still serve them.
//
// The whole document is published to engine::Settings, where the platform
// modules read it by key ("ads.network.appId", "links.privacyPolicy").

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ads/LocalAdSettings.h"

namespace engine {
class Settings;
}

namespace app {

// A config file that cannot be read or holds a bad value.
class ConfigError : public std::runtime_error {
 public:
  explicit ConfigError(const std::string& what) : std::runtime_error(what) {}
};

class Config {
 public:
  // A TrueType font; a relative path is taken from the assets folder. The
  // default is the UI's own (the fonts the game ships). An absolute path to
  // a file that is not there (a font since removed from the system) falls
  // back to the default, with a warning.
  std::string font;
  std::string boldFont;
  int windowWidth = 1280;
  int windowHeight = 720;

  struct App {
    std::string packageId;  // the store's query value "id" for this game
  } app;

  // The first ad network: interstitials, banners, rewarded videos.
  struct AdNetwork {
    std::string appId, bannerUnit, interstitialUnit, rewardedUnit;
    std::string testAppId, testBannerUnit, testInterstitialUnit;
    // The same for an iOS build; nothing on this platform reads them.
    std::string iosAppId, iosBannerUnit, iosInterstitialUnit;
    std::string iosTestAppId, iosTestBannerUnit, iosTestInterstitialUnit;
    std::vector<std::string> testDevices;  // one device id per test phone, 32 upper-case hex digits
    std::string placeholderDevice;         // the id used for any other phone
  } adNetwork;

  // The second ad network: full-screen and rewarded videos with a show result.
  struct VideoNetwork {
    std::string gameId;
    std::string iosGameId;
    bool testMode = true;
  } videoNetwork;

  // The built-in local networks ("ads.local"): fill ("always", "never" or a
  // rate 0..1), load, countdown and video seconds, and the reward reported.
  ads::LocalAdSettings localAds;

  struct Analytics {
    std::string gameKey;
  } analytics;

  // The picture quality a first start uses: "low", "medium", "high", or
  // "auto" to pick one for the machine (engine::QualityPreset::pickFor).
  // The player's own choice, once made, is kept in the store and wins.
  struct Render {
    std::string quality = "auto";
  } render;

  // Outbound addresses. The store page gets "?id=<package id>" appended.
  struct Links {
    std::string storePage, developerPage, socialPage, privacyPolicy;
  } links;

  // The built-in defaults: local placeholders, never real identifiers.
  Config();

  // Reads the file over the defaults. Throws ConfigError naming the file and
  // the JSON path. assetRoot resolves a relative font path.
  static Config load(const std::filesystem::path& file, const std::filesystem::path& assetRoot = {});
  static Config fromJson(const nlohmann::json& document, const std::string& fileLabel,
                         const std::filesystem::path& assetRoot = {});

  // Another file over this one (the player's own settings over the defaults):
  // what it sets wins, the rest stays. Throws ConfigError naming that file.
  void layer(const std::filesystem::path& file, const std::filesystem::path& assetRoot = {});

  nlohmann::json toJson() const;
  // Everything, the unknown keys included, into the settings by key.
  void publish(engine::Settings& settings) const;

 private:
  static Config read(const nlohmann::json& document, const std::string& label,
                     const std::filesystem::path& assetRoot, bool warnUnknown);

  nlohmann::json m_extra;  // keys of the file this class does not know
};

}  // namespace app
