#pragma once
// A request for an ad of the first network: targeting data and the test
// devices that must get test ads. Built step by step with AdRequest::Builder;
// the order of the steps is kept (a network may read it).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ads {

enum class Gender { Unknown = 0, Male = 1, Female = 2 };

struct Date {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

struct AdRequest {
  // The emulator's device marker: requests from an emulator get test ads.
  static constexpr const char* kTestDeviceSimulator = "SIMULATOR";

  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  Gender gender = Gender::Unknown;
  std::optional<Date> birthday;
  std::optional<bool> childDirected;
  std::vector<std::pair<std::string, std::string>> extras;
  // Every step, in the order it was made ("testDevice SIMULATOR",
  // "keyword game", "extra color_bg=9B30FF"), for logs and tests.
  std::vector<std::string> steps;

  bool isTestDevice(const std::string& id) const;

  class Builder;
};

class AdRequest::Builder {
 public:
  Builder& addTestDevice(std::string id);
  Builder& addKeyword(std::string keyword);
  Builder& setGender(Gender gender);
  Builder& setBirthday(Date date);
  Builder& tagForChildDirectedTreatment(bool childDirected);
  Builder& addExtra(std::string key, std::string value);
  AdRequest build() const { return m_request; }

 private:
  AdRequest m_request;
};

}  // namespace ads
