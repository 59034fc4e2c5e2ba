#pragma once
// What a local ad network shows: a full-screen ad panel over the game, and
// banner strips at a screen edge. Made of UI objects kept across scene
// loads, so an ad survives a scene change under it; the panel's backdrop
// catches every pointer, so nothing under it can be pressed.
//
// An interstitial counts down, then can be closed. A video plays for its
// length with a progress bar; a skippable one can be skipped from the start;
// at its end it is complete and the button closes it. One panel at a time.
// Main thread only; time runs in unscaled seconds (a paused game still
// counts the ad down).

#include <functional>
#include <map>
#include <string>

#include "platform/engine/Handle.h"

namespace engine {
class Object;
class World;
class Text;
class Image;
class Button;
}  // namespace engine

namespace ads {

class AdPanel {
 public:
  // The banner strip in reference pixels (a 1920x1080 layout): the network's
  // 320x50 standard banner at twice its phone size, at the top edge, where
  // the game keeps no driving control.
  static constexpr float kBannerWidth = 640.f;
  static constexpr float kBannerHeight = 100.f;

  enum class Kind { Interstitial, Video };
  struct Content {
    Kind kind = Kind::Interstitial;
    std::string network;    // heading: who shows the ad
    std::string unit;       // the unit id or placement, in small print
    double seconds = 5.0;   // interstitial: until it can be closed; video: its length
    bool skippable = true;  // video: a skip button from the start
    std::string reward;     // a rewarded video's prize as the network reports it ("1 coins"), or empty
  };
  struct Listener {
    std::function<void()> completed;            // the countdown or the video reached its end
    std::function<void(bool complete)> closed;  // the panel went away
  };

  explicit AdPanel(engine::World& world) : m_world(world) {}
  ~AdPanel();

  // False, and nothing shown, while another ad is showing.
  bool open(Content content, Listener listener);
  bool showing() const { return m_showing; }
  Kind kind() const { return m_content.kind; }
  bool complete() const { return m_complete; }
  // Once a frame from the ads system.
  void update(float unscaledDeltaSeconds);
  // The panel's own button: skip, or close once it may.
  void press();
  // Scripts: watch to the end and close; or skip / close at once.
  void watchToEnd();
  void closeNow();

  // Banner strips by id: made on first show, hidden, shown again, removed.
  void showBanner(int id, const std::string& label, bool top);
  void hideBanner(int id);
  void removeBanner(int id);
  bool bannerShowing(int id) const;
  // The banner's object (tests check where it lies).
  engine::Ref<engine::Object> bannerObject(int id) const;
  engine::Ref<engine::Object> panelObject() const { return m_root; }

 private:
  void build();
  void refresh();
  void finish();
  void close();

  engine::World& m_world;
  Content m_content;
  Listener m_listener;
  bool m_showing = false;
  bool m_complete = false;
  double m_elapsed = 0.0;
  engine::Ref<engine::Object> m_root;
  engine::Ref<engine::Text> m_countdown;
  engine::Ref<engine::Image> m_progress;
  engine::Ref<engine::Button> m_button;
  engine::Ref<engine::Text> m_buttonLabel;
  std::map<int, engine::Ref<engine::Object>> m_banners;
};

}  // namespace ads
