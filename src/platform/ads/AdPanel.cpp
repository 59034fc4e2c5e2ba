/*
 * Draws a sample full-screen ad from plain UI objects, and banner strips keyed by id. open()
 * stores the content and listener, builds the object tree and fills in its texts; update() then
 * adds up time until finish() reports the end. The button, the scripted calls and a lost root
 * object all lead to close(), which clears the state and reports whether the ad was complete.
 * Banners share none of that state: they live in their own map and can show with or without a
 * panel.
 */
#include "platform/ads/AdPanel.h"

#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ads {
namespace {

using engine::Object;

constexpr glm::vec4 kBackdrop{0.02f, 0.03f, 0.06f, 0.9f};
constexpr glm::vec4 kFrame{0.11f, 0.13f, 0.19f, 1.f};
constexpr glm::vec4 kInterstitialCreative{0.93f, 0.42f, 0.18f, 1.f};
constexpr glm::vec4 kVideoCreative{0.16f, 0.48f, 0.9f, 1.f};
constexpr glm::vec4 kBadge{1.f, 0.8f, 0.2f, 1.f};
constexpr glm::vec4 kInk{0.08f, 0.08f, 0.1f, 1.f};
constexpr glm::vec4 kPaper{0.96f, 0.96f, 0.96f, 1.f};
constexpr glm::vec4 kMuted{0.78f, 0.82f, 0.9f, 1.f};

// Anchors are fractions of the parent, and the size is added to the span between them. Equal
// anchors therefore make it an absolute size, while anchors 0 to 1 make it a difference from the
// parent's size.
Object& node(engine::World& world, const char* name, Object* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
             glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
  Object& o = world.createObject(name, parent);
  auto* rt = o.addComponent<engine::RectTransform>();
  rt->setAnchors(anchorMin, anchorMax);
  rt->setPivot(pivot);
  rt->setAnchoredPosition(position);
  rt->setSizeDelta(size);
  return o;
}

engine::Image& fill(Object& o, glm::vec4 colour, bool catchesPointers) {
  auto* image = o.addComponent<engine::Image>();
  image->setColor(colour);
  image->setRaycastTarget(catchesPointers);
  return *image;
}

engine::Text& label(Object& o, const std::string& text, int size, glm::vec4 colour, bool bold,
                    engine::TextAlignment align = engine::TextAlignment::Center) {
  auto* t = o.addComponent<engine::Text>();
  t->setText(text);
  t->setFontSize(size);
  t->setColor(colour);
  t->setBold(bold);
  t->setAlignment(align);
  return *t;
}

// A label filling its parent.
engine::Text& labelIn(engine::World& world, Object& parent, const std::string& text, int size,
                      glm::vec4 colour, bool bold) {
  Object& o = node(world, "Label", &parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  return label(o, text, size, colour, bold);
}

// Rounds up, so 4.2 seconds left reads 5 and 0 appears only at the end. The tiny subtraction keeps
// a rounding error just above a whole number, such as 3.0000000001, from reading 4.
int wholeSecondsLeft(double seconds, double elapsed) {
  return static_cast<int>(std::ceil(std::max(0.0, seconds - elapsed) - 1e-9));
}

}  // namespace

AdPanel::~AdPanel() = default;

// A refused call leaves the running ad's content and listener untouched. The state is reset before
// build() and refresh(), which read it.
bool AdPanel::open(Content content, Listener listener) {
  if (m_showing) return false;
  m_content = std::move(content);
  m_listener = std::move(listener);
  m_showing = true;
  m_complete = false;
  m_elapsed = 0.0;
  build();
  refresh();
  return true;
}

void AdPanel::build() {
  engine::World& w = m_world;
  const bool video = m_content.kind == Kind::Video;
  Object& root = node(w, "AdPanel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  w.dontDestroyOnLoad(root);
  fill(root, kBackdrop, true);
  m_root = &root;

  Object& frame = node(w, "Frame", &root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1280, 820});
  fill(frame, kFrame, true);

  Object& badge = node(w, "Badge", &frame, {0, 1}, {0, 1}, {0, 1}, {32, -30}, {90, 50});
  fill(badge, kBadge, false);
  labelIn(w, badge, "Ad", 30, kInk, true);

  // Stretched across the 1280 wide frame less 320, so 960 wide, which leaves the badge's corner
  // free.
  Object& heading = node(w, "Network", &frame, {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-320, 50});
  label(heading, m_content.network, 34, kPaper, true);

  Object& creative =
      node(w, "Creative", &frame, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {1180, 500});
  fill(creative, video ? kVideoCreative : kInterstitialCreative, false);
  Object& title = node(w, "Title", &creative, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 80}, {-80, 140});
  label(title, video ? "Sample video ad" : "Sample ad", 92, kPaper, true);
  Object& unit = node(w, "Unit", &creative, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -20}, {-80, 50});
  label(unit, m_content.unit, 28, kPaper, false);
  if (!m_content.reward.empty()) {
    Object& reward = node(w, "Reward", &creative, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -110}, {-80, 60});
    label(reward, "Watch to the end to earn your reward", 38, kPaper, true);
  }

  if (video) {
    // The creative is 500 high and centred at 30, so it ends at -220; this bar spans -228 to -244,
    // just below it.
    Object& bar =
        node(w, "Progress", &frame, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -236}, {1180, 16});
    fill(bar, {0.3f, 0.33f, 0.4f, 1.f}, false);
    Object& done = node(w, "Fill", &bar, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    engine::Image& progress = fill(done, kBadge, false);
    progress.setFillMethod(engine::FillMethod::Horizontal);
    progress.setFillAmount(0.f);
    m_progress = &progress;
  } else {
    // Drops the reference left by an earlier video, as an interstitial has no bar.
    m_progress = nullptr;
  }

  Object& countdown = node(w, "Countdown", &frame, {0, 0}, {0, 0}, {0, 0}, {40, 40}, {760, 80});
  m_countdown = &label(countdown, "", 34, kMuted, false, engine::TextAlignment::Left);

  Object& button = node(w, "Button", &frame, {1, 0}, {1, 0}, {1, 0}, {-40, 36}, {300, 90});
  fill(button, kPaper, true);
  auto* b = button.addComponent<engine::Button>();
  b->onClick().addListener([this] { press(); });
  m_button = b;
  m_buttonLabel = &labelIn(w, button, "", 36, kInk, true);
}

