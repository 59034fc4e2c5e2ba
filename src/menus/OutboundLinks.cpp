/*
 * Reads an address from the settings each time a link is opened and passes it to the application,
 * with both ways of opening meeting in openAddress, which logs and refuses an empty one.
 */
#include "menus/OutboundLinks.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

namespace {
bool openAddress(std::string_view settingKey, const std::string& address) {
  if (address.empty()) {
    engine::log::error("no address to open: the setting '" + std::string(settingKey) +
                       "' is empty or missing in the config file");
    return false;
  }
  return engine::Application::openUrl(address);
}
}  // namespace

std::string OutboundLinks::storeDetailsAddress() {
  std::string page = engine::Settings::instance().getString(kStorePage);
  // An unset page has to stay empty. With the query added it would no longer be empty and would
  // get past the check in openAddress.
  if (page.empty()) return {};
  const char* separator = page.find('?') == std::string::npos ? "?id=" : "&id=";
  return page + separator + engine::Application::encodeQueryValue(engine::Application::identifier());
}

bool OutboundLinks::openStoreDetails() { return openAddress(kStorePage, storeDetailsAddress()); }

bool OutboundLinks::openSetting(std::string_view settingKey) {
  return openAddress(settingKey, engine::Settings::instance().getString(settingKey));
}
