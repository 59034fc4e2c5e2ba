/*
 * Describes the recording behaviour to the engine under the name "TestRecorder", so its listed
 * fields and methods can be reached by name.
 */
#include "EngineTestKit.h"

#include "TestComponents.h"

namespace enginetest {
namespace {
void describe(engine::TypeBuilder<Recorder>& t) {
  t.field("counter", &Recorder::counter);
  t.field("other", &Recorder::other);
  t.method("Ping", &Recorder::Ping);
  t.method("PingWith", &Recorder::PingWith);
  t.method("UseOther", &Recorder::UseOther);
}
}  // namespace
}  // namespace enginetest

TEST_COMPONENT(enginetest::Recorder, "TestRecorder", enginetest::describe)
