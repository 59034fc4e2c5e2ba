#pragma once
// Whether a local network fills a request: "always", "never", or a fill
// rate 0..1 ("0.5"), drawn from the network's own generator, seeded from the
// run's seed so a run replays.

#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace ads {

class FillPolicy {
 public:
  enum class Kind { Always, Never, Rate };

  static FillPolicy always() { return FillPolicy(Kind::Always, 1.0); }
  static FillPolicy never() { return FillPolicy(Kind::Never, 0.0); }
  static FillPolicy rate(double fraction) { return FillPolicy(Kind::Rate, fraction); }
  // Null (and the reason in `error`) for anything but always, never or a
  // number 0..1.
  static std::optional<FillPolicy> parse(std::string_view text, std::string* error = nullptr);

  Kind kind() const { return m_kind; }
  double fraction() const { return m_rate; }
  std::string describe() const;
  bool fills(std::mt19937_64& generator) const;

 private:
  FillPolicy(Kind kind, double rate) : m_kind(kind), m_rate(rate) {}
  Kind m_kind;
  double m_rate;
};

}  // namespace ads
