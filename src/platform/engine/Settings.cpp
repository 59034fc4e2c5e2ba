/*
 * Flattens a JSON document into one sorted map from dotted keys to JSON values, and reads typed
 * values back from it. load() empties the map and walks the document through flatten(); the
 * setters write single entries over it. The typed getters share find() and check the stored kind
 * before converting, so a mismatch gives a default or an empty list instead of an exception.
 */
#include "platform/engine/Settings.h"

#include <limits>

#include "platform/engine/Fields.h"

namespace engine {

Settings& Settings::instance() {
  static Settings settings;
  return settings;
}

void Settings::load(const nlohmann::json& document) {
  // Emptied before the check, so a document that is not an object leaves no settings at all.
  m_values.clear();
  if (!document.is_object()) return;
  for (auto it = document.begin(); it != document.end(); ++it) flatten(it.key(), it.value());
}

void Settings::flatten(const std::string& prefix, const nlohmann::json& value) {
  if (value.is_object()) {
    // {"window": {"width": 800}} ends as "window.width" = 800; the object itself gets no entry, so
    // has("window") is false.
    for (auto it = value.begin(); it != value.end(); ++it) flatten(prefix + "." + it.key(), it.value());
    return;
  }
  if (value.is_array()) {
    // The whole list stays readable under its own key, and each element under key[i].
    m_values[prefix] = value;
    for (std::size_t i = 0; i < value.size(); ++i) flatten(prefix + "[" + std::to_string(i) + "]", value[i]);
    return;
  }
  m_values[prefix] = value;
}

// Writes this one entry only: setting "a[0]" leaves the whole list under "a" as it was.
void Settings::setString(std::string_view key, std::string value) {
  m_values[std::string(key)] = std::move(value);
}
void Settings::setFloat(std::string_view key, float value) { m_values[std::string(key)] = value; }
void Settings::setInt(std::string_view key, int value) { m_values[std::string(key)] = value; }

const nlohmann::json* Settings::find(std::string_view key) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? nullptr : &it->second;
}

bool Settings::has(std::string_view key) const { return find(key) != nullptr; }

std::string Settings::getString(std::string_view key, std::string_view defaultValue) const {
  const nlohmann::json* v = find(key);
  if (v == nullptr || !v->is_string()) return std::string(defaultValue);
  return v->get<std::string>();
}

float Settings::getFloat(std::string_view key, float defaultValue) const {
  const nlohmann::json* v = find(key);
  if (v == nullptr || !v->is_number() || !fitsFloat(v->get<double>())) return defaultValue;
  return static_cast<float>(v->get<double>());
}

int Settings::getInt(std::string_view key, int defaultValue) const {
  const nlohmann::json* v = find(key);
  if (v == nullptr || !v->is_number_integer()) return defaultValue;
  // Values over the signed 64-bit range would turn negative if read as int64, so unsigned ones are
  // compared as unsigned: 3000000000 gives the default.
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    return u > std::uint64_t(std::numeric_limits<int>::max()) ? defaultValue : static_cast<int>(u);
  }
  auto i = v->get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(i);
}

bool Settings::getBool(std::string_view key, bool defaultValue) const {
  const nlohmann::json* v = find(key);
  if (v == nullptr || !v->is_boolean()) return defaultValue;
  return v->get<bool>();
}

std::vector<std::string> Settings::getStringList(std::string_view key) const {
  std::vector<std::string> out;
  const nlohmann::json* v = find(key);
  if (v == nullptr || !v->is_array()) return out;
  // Other elements are skipped, so positions may differ from key[i]: ["a", 1, "b"] gives "b" at 1.
  for (const auto& e : *v)
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

std::vector<std::string> Settings::keys() const {
  std::vector<std::string> out;
  out.reserve(m_values.size());
  for (const auto& [k, v] : m_values) out.push_back(k);
  return out;
}

}  // namespace engine
