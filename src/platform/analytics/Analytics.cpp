#include "platform/analytics/Analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace analytics {
namespace {

struct State {
  std::filesystem::path file;
  std::vector<ProgressionEvent> events;
};

State& state() {
  static State s;
  return s;
}

std::string nowUtc() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

const char* statusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
    default: return "undefined";
  }
}

}  // namespace

void Analytics::open(const std::filesystem::path& dataDir) { state().file = dataDir / "analytics.jsonl"; }

void Analytics::close() { state().file.clear(); }

void Analytics::addProgressionEvent(ProgressionStatus status, const std::string& first, const std::string& second) {
  State& s = state();
  ProgressionEvent e{status, first, second, nowUtc()};
  s.events.push_back(e);
  if (s.file.empty()) return;
  nlohmann::json j = {{"time", e.timestamp}, {"event", "progression"}, {"status", statusName(status)},
                      {"first", first}, {"second", second}};
  std::ofstream out(s.file, std::ios::app);
  out << j.dump() << '\n';
  if (!out) engine::log::warning("analytics: cannot append to " + s.file.string() + "; event kept in memory only");
}

const std::vector<ProgressionEvent>& Analytics::events() { return state().events; }

void Analytics::clearEvents() { state().events.clear(); }

}  // namespace analytics
