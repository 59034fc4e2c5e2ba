/*
 * Turns Bullet's manifolds into a sorted list of touching pairs and compares it with the list of
 * the step before. update() first collects contact points per pair into reused scratch entries,
 * then sorts and merges them, then derives what began and what ended. m_touching carries the state
 * between steps and must stay sorted, because membership is found by binary search.
 */
#include "platform/physics/ContactTracker.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/physics/Collider.h"

namespace engine {

namespace {
// Metres. Bullet's distance is negative on overlap, so a gap of 0.0005 counts as touching and one
// of 0.01 does not.
constexpr float kBeginDistance = 0.001f;

glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

// Growing m_seen can move its entries, so a reference from an earlier call must not be used after
// this one. Clearing the contacts keeps their reserved storage.
ContactTracker::Seen& ContactTracker::nextSeen(const Key& key) {
  if (m_seenUsed == m_seen.size()) {
    m_seen.emplace_back();
    m_seen.back().contacts.reserve(kMaxContacts);
  }
  Seen& s = m_seen[m_seenUsed++];
  s.key = key;
  s.deep = false;
  s.contacts.clear();
  return s;
}

ContactTracker::StepResult& ContactTracker::update(btDispatcher& dispatcher) {
  m_result.began.clear();
  m_result.triggersInside.clear();
  m_result.triggersEnded.clear();
  m_seenUsed = 0;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    // Bullet also keeps manifolds for pairs that are merely near each other; those have no points.
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    Seen* last = nullptr;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      Collider* c0 = Collider::fromCollisionObject(o0, p.m_index0);
      Collider* c1 = Collider::fromCollisionObject(o1, p.m_index1);
      if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
      // The lower serial becomes a, whatever order Bullet uses. With serials 7 and 3 for c0 and
      // c1, a is c1, and the normal is flipped to keep pointing from b towards a.
      const bool swap = c1->m_serial < c0->m_serial;
      Collider* a = swap ? c1 : c0;
      Collider* b = swap ? c0 : c1;
      // Points of one pair come together; look back at the last entry only
      // and merge the rest after sorting.
      if (last == nullptr || last->key.a != a || last->key.b != b)
        last = &nextSeen(Key{a->m_serial, b->m_serial, a, b, trigger});
      Seen& s = *last;
      if (p.getDistance() <= kBeginDistance) s.deep = true;
      if (!trigger && s.contacts.size() < kMaxContacts) {
        // Bullet's normal on body 1 points from body 1 towards body 0.
        glm::vec3 n = toGlm(p.m_normalWorldOnB);
        if (swap) n = -n;
        s.contacts.push_back({(toGlm(p.getPositionWorldOnA()) + toGlm(p.getPositionWorldOnB())) * 0.5f, n});
      }
    }
  }
  // Sorted by pair, entries of one pair in the order they were seen (their
  // contacts merge in that order); indices are sorted, so nothing moves.
  m_order.resize(m_seenUsed);
  for (std::size_t i = 0; i < m_seenUsed; ++i) m_order[i] = static_cast<std::uint32_t>(i);
  std::sort(m_order.begin(), m_order.end(), [this](std::uint32_t x, std::uint32_t y) {
    const Key& kx = m_seen[x].key;
    const Key& ky = m_seen[y].key;
    return kx < ky || (kx == ky && x < y);
  });

  m_now.clear();
  for (std::size_t r = 0; r < m_order.size();) {
    Seen& s = m_seen[m_order[r]];
    // Merge the pair's other entries (several manifolds, compound parts).
    for (++r; r < m_order.size() && m_seen[m_order[r]].key == s.key; ++r) {
      const Seen& more = m_seen[m_order[r]];
      s.deep = s.deep || more.deep;
      for (const auto& c : more.contacts)
        if (s.contacts.size() < kMaxContacts) s.contacts.push_back(c);
    }
    const bool was = std::binary_search(m_touching.begin(), m_touching.end(), s.key);
    // A new pair needs a deep point, a known one just any point: at 0.01 m the first is skipped
    // and the second stays.
    if (!was && !s.deep) continue;
    m_now.push_back(s.key);
    if (s.key.trigger) m_result.triggersInside.push_back({s.key.a, s.key.b, true, {}});
    // The contacts are copied, so the caller can move them out of the result without taking the
    // scratch entry's storage.
    if (!was) m_result.began.push_back({s.key.a, s.key.b, s.key.trigger, s.contacts});
  }
  for (const Key& k : m_touching)
    if (k.trigger && !std::binary_search(m_now.begin(), m_now.end(), k))
      m_result.triggersEnded.push_back({k.a, k.b, true, {}});
  // m_now was filled in sorted order, so it can serve as the next m_touching as it is.
  std::swap(m_touching, m_now);
  return m_result;
}

std::vector<ContactTracker::Pair> ContactTracker::forget(const Collider& c) {
  std::vector<Pair> ended;
  // The keys hold raw pointers, so this must run before the collider is destroyed. Erasing keeps
  // the remaining keys sorted.
  std::erase_if(m_touching, [&](const Key& k) {
    if (k.a != &c && k.b != &c) return false;
    if (k.trigger) ended.push_back({k.a, k.b, true, {}});
    return true;
  });
  return ended;
}

}  // namespace engine
