// The desktop main loop: frames run one after another until one ends the
// run, and the frames are gone (their clean-up done) before the status comes
// back, since on the browser no code after the loop ever runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/MainLoop.h"

namespace {

struct Script {
  std::vector<host::FrameEnd> ends;
  std::vector<std::string> seen;
};

class ScriptedFrames : public host::Frames {
 public:
  explicit ScriptedFrames(Script& script) : m_script(script) {}
  ~ScriptedFrames() override { m_script.seen.push_back("destroyed"); }
  host::FrameEnd frame() override {
    const host::FrameEnd end = m_script.ends.at(m_next++);
    m_script.seen.push_back("frame " + std::to_string(m_next));
    return end;
  }

 private:
  Script& m_script;
  std::size_t m_next = 0;
};

TEST(MainLoop, RunsFramesUntilOneEndsTheRunThenDestroysThemBeforeGivingItsStatus) {
  Script script;
  script.ends = {host::FrameEnd::next(), host::FrameEnd::idle(), host::FrameEnd::next(),
                 host::FrameEnd::done(3), host::FrameEnd::next()};
  const int status = host::runMainLoop(std::make_unique<ScriptedFrames>(script));
  EXPECT_EQ(status, 3);
  EXPECT_EQ(script.seen, (std::vector<std::string>{"frame 1", "frame 2", "frame 3", "frame 4", "destroyed"}));
  EXPECT_EQ(host::endRun(status), 3);
}

}  // namespace
