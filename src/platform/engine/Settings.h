#pragma once
// The game's settings by key, for platform modules that must not include the
// app: the app fills the shared instance from its config file at start-up,
// before any system or scene exists. Keys are the JSON paths of the config
// file with dots: "font", "window.width", "ads.network.appId",
// "links.privacyPolicy". Lists keep their elements as "key[0]", "key[1]"...
// and are also readable whole with getStringList("key").
//
// A missing key, or one holding another kind of value, reads as the default.
// Main thread only, like the rest of the engine.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Settings {
 public:
  // The settings of this run.
  static Settings& instance();

  // Replace every value with those of a JSON object (nested objects flatten into dotted keys).
  void load(const nlohmann::json& document);
  void clear() { m_values.clear(); }

  void setString(std::string_view key, std::string value);
  void setFloat(std::string_view key, float value);
  void setInt(std::string_view key, int value);

  bool has(std::string_view key) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  // Whole numbers read as floats too.
  float getFloat(std::string_view key, float defaultValue = 0.f) const;
  // Only whole numbers in the 32-bit range; anything else gives the default.
  int getInt(std::string_view key, int defaultValue = 0) const;
  bool getBool(std::string_view key, bool defaultValue = false) const;
  // The string elements of a list; empty when the key is missing or not a list.
  std::vector<std::string> getStringList(std::string_view key) const;
  std::vector<std::string> keys() const;

 private:
  void flatten(const std::string& prefix, const nlohmann::json& value);
  const nlohmann::json* find(std::string_view key) const;
  std::map<std::string, nlohmann::json, std::less<>> m_values;
};

}  // namespace engine
