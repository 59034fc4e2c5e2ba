#include "platform/engine/Application.h"

#include <cctype>

#include "busgame/Version.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {
struct State {
  std::string identifier = "com.example.busparking";
  std::function<void(const std::string&)> handler;
  std::vector<std::string> opened;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

std::string_view Application::version() { return BUSGAME_VERSION; }

const std::string& Application::identifier() { return state().identifier; }
void Application::setIdentifier(std::string id) { state().identifier = std::move(id); }

bool Application::openUrl(std::string_view url) {
  // Only secure web addresses: a file:, custom-scheme or plain-http address
  // from a settings file must not start programs or leak the visit.
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme) || url.size() == kScheme.size() || url[kScheme.size()] == '/' ||
      url[kScheme.size()] == '?' || url[kScheme.size()] == '#') {
    log::error("refusing to open '" + std::string(url) + "': only https addresses with a host are opened");
    return false;
  }
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x21 || c == '"' || c == '\'' || c == '\\') {
      log::error("refusing to open an address with spaces, quotes or control characters");
      return false;
    }
  State& s = state();
  s.opened.emplace_back(url);
  // Logged whether or not it opens: without a handler (headless runs) the
  // line is all there is, and scripts expect it.
  log::info("opening " + s.opened.back());
  if (s.handler) s.handler(s.opened.back());
  return true;
}

void Application::setUrlHandler(std::function<void(const std::string&)> handler) {
  state().handler = std::move(handler);
}

const std::vector<std::string>& Application::openedUrls() { return state().opened; }

std::string Application::encodeQueryValue(std::string_view value) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace engine
