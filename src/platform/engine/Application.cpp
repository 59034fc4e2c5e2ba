#include "platform/engine/Application.h"

#include <algorithm>
#include <cctype>

#include "busgame/Version.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"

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

namespace {

// A DNS name: labels of letters, digits and inner hyphens, 1..63 bytes each, 253 in all, one trailing
// dot allowed, and a last label that is not all digits (no bare numbers or dotted addresses).
bool isHostName(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  if (host.empty() || host.size() > 253) return false;
  std::string_view last;
  for (std::size_t at = 0; at <= host.size();) {
    const std::size_t dot = std::min(host.find('.', at), host.size());
    const std::string_view label = host.substr(at, dot - at);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    last = label;
    at = dot + 1;
  }
  return !std::all_of(last.begin(), last.end(),
                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string Application::unsafeAddressReason(std::string_view url) {
  // Bytes first: a well-formed address is printable ASCII (anything else is percent-encoded), and a
  // space, quote or backslash could end the address early in whatever hands it to the system.
  for (char c : url) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`')
      return "it holds a space, quote, control or non-ASCII byte";
  }
  // Only secure web addresses: a file:, custom-scheme or plain-http address from a settings file must
  // not start programs or leak the visit.
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) return "only https addresses are opened";
  const std::string_view rest = url.substr(kScheme.size());
  const std::string_view authority = rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
  // No user part: "https://store.test@elsewhere.test/" leads elsewhere than it reads.
  if (authority.find('@') != std::string_view::npos) return "it names a user before the host";
  std::string_view host = authority;
  if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    const std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        std::stoi(std::string(port)) == 0 || std::stoi(std::string(port)) > 65535)
      return "its port is not a number 1..65535";
  }
  if (!isHostName(host)) return "it has no host name";
  return {};
}

bool Application::openUrl(std::string_view url) {
  if (const std::string why = unsafeAddressReason(url); !why.empty()) {
    log::error("refusing to open " + logText(url, 200) + ": " + why);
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
