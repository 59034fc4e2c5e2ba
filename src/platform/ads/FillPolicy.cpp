/*
 * Reads a fill setting from text, writes it back as text, and decides with the caller's generator
 * whether one request fills.
 */
#include "platform/ads/FillPolicy.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/engine/NumberText.h"

namespace ads {

std::optional<FillPolicy> FillPolicy::parse(std::string_view text, std::string* error) {
  if (text == "always") return always();
  if (text == "never") return never();
  double v = 0.0;
  auto [end, ec] = engine::fromChars(text.data(), text.data() + text.size(), v);
  // The number must use up the whole text: "0.5x" stops early and is refused, like 1.5.
  if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(v) && v >= 0.0 && v <= 1.0)
    return rate(v);
  if (error) *error = "expected always, never or a fill rate 0..1, found '" + std::string(text) + "'";
  return std::nullopt;
}

std::string FillPolicy::describe() const {
  if (m_kind == Kind::Always) return "always";
  if (m_kind == Kind::Never) return "never";
  std::ostringstream s;
  s << m_rate;
  return s.str();
}

bool FillPolicy::fills(std::mt19937_64& generator) const {
  // Always and never take no draw, so they leave the generator where it was.
  if (m_kind != Kind::Rate) return m_kind == Kind::Always;
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator) < m_rate;
}

}  // namespace ads
