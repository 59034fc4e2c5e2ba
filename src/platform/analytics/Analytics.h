#pragma once
// The analytics SDK layer: progression events appended, with a UTC timestamp,
// to a local JSON-lines file in the data folder (one object per line). With
// no folder set the events are kept in memory only (tests).

#include <filesystem>
#include <string>
#include <vector>

namespace analytics {

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

struct ProgressionEvent {
  ProgressionStatus status;
  std::string first;
  std::string second;
  std::string timestamp;  // ISO 8601, UTC
};

class Analytics {
 public:
  // Events go to <dataDir>/analytics.jsonl from now on.
  static void open(const std::filesystem::path& dataDir);
  static void close();
  static void addProgressionEvent(ProgressionStatus status, const std::string& first, const std::string& second);
  // Every event recorded in this run, oldest first.
  static const std::vector<ProgressionEvent>& events();
  static void clearEvents();
};

}  // namespace analytics
