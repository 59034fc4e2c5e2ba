#pragma once
// An SDK event the game subscribes to (an ad loaded, a video rewarded), and
// the token that keeps a subscription. Events fire on the main thread only:
// a network reports from its own thread into the World's main-thread queue,
// and the queue fires the event at the frame's fixed point.
//
// A Subscription ends the subscription when it is reset or destroyed, so a
// behaviour that holds its tokens as members can never be called after it is
// gone. Firing runs the handlers subscribed when the firing began, in the
// order they subscribed; a handler may end any subscription meanwhile, and a
// handler whose subscription has ended is not called.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace ads {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : m_cancel(std::move(other.m_cancel)) {
    other.m_cancel = nullptr;
  }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      m_cancel = std::move(other.m_cancel);
      other.m_cancel = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (m_cancel) {
      auto cancel = std::move(m_cancel);
      m_cancel = nullptr;
      cancel();
    }
  }
  bool active() const { return static_cast<bool>(m_cancel); }

 private:
  std::function<void()> m_cancel;
};

template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(const Args&...)>;

  AdEvent() : m_slots(std::make_shared<Slots>()) {}
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;

  [[nodiscard]] Subscription subscribe(Handler handler) {
    auto entry = std::make_shared<Entry>(Entry{std::move(handler), true});
    m_slots->entries.push_back(entry);
    std::weak_ptr<Slots> slots = m_slots;
    return Subscription([slots, entry] {
      entry->live = false;
      if (auto s = slots.lock()) std::erase(s->entries, entry);
    });
  }

  void fire(const Args&... args) const {
    auto entries = m_slots->entries;  // handlers may subscribe or end subscriptions meanwhile
    for (const auto& e : entries)
      if (e->live) e->handler(args...);
  }
  std::size_t subscriberCount() const { return m_slots->entries.size(); }

 private:
  struct Entry {
    Handler handler;
    bool live;
  };
  struct Slots {
    std::vector<std::shared_ptr<Entry>> entries;
  };
  std::shared_ptr<Slots> m_slots;
};

}  // namespace ads
