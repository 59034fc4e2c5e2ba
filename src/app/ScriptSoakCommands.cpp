// The soak commands of the scenario scripts: random hands on every screen (monkey), and the resident
// memory of the process, marked and checked against a bound.

#include <algorithm>
#include <any>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "platform/ads/AdPanel.h"
#include "platform/ads/AdsSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/host/Memory.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/SteeringWheel.h"

namespace app {
namespace {

using Runner = ScriptRunner;
using Call = ScriptRunner::Call;
using Step = ScriptRunner::Step;

// The keys a player reaches for: the bus, the menus' focus keys, pause and its step, the debug view.
// Not F12: each press writes a screenshot into the data folder.
constexpr std::array kKeys = {"left",   "right", "up",     "down",     "space",     "escape", "tab",
                              "return", "p",     "x",      "w",        "a",         "s",      "d",
                              "c",      "f1",    "pageup", "pagedown", "left shift"};
// Without a scene change for this long, the monkey loads the next scene of the build list, so every
// screen gets its turn however the taps fall.
constexpr int kFramesPerScene = 900;

struct Monkey {
  std::mt19937 random;
  int heldKeyUntil = -1;  // the frame the held key is let go at
  std::string heldKey;
  std::string scene;
  int sceneSince = 0;
  int nextScene = 0;
  int taps = 0, holds = 0, drags = 0, keys = 0, adsEnded = 0, loads = 0, refused = 0;
  std::vector<std::string> scenesSeen;
};

int below(Monkey& m, int n) { return std::uniform_int_distribution<int>(0, n - 1)(m.random); }
float between(Monkey& m, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(m.random);
}

// Every active widget a finger could aim at: buttons, sliders, scroll views, steering wheels.
std::vector<engine::Object*> widgets(engine::World& world) {
  std::vector<engine::Object*> out;
  world.forEachObject([&](engine::Object& o) {
    if (!o.activeInHierarchy() || o.destroyPending()) return;
    if (o.getComponentPtr<engine::Button>() != nullptr || o.getComponentPtr<engine::Slider>() != nullptr ||
        o.getComponentPtr<engine::ScrollView>() != nullptr ||
        o.getComponentPtr<vehicle::SteeringWheel>() != nullptr)
      out.push_back(&o);
  });
  return out;
}

// One random act on the frame it is called: a tap, a hold or a drag of a widget (aimed at one, or
// whatever lies under a random point), a key, the ad on screen watched or skipped, now and then a scene.
void act(Monkey& m, engine::World& world, engine::UiSystem& ui) {
  const int roll = below(m, 100);
  if (roll < 2) {
    auto* ads = world.system<ads::AdsSystem>();
    if (ads != nullptr && ads->panel().showing()) {
      if (below(m, 2) == 0)
        ads->panel().watchToEnd();
      else
        ads->panel().closeNow();
      ++m.adsEnded;
    }
    return;
  }
  if (roll < 25) {
    if (m.heldKeyUntil >= 0) return;
    m.heldKey = kKeys[static_cast<std::size_t>(below(m, static_cast<int>(kKeys.size())))];
    world.input().setKey(m.heldKey, true);
    m.heldKeyUntil = static_cast<int>(world.time().frameCount) + 1 + below(m, 30);
    ++m.keys;
    return;
  }
  if (ui.gesturesPending()) return;
  engine::Object* target = nullptr;
  if (below(m, 3) == 0) {
    const glm::ivec2 size = ui.screenSize();
    target = ui.hitTest(world, {between(m, 0.f, float(size.x)), between(m, 0.f, float(size.y))});
  } else {
    std::vector<engine::Object*> all = widgets(world);
    if (!all.empty()) target = all[static_cast<std::size_t>(below(m, static_cast<int>(all.size())))];
  }
  if (target == nullptr) return;
  bool started = false;
  if (roll < 70) {
    started = ui.tap(world, *target);
    m.taps += started;
  } else if (roll < 85) {
    started = ui.hold(world, *target, between(m, 0.05f, 1.2f));
    m.holds += started;
  } else {
    started = ui.drag(world, *target, {between(m, -600.f, 600.f), between(m, -400.f, 400.f)},
                      between(m, 0.05f, 0.6f));
    m.drags += started;
  }
  m.refused += !started;
}

std::string summary(const Monkey& m, int frames) {
  std::string scenes;
  for (const auto& s : m.scenesSeen) scenes += (scenes.empty() ? "" : ", ") + s;
  return "monkey: " + std::to_string(frames) + " frames, " + std::to_string(m.taps) + " taps, " +
         std::to_string(m.holds) + " holds, " + std::to_string(m.drags) + " drags, " +
         std::to_string(m.keys) + " keys, " + std::to_string(m.adsEnded) + " ads ended, " +
         std::to_string(m.loads) + " scenes loaded by the monkey, " + std::to_string(m.refused) +
         " gestures refused; scenes: " + scenes;
}

Step monkey(Call& call) {
  engine::World& world = call.world();
  auto* ui = world.system<engine::UiSystem>();
  if (ui == nullptr) call.fail("needs the UI system, and none is installed in this world");
  if (!call.state().has_value()) {
    Monkey m;
    m.random.seed(call.has(1) ? static_cast<unsigned>(call.integer(1)) : 1u);
    call.state() = std::move(m);
  }
  Monkey& m = std::any_cast<Monkey&>(call.state());
  const int frame = static_cast<int>(world.time().frameCount);
  if (m.heldKeyUntil >= 0 && frame >= m.heldKeyUntil) {
    world.input().setKey(m.heldKey, false);
    m.heldKeyUntil = -1;
  }
  if (call.frames() >= call.integer(0)) {
    if (m.heldKeyUntil >= 0) world.input().setKey(m.heldKey, false);
    if (ui->gesturesPending()) return Step::Wait;  // let the last finger go first
    engine::log::info(summary(m, call.frames()));
    return Step::Done;
  }
  if (world.sceneName() != m.scene) {
    m.scene = world.sceneName();
    m.sceneSince = call.frames();
    if (std::find(m.scenesSeen.begin(), m.scenesSeen.end(), m.scene) == m.scenesSeen.end())
      m.scenesSeen.push_back(m.scene);
  }
  const int sceneCount = static_cast<int>(world.buildList().scenes.size());
  if (call.frames() - m.sceneSince >= kFramesPerScene && sceneCount > 0 && !world.sceneChangePending()) {
    world.loadScene(m.nextScene++ % sceneCount);
    m.sceneSince = call.frames();
    ++m.loads;
  } else {
    act(m, world, *ui);
  }
  return Step::Wait;
}

long residentKib() { return host::residentMemoryKib(); }

long g_markKib = -1;

Step memoryMark(Call& call) {
  g_markKib = residentKib();
  if (g_markKib < 0) call.fail("this system does not tell a process's resident memory");
  engine::log::info("resident memory " + std::to_string(g_markKib / 1024) + " MiB (marked)");
  return Step::Done;
}

Step expectMemoryGrowth(Call& call) {
  if (g_markKib < 0) call.fail("no memory-mark before this line");
  const long now = residentKib();
  const double grownMib = double(now - g_markKib) / 1024.0;
  char text[160];
  std::snprintf(text, sizeof text, "resident memory %ld MiB, %+.1f MiB since the mark", now / 1024, grownMib);
  engine::log::info(text);
  if (grownMib > call.number(0)) call.fail(std::string(text) + " (at most " + call.word(0) + ")");
  return Step::Done;
}

}  // namespace

void addSoakCommands(ScriptRunner& r) {
  r.addCommand("monkey",
               {{Runner::integer("FRAMES"), Runner::optional(Runner::integer("SEED"))},
                "random taps, holds, drags, keys and ad closes for FRAMES frames, every scene in turn",
                monkey,
                [](const Call& c) {
                  if (c.integer(0) < 0) c.usage("FRAMES must be 0 or more");
                }});
  r.addCommand("memory-mark", {{}, "note the process's resident memory now", memoryMark});
  r.addCommand("expect-memory-growth", {{Runner::number("MIB")},
                                        "resident memory grew at most MIB since the last memory-mark",
                                        expectMemoryGrowth,
                                        [](const Call& c) { c.requireNonNegative(0); }});
}

}  // namespace app
