// The ad commands of the scenario scripts: watch or skip the ad on screen,
// and check whether one is showing.

#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "platform/ads/AdPanel.h"
#include "platform/ads/AdsSystem.h"
#include "platform/engine/World.h"

namespace app {
namespace {

using Runner = ScriptRunner;
using Call = ScriptRunner::Call;
using Step = ScriptRunner::Step;

ads::AdPanel& adPanel(const Call& call) {
  auto* system = call.world().system<ads::AdsSystem>();
  if (system == nullptr) call.fail("needs the ad networks, and none is installed in this world");
  return system->panel();
}

// Acts on the ad on screen, then lets one frame run so its reports (reward,
// closed, show result) reach the game.
template <class Act>
Step onShowingAd(Call& call, Act act) {
  if (call.frames() > 0) return Step::Done;
  ads::AdPanel& panel = adPanel(call);
  if (!panel.showing()) call.fail("no ad is showing");
  act(panel);
  return Step::Wait;
}

Step adWatch(Call& call) {
  return onShowingAd(call, [](ads::AdPanel& p) { p.watchToEnd(); });
}

Step adSkip(Call& call) {
  return onShowingAd(call, [](ads::AdPanel& p) { p.closeNow(); });
}

Step expectAdShowing(Call& call) {
  bool showing = adPanel(call).showing();
  if (showing != call.boolean(0)) call.fail(showing ? "an ad is showing" : "no ad is showing");
  return Step::Done;
}

}  // namespace

void addAdsCommands(ScriptRunner& r) {
  r.addCommand("ad-watch", {{}, "watch the ad on screen to its end and close it", adWatch});
  r.addCommand("ad-skip", {{}, "skip the ad on screen, or close it before its end", adSkip});
  r.addCommand("expect-ad-showing",
               {{Runner::boolean("true|false")}, "whether an ad panel is on screen", expectAdShowing});
}

}  // namespace app