// Derives the texts and the button state afresh from the elapsed time and the complete flag, so it
// can run at any moment. It does nothing once one of the three widgets is gone.
void AdPanel::refresh() {
  engine::Text* countdown = m_countdown.get();
  engine::Button* button = m_button.get();
  engine::Text* buttonLabel = m_buttonLabel.get();
  if (!countdown || !button || !buttonLabel) return;
  int left = wholeSecondsLeft(m_content.seconds, m_elapsed);
  if (m_content.kind == Kind::Interstitial) {
    countdown->setText(m_complete ? "" : "Close in " + std::to_string(left));
    buttonLabel->setText("Close");
    button->setInteractable(m_complete);
    return;
  }
  // 3 of 12 seconds fills a quarter of the bar; a video of no length shows it full instead of
  // dividing by zero.
  if (engine::Image* progress = m_progress.get())
    progress->setFillAmount(m_content.seconds > 0.0 ? static_cast<float>(m_elapsed / m_content.seconds)
                                                    : 1.f);
  if (m_complete) {
    countdown->setText(m_content.reward.empty() ? "Thanks for watching" : "Reward earned");
    buttonLabel->setText("Close");
    button->setInteractable(true);
  } else {
    countdown->setText("Video ends in " + std::to_string(left) + " s");
    buttonLabel->setText("Skip");
    button->setInteractable(m_content.skippable);
  }
}

void AdPanel::update(float dt) {
  if (!m_showing) return;
  // A panel taken away by someone else (a destroy of every kept object) ends the ad.
  if (!m_root) {
    // Reports the complete flag as it stands, so an ad that had already reached its end still
    // counts as complete.
    close();
    return;
  }
  m_elapsed += static_cast<double>(dt);
  // Time keeps adding up after the end, so the flag is what stops finish() from running every
  // frame.
  if (!m_complete && m_elapsed >= m_content.seconds) finish();
  if (m_showing) refresh();
}

