/*
 * Fills an ad request call by call, recording each one twice: as data in its own field and as a
 * line in steps. Repeated list calls add up, duplicates included, while a second gender, birthday
 * or child flag replaces the value but leaves both lines in steps.
 */
#include "platform/ads/AdRequest.h"

#include <algorithm>

namespace ads {

bool AdRequest::isTestDevice(const std::string& id) const {
  return std::find(testDevices.begin(), testDevices.end(), id) != testDevices.end();
}

using Builder = AdRequest::Builder;

Builder& Builder::addTestDevice(std::string id) {
  // The line is written first because the next statement moves the id away.
  m_request.steps.push_back("testDevice " + id);
  m_request.testDevices.push_back(std::move(id));
  return *this;
}

Builder& Builder::addKeyword(std::string keyword) {
  m_request.steps.push_back("keyword " + keyword);
  m_request.keywords.push_back(std::move(keyword));
  return *this;
}

Builder& Builder::setGender(Gender gender) {
  // Indexed by the enum's value, so the order must match Gender.
  static constexpr const char* kNames[] = {"unknown", "male", "female"};
  m_request.steps.push_back(std::string("gender ") + kNames[static_cast<int>(gender)]);
  m_request.gender = gender;
  return *this;
}

Builder& Builder::setBirthday(Date date) {
  // Parts are not padded: month 3 is written as 3, not 03.
  m_request.steps.push_back("birthday " + std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
                            std::to_string(date.day));
  m_request.birthday = date;
  return *this;
}

Builder& Builder::tagForChildDirectedTreatment(bool childDirected) {
  m_request.steps.push_back(std::string("childDirected ") + (childDirected ? "true" : "false"));
  m_request.childDirected = childDirected;
  return *this;
}

Builder& Builder::addExtra(std::string key, std::string value) {
  m_request.steps.push_back("extra " + key + "=" + value);
  m_request.extras.emplace_back(std::move(key), std::move(value));
  return *this;
}

}  // namespace ads
