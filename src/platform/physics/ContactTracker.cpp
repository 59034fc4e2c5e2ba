/*
 * Turns Bullet's contact manifolds into begin, inside and end reports by comparing each step with
 * the last. An update collects the contact points per collider pair, sorts and merges them so that
 * a pair appears once, then checks each pair against the sorted list of those already touching.
 * That list is the only state carried between steps, and it must stay sorted because it is
 * searched by bisection.
 */
#include "platform/physics/ContactTracker.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/physics/Collider.h"

namespace engine {

namespace {
constexpr float kBeginDistance = 0.001f;

glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

void ContactTracker::update(btDispatcher& dispatcher, StepResult& out) {
  m_seen.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      Collider* c0 = Collider::fromCollisionObject(o0, p.m_index0);
      Collider* c1 = Collider::fromCollisionObject(o1, p.m_index1);
      if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
      // Bullet may list the two bodies in either order; sorting by serial gives a pair the same
      // key in each step.
      const bool swap = c1->m_serial < c0->m_serial;
      Collider* a = swap ? c1 : c0;
      Collider* b = swap ? c0 : c1;
      // Points of one pair come together; look back at the last entry only
      // and merge the rest after sorting.
      if (m_seen.empty() || m_seen.back().key.a != a || m_seen.back().key.b != b) {
        Seen s;
        s.key = Key{a->m_serial, b->m_serial, a, b, trigger};
        m_seen.push_back(std::move(s));
      }
      Seen& s = m_seen.back();
      if (p.getDistance() <= kBeginDistance) s.deep = true;
      if (!trigger && s.contacts.size() < kMaxContacts) {
        // Bullet's normal on body 1 points from body 1 towards body 0.
        glm::vec3 n = toGlm(p.m_normalWorldOnB);
        if (swap) n = -n;
        s.contacts.push_back({(toGlm(p.getPositionWorldOnA()) + toGlm(p.getPositionWorldOnB())) * 0.5f, n});
      }
    }
  }
  // Equal keys become neighbours, which the merge below relies on; being stable, the sort keeps
  // their contacts in the order found.
  std::stable_sort(m_seen.begin(), m_seen.end(), [](const Seen& x, const Seen& y) { return x.key < y.key; });
  // Merge the entries of one pair (several manifolds, compound parts).
  std::size_t w = 0;
  for (std::size_t r = 0; r < m_seen.size(); ++r) {
    if (w > 0 && m_seen[w - 1].key == m_seen[r].key) {
      Seen& into = m_seen[w - 1];
      into.deep = into.deep || m_seen[r].deep;
      for (const auto& c : m_seen[r].contacts)
        if (into.contacts.size() < kMaxContacts) into.contacts.push_back(c);
      continue;
    }
    // When nothing has been merged yet, r equals w, and the entry must not be moved onto itself.
    if (w != r) m_seen[w] = std::move(m_seen[r]);
    ++w;
  }
  m_seen.resize(w);

  std::vector<Key> now;
  now.reserve(m_seen.size());
  for (auto& s : m_seen) {
    const bool was = std::binary_search(m_touching.begin(), m_touching.end(), s.key);
    // A new pair needs a deep point, a known one just any point: a gap of 0.005 starts nothing,
    // 0.0008 begins the pair, and 0.005 in the next step keeps it.
    if (!was && !s.deep) continue;
    now.push_back(s.key);
    Pair pair{s.key.a, s.key.b, s.key.trigger, {}};
    if (s.key.trigger) out.triggersInside.push_back(pair);
    if (!was) {
      pair.contacts = std::move(s.contacts);
      out.began.push_back(std::move(pair));
    }
  }
  // Only trigger pairs report an end; a collision pair simply drops out of the list.
  for (const Key& k : m_touching)
    if (k.trigger && !std::binary_search(now.begin(), now.end(), k))
      out.triggersEnded.push_back({k.a, k.b, true, {}});
  // Filled in the order of m_seen, so already sorted for the next step's search.
  m_touching = std::move(now);
}

std::vector<ContactTracker::Pair> ContactTracker::forget(const Collider& c) {
  std::vector<Pair> ended;
  // Erasing keeps the order of the remaining keys, so the list stays searchable.
  std::erase_if(m_touching, [&](const Key& k) {
    if (k.a != &c && k.b != &c) return false;
    if (k.trigger) ended.push_back({k.a, k.b, true, {}});
    return true;
  });
  return ended;
}

}  // namespace engine
