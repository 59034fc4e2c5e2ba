#pragma once
// Which collider pairs touch, from one physics step to the next. After each
// step it reads Bullet's contact manifolds (sensors included: a trigger is a
// Bullet object without contact response, whose manifolds Bullet still
// fills) and reports the pairs that began, the trigger pairs inside and the
// trigger pairs that ended.
//
// A pair begins touching when a contact point reaches 1 mm of penetration
// distance or less, and keeps touching while Bullet keeps any contact point
// for it (within its contact breaking threshold): resting contacts that
// jitter do not begin again and again.
//
// A step in which no pair begins allocates nothing: the tracker keeps its
// scratch lists, their contact lists and its result from step to step.

#include <cstdint>
#include <vector>

#include "platform/physics/Collision.h"

class btDispatcher;

namespace engine {

class Collider;

class ContactTracker {
 public:
  struct Pair {
    Collider* a = nullptr;  // the one registered first
    Collider* b = nullptr;
    bool trigger = false;
    // Collision pairs that began: up to kMaxContacts points, normals
    // pointing from b towards a.
    std::vector<ContactPoint> contacts;
  };
  struct StepResult {
    std::vector<Pair> began;           // collision and trigger pairs
    std::vector<Pair> triggersInside;  // every trigger pair touching now, the new ones included
    std::vector<Pair> triggersEnded;
  };
  static constexpr std::size_t kMaxContacts = 8;

  // The result stays valid (and the caller may move contacts out of it)
  // until the next update.
  StepResult& update(btDispatcher& dispatcher);
  // The collider leaves the world: its pairs are forgotten and its trigger
  // pairs returned, for exit events.
  std::vector<Pair> forget(const Collider& c);
  void clear() { m_touching.clear(); }
  std::size_t touchingCount() const { return m_touching.size(); }

 private:
  struct Key {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    friend bool operator<(const Key& x, const Key& y) {
      return x.first != y.first ? x.first < y.first : x.second < y.second;
    }
    friend bool operator==(const Key& x, const Key& y) { return x.first == y.first && x.second == y.second; }
  };
  struct Seen {
    Key key;
    bool deep = false;
    std::vector<ContactPoint> contacts;  // up to kMaxContacts, reserved once
  };
  Seen& nextSeen(const Key& key);

  std::vector<Key> m_touching;  // sorted
  // Scratch, kept between steps with its storage: the first m_seenUsed
  // entries of m_seen are this step's, m_order sorts them.
  std::vector<Seen> m_seen;
  std::size_t m_seenUsed = 0;
  std::vector<std::uint32_t> m_order;
  std::vector<Key> m_now;
  StepResult m_result;
};

}  // namespace engine