void AdPanel::finish() {
  m_complete = true;
  if (m_listener.completed) m_listener.completed();
}

// Repeats the rule behind the button's interactable state, because callers can also press without
// the widget. An interstitial ignores presses until its countdown ends; skipping a video early
// closes it as not complete.
void AdPanel::press() {
  if (!m_showing) return;
  if (!m_complete && !(m_content.kind == Kind::Video && m_content.skippable)) return;
  close();
}

// Jumps the clock to the end, so the listener hears completed first and then closed with true. It
// works on a video that cannot be skipped too, and an ad already complete is only closed.
void AdPanel::watchToEnd() {
  if (!m_showing) return;
  if (!m_complete) {
    m_elapsed = m_content.seconds;
    finish();
  }
  close();
}

// Unlike press(), it does not wait for a countdown or ask whether the video is skippable; before
// the end it reports false.
void AdPanel::closeNow() {
  if (m_showing) close();
}

void AdPanel::close() {
  m_showing = false;
  if (Object* root = m_root.get()) m_world.destroy(*root);
  m_root = nullptr;
  // The listener is moved out, and the showing flag cleared above, before the callback runs. A
  // closed handler can therefore open the next ad at once without its new listener being wiped
  // here.
  Listener listener = std::move(m_listener);
  m_listener = {};
  if (listener.closed) listener.closed(m_complete);
}

// A strip that still exists is only made active again: its first text and edge stay, whatever is
// passed now. If its object has gone, the same map entry gets a new one.
void AdPanel::showBanner(int id, const std::string& text, bool top) {
  engine::Ref<Object>& banner = m_banners[id];
  if (Object* o = banner.get()) {
    o->setActive(true);
    return;
  }
  engine::World& w = m_world;
  // Used for both the anchor and the pivot, so the strip sits flush with its edge and extends
  // inwards.
  const float edge = top ? 1.f : 0.f;
  Object& strip = node(w, "AdBanner", nullptr, {0.5f, edge}, {0.5f, edge}, {0.5f, edge}, {0, 0},
                       {kBannerWidth, kBannerHeight});
  w.dontDestroyOnLoad(strip);
  fill(strip, kPaper, true);
  Object& badge = node(w, "Badge", &strip, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, 0}, {64, 40});
  fill(badge, kBadge, false);
  labelIn(w, badge, "Ad", 24, kInk, true);
  // 540 wide and shifted right by 40, the text runs from 90 to 630 in the 640 strip, clear of the
  // badge that ends at 76.
  Object& line = node(w, "Label", &strip, {0, 0}, {1, 1}, {0.5f, 0.5f}, {40, 0}, {-100, 0});
  label(line, text, 24, kInk, false);
  banner = &strip;
}

// Keeps the object and its map entry for the next showBanner(); an unknown id is ignored.
void AdPanel::hideBanner(int id) {
  auto it = m_banners.find(id);
  if (it != m_banners.end())
    if (Object* o = it->second.get()) o->setActive(false);
}

// Forgets the id as well, so a later showBanner() builds a new strip with the text and edge it is
// given.
void AdPanel::removeBanner(int id) {
  auto it = m_banners.find(id);
  if (it == m_banners.end()) return;
  if (Object* o = it->second.get()) m_world.destroy(*o);
  m_banners.erase(it);
}

// Looks up with find, so asking about an unknown id adds no entry; a hidden or destroyed strip
// gives false.
bool AdPanel::bannerShowing(int id) const {
  auto it = m_banners.find(id);
  return it != m_banners.end() && it->second && it->second->activeInHierarchy();
}

// Returns a hidden strip as well, and an empty reference for an unknown id.
engine::Ref<engine::Object> AdPanel::bannerObject(int id) const {
  auto it = m_banners.find(id);
  return it == m_banners.end() ? engine::Ref<engine::Object>() : it->second;
}

}  // namespace ads
