/*
 * Builds a Material from JSON text. load finds and reads the file, then hands the text to
 * fromText, which parses it, sets the shader and walks the top-level keys. Each helper in the
 * unnamed namespace converts one JSON value or throws BadValue, and the catch around a single key
 * turns that into a log line, so the loop carries on with the next key. Setters run as values are
 * converted, so whatever was set before a throw stays set.
 */
#include "platform/render/MaterialLoader.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/render/Material.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {

using nlohmann::json;

// Thrown for one bad value; caught per key.
struct BadValue : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The range is checked on the double, before narrowing: 1e39 is a valid JSON number but lies
// beyond the largest float (about 3.4e38), and casting it would be undefined.
float number(const json& j) {
  if (!j.is_number()) throw BadValue("expected a number");
  double v = j.get<double>();
  if (!fitsFloat(v)) throw BadValue("number is not finite or beyond float range");
  return static_cast<float>(v);
}

// Components the array leaves out keep their starting values: 0 for the first three, `fill` for
// the fourth. With sizes 1 to 4 and fill 0, [1, 2] becomes (1, 2, 0, 0). maxSize must not exceed
// 4, the size of the result.
glm::vec4 vector(const json& j, std::size_t minSize, std::size_t maxSize, float fill) {
  if (!j.is_array() || j.size() < minSize || j.size() > maxSize)
    throw BadValue("expected an array of " + std::to_string(minSize) +
                   (minSize == maxSize ? "" : " to " + std::to_string(maxSize)) + " numbers");
  glm::vec4 v(0.f, 0.f, 0.f, fill);
  for (std::size_t i = 0; i < j.size(); ++i) v[static_cast<int>(i)] = number(j[i]);
  return v;
}

// Hex channels are scaled from 0..255 to 0..1, while array components pass through as written,
// with no clamp, so [2, 1, 0] keeps its 2.
glm::vec4 colour(const json& j) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      throw BadValue("bad colour '" + s + "': use #rrggbb or #rrggbbaa");
    };
    // '#' plus six or eight digits. The length test comes first, so s[0] is not read from an empty
    // string, and it guarantees that the loop below finds its digits in complete pairs.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
      throw BadValue("bad colour '" + s + "': use #rrggbb or #rrggbbaa");
    // Alpha starts at 1, so the six-digit form comes out opaque.
    glm::vec4 c(1.f);
    // i is the offset of a digit pair, less the '#'. For "#f2c200", i = 0 reads "f2" = 15 * 16 + 2
    // = 242, giving about 0.949 in c[0]; i = 2 and 4 fill green and blue, and i = 6 ends the loop.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
      c[static_cast<int>(i / 2)] = float(digit(s[i + 1]) * 16 + digit(s[i + 2])) / 255.f;
    return c;
  }
  if (!j.is_array()) throw BadValue("expected \"#rrggbb\" or [r, g, b(, a)]");
  return vector(j, 3, 4, 1.f);
}

glm::vec2 pair(const json& j) { return glm::vec2(vector(j, 2, 2, 0.f)); }

// Needed before items(), which on an array would yield the indexes "0", "1" as property names.
// Returns its argument by reference, so the caller's loop runs over the original value.
const json& objectOf(const json& j) {
  if (!j.is_object()) throw BadValue("expected an object of property names");
  return j;
}

std::string text(const json& j) {
  if (!j.is_string()) throw BadValue("expected a string");
  return j.get<std::string>();
}

// Takes a bare name or an object with a required "name". Scale and offset change only when their
// keys are present.
void textureEntry(Material& m, const std::string& property, const json& j) {
  if (j.is_string()) {
    m.setTexture(property, Texture::findByName(j.get<std::string>()));
    return;
  }
  if (!j.is_object() || !j.contains("name")) throw BadValue("expected a texture name or {\"name\": ...}");
  for (const auto& [key, value] : j.items()) {
    if (key == "name")
      m.setTexture(property, Texture::findByName(text(value)));
    else if (key == "scale")
      m.setTextureScale(property, pair(value));
    else if (key == "offset")
      m.setTextureOffset(property, pair(value));
    else
      throw BadValue("unknown key '" + key + "' (use name, scale, offset)");
  }
}

}  // namespace

