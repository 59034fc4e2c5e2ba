#pragma once
// The app as the game sees it: its version, its package identifier and opening outside
// addresses (the store page, the maker's pages, the privacy policy).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Application {
 public:
  // The game's version ("1.0.0"), set once in the build.
  static std::string_view version();

  static const std::string& identifier();
  static void setIdentifier(std::string id);

  // Opens an https address with the system's handler (the app sets one in
  // window mode; headless runs have none, so nothing opens), after the log
  // line "opening <address>". Anything else is refused with a log line.
  // Every address opened is remembered, for scripts and tests.
  static bool openUrl(std::string_view url);
  // Why openUrl refuses the address, or empty when it opens it: https with a host name (and optional
  // port 1..65535, no user part), printable ASCII only, no space, quote or backslash anywhere.
  static std::string unsafeAddressReason(std::string_view url);
  static void setUrlHandler(std::function<void(const std::string&)> handler);
  static const std::vector<std::string>& openedUrls();
  // Percent-encodes a query value.
  static std::string encodeQueryValue(std::string_view value);
};

}  // namespace engine
