#pragma once
// The game's outbound pages. Each address is one setting of the config file,
// read at the moment of opening (nothing is built in): the store's details
// page of this game, the maker's developer page and social page, and the
// privacy policy. The store link is the details page with the query key `id`
// set to the app's package identifier, percent-encoded.
//
// Opening goes through engine::Application::openUrl: https only, logged as
// "opening <address>", not opened in headless runs. A setting left empty is
// refused with a log line naming it.

#include <string>
#include <string_view>

class OutboundLinks {
 public:
  static constexpr std::string_view kStorePage = "links.storePage";
  static constexpr std::string_view kDeveloperPage = "links.developerPage";
  static constexpr std::string_view kSocialPage = "links.socialPage";
  static constexpr std::string_view kPrivacyPolicy = "links.privacyPolicy";

  // "<store page>?id=<package id>" ("&id=" when the page has a query already);
  // empty when the store page is not set.
  static std::string storeDetailsAddress();

  static bool openStoreDetails();
  // The address held by one of the settings above.
  static bool openSetting(std::string_view settingKey);
};