// Null also when the file is found but readText gives nothing. Text that reads but does not parse
// yields the magenta material from fromText instead.
std::shared_ptr<Material> MaterialLoader::load(const std::string& name) {
  auto file = RenderAssets::file("materials", name, ".json");
  if (!file) return nullptr;
  auto content = RenderAssets::readText(*file);
  if (!content) return nullptr;
  return fromText(name, *content, RenderAssets::label(*file));
}

std::shared_ptr<Material> MaterialLoader::fromText(const std::string& name, const std::string& content,
                                                   const std::string& label) {
  // The false turns exceptions off: malformed text comes back as a discarded value, tested below,
  // rather than as a throw.
  json j = json::parse(content, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log::error(label + ": not a JSON object; material '" + name + "' draws magenta until the file is fixed");
    return std::make_shared<Material>(Shader::fallback(), name);
  }
  // Starts with a null shader, and stays that way here if "shader" is absent or not a string.
  auto material = std::make_shared<Material>(nullptr, name);
  Material& m = *material;
  // The shader first, so a broken one is reported before the properties.
  if (auto it = j.find("shader"); it != j.end()) {
    if (!it->is_string()) {
      log::error(label + ": $.shader: expected the name of a shader");
    } else if (auto shader = Shader::findByName(it->get<std::string>())) {
      m.setShader(shader);
    } else {
      log::warning(
          label + ": $.shader: no shader named '" + it->get<std::string>() + "' (looked for " +
          RenderAssets::label(RenderAssets::root() / "shaders" / (it->get<std::string>() + ".glsl")) +
          "); drawing magenta instead");
      m.setShader(Shader::fallback());
    }
  }
  // nlohmann::json keeps object keys sorted, so this order is alphabetical and not that of the
  // file. "color" is handled before "colors", so a "_Color" inside "colors" is set after it.
  for (const auto& [key, value] : j.items()) {
    try {
      // Dealt with above; skipped here so that it does not end in the unknown-key warning.
      if (key == "shader") {
        continue;
      } else if (key == "color") {
        m.setColor(colour(value));
      } else if (key == "emission") {
        m.setColor("_EmissionColor", colour(value));
      } else if (key == "texture") {
        m.setMainTexture(Texture::findByName(text(value)));
      } else if (key == "textureScale") {
        m.setTextureScale("_MainTex", pair(value));
      } else if (key == "textureOffset") {
        m.setTextureOffset("_MainTex", pair(value));
      } else if (key == "floats") {
        // Entries are set one at a time. In {"a": 1, "b": "x", "c": 2}, a is set, b throws and c
        // is never reached; the log line names "$.floats", not b.
        for (const auto& [p, v] : objectOf(value).items()) m.setFloat(p, number(v));
      } else if (key == "colors") {
        for (const auto& [p, v] : objectOf(value).items()) m.setColor(p, colour(v));
      } else if (key == "vectors") {
        for (const auto& [p, v] : objectOf(value).items()) m.setVector(p, vector(v, 1, 4, 0.f));
      } else if (key == "textures") {
        for (const auto& [p, v] : objectOf(value).items()) textureEntry(m, p, v);
      } else if (key == "blend") {
        std::string b = text(value);
        if (b == "opaque")
          m.setBlend(BlendMode::Opaque);
        else if (b == "alpha")
          m.setBlend(BlendMode::Alpha);
        else if (b == "additive")
          m.setBlend(BlendMode::Additive);
        else
          throw BadValue("unknown blend '" + b + "' (use opaque, alpha, additive)");
      } else if (key == "cull") {
        std::string c = text(value);
        if (c == "back")
          m.setCull(CullMode::Back);
        else if (c == "front")
          m.setCull(CullMode::Front);
        else if (c == "off")
          m.setCull(CullMode::Off);
        else
          throw BadValue("unknown cull '" + c + "' (use back, front, off)");
      } else if (key == "queue") {
        // 2000.0 is refused too, since JSON stores it as a float. Comparing as long long catches
        // values such as 5000000000 before the narrowing to int below.
        if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 5000)
          throw BadValue("expected a whole number from 0 to 5000");
        m.setRenderQueue(value.get<int>());
      } else {
        log::warning(label + ": " + logText("$." + key) + ": unknown key, ignored");
      }
    } catch (const BadValue& e) {
      // Only BadValue is handled here; other exceptions leave fromText.
      log::error(label + ": " + logText("$." + key) + ": " + e.what() + "; key ignored");
    }
  }
  return material;
}

}  // namespace engine
