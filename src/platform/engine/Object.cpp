/*
 * Keeps an object's place in the tree and its transform. Only local position, rotation and scale
 * are stored as truth; the world matrix and rotation are made on demand, parent first, and kept
 * until transformChanged() marks them stale down the subtree. World-space setters convert their
 * argument into the parent's space and store the local result. Re-parenting hands ownership over
 * through the World, then works out the local values again. Activation and new components are
 * passed on to the World, except on prototypes.
 */
#include "platform/engine/Object.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace engine {

Object::Object(World& world, std::string name) : m_world(&world), m_name(std::move(name)) {}

Object::~Object() {
  // Components go before children, so a component's destructor may still
  // look at its object's children but never the other way round.
  m_components.clear();
  m_children.clear();
}

void Object::setActive(bool active) {
  if (m_active == active) return;
  m_active = active;
  if (m_prototype) return;
  m_world->propagateActive(*this);
}

glm::mat4 Object::localToWorld() const {
  if (m_localToWorldStale) {
    // Scale applies first, then rotation, then translation. Under a parent at x = 10 with scale 2,
    // a local x of 1 comes out at 10 + 2 * 1 = 12.
    glm::mat4 local = glm::translate(glm::mat4(1.f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.f), m_localScale);
    // The parent's matrix is brought up to date before this object's flag clears, which keeps the
    // rule markStale() relies on: below a stale object everything is stale.
    m_localToWorld = m_parent ? m_parent->localToWorld() * local : local;
    m_localToWorldStale = false;
  }
  return m_localToWorld;
}

bool Object::underWatch() const {
  for (const Object* o = this; o != nullptr; o = o->m_parent)
    if (o->m_watched) return true;
  return false;
}

void Object::layoutChanged() { ++m_world->m_watchedLayoutChanges; }

void Object::lookChanged() {
  m_lookChanged = true;
  ++m_world->m_watchedLookChanges;
}

void Object::markStale() {
  m_localToWorldStale = true;
  m_rotationStale = true;
  // Only the object's own matrix: a watcher of a child is told by the
  // child's own changes (a UI child's layout does not follow its parent's turn).
  for (const auto& child : m_children)
    if (!child->m_localToWorldStale || !child->m_rotationStale) child->markStale();
}

glm::vec3 Object::position() const {
  // The local position is already in the parent's space, so the object's own matrix is neither
  // needed nor made here.
  return m_parent ? glm::vec3(m_parent->localToWorld() * glm::vec4(m_localPosition, 1.f)) : m_localPosition;
}

glm::quat Object::rotation() const {
  if (m_rotationStale) {
    // Composed from the rotations alone and not taken out of the matrix, so scale in the parent
    // chain does not enter into it.
    m_rotation = m_parent ? glm::normalize(m_parent->rotation() * m_localRotation) : m_localRotation;
    m_rotationStale = false;
  }
  return m_rotation;
}

void Object::setPosition(const glm::vec3& p) {
  // Under an unrotated parent at x = 10 with scale 2, a world x of 14 is stored as local x = 2.
  // Unlike setLocalPosition(), setting the same place again still counts as a change for a
  // watcher.
  m_localPosition = m_parent ? glm::vec3(m_parent->worldToLocal() * glm::vec4(p, 1.f)) : p;
  transformChanged();
}

void Object::setRotation(const glm::quat& r) {
  m_localRotation = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * r : r);
  transformChanged();
}

void Object::setPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
  setPosition(p);
  setRotation(r);
}

glm::vec3 Object::forward() const { return rotation() * glm::vec3(0.f, 0.f, 1.f); }
glm::vec3 Object::right() const { return rotation() * glm::vec3(1.f, 0.f, 0.f); }
glm::vec3 Object::up() const { return rotation() * glm::vec3(0.f, 1.f, 0.f); }

glm::vec3 Object::transformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorld() * glm::vec4(p, 1.f));
}
glm::vec3 Object::inverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocal() * glm::vec4(p, 1.f));
}

void Object::rotate(const glm::vec3& e) {
  glm::vec3 r = glm::radians(e);
  // Applied about the object's own axes: z first, then x, then y.
  glm::quat q = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // Multiplying on the right makes the turn happen before the present rotation, which is what puts
  // it about the object's own axes. setLocalRotation() normalizes, so many small turns do not
  // drift from unit length.
  setLocalRotation(m_localRotation * q);
}

void Object::lookAt(const glm::vec3& target) {
  glm::vec3 dir = target - position();
  // A target closer than about 1e-6 units gives no usable direction, and the rotation stays as it
  // was.
  if (glm::dot(dir, dir) < 1e-12f) return;
  dir = glm::normalize(dir);
  glm::vec3 up(0.f, 1.f, 0.f);
  // Within about 0.8 degrees of vertical, world up is nearly parallel to dir and cannot fix the
  // roll, so +Z stands in for it.
  if (std::abs(glm::dot(dir, up)) > 0.9999f) up = glm::vec3(0.f, 0.f, 1.f);
  // quatLookAtLH points +Z along dir, matching forward().
  setRotation(glm::quatLookAtLH(dir, up));
}

Ref<Object> Object::child(std::size_t index) const {
  return index < m_children.size() ? Ref<Object>(m_children[index].get()) : Ref<Object>();
}

// Takes one name per step: "A/B" finds child A, then B below it. Among siblings of the same name
// the first wins, and there is no going back to try the next one if the rest of the path fails
// there. An empty path gives the object itself, and a slash at the end is ignored.
Ref<Object> Object::findChild(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (const auto& c : at->m_children)
      if (c->m_name == part) {
        next = c.get();
        break;
      }
    if (next == nullptr) return {};
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return Ref<Object>(const_cast<Object*>(at));
}

std::size_t Object::siblingIndex() const {
  // Roots have no parent list to search, so each of them reports 0.
  if (m_parent == nullptr) return 0;
  for (std::size_t i = 0; i < m_parent->m_children.size(); ++i)
    if (m_parent->m_children[i].get() == this) return i;
  return 0;
}

Object& Object::root() {
  Object* o = this;
  while (o->m_parent) o = o->m_parent;
  return *o;
}

bool Object::isDescendantOf(const Object& other) const {
  for (const Object* o = this; o != nullptr; o = o->m_parent)
    if (o == &other) return true;
  return false;
}

std::string Object::path() const { return m_parent ? m_parent->path() + "/" + m_name : m_name; }

void Object::setParent(Object* newParent, bool keepWorld) {
  if (newParent == m_parent) return;
  // Asked while the old parent is still linked, because underWatch() walks up the chain and could
  // not reach the former ancestors after the move.
  if (underWatch() || (newParent != nullptr && newParent->underWatch())) layoutChanged();
  // isDescendantOf() counts the object itself, so this also refuses making an object its own
  // parent. Either case would close a loop that the walks up the parent chain never leave.
  if (newParent != nullptr && newParent->isDescendantOf(*this)) {
    log::error("setParent: '" + path() + "' cannot become a child of its own descendant '" +
               newParent->path() + "'");
    return;
  }
  // Taken before detaching, while the old parent chain still defines the placement.
  glm::mat4 world = localToWorld();
  // A new root stays in the scene its tree belonged to: a child of an object
  // kept across loads stays kept, and is not destroyed by the next load.
  Scene* formerScene = root().m_scene;
  // self holds the only ownership between the two parents; it must reach a child list or the
  // World's roots, or the object is destroyed on return.
  std::unique_ptr<Object> self = m_world->detach(*this);
  if (!self) return;
  if (newParent != nullptr) {
    m_parent = newParent;
    newParent->m_children.push_back(std::move(self));
  } else {
    m_world->addRoot(std::move(self), formerScene);
  }
  // The matrix made above belongs to the old parent, so it has to go stale even when keepWorld is
  // false or the decompose below fails.
  transformChanged();
  if (keepWorld) {
    // World is parent times local, so local is the parent's inverse times world: world x = 12
    // under a plain parent at x = 10 becomes local x = 2.
    glm::mat4 local = m_parent ? m_parent->worldToLocal() * world : world;
    glm::vec3 scale, translation, skew;
    glm::vec4 perspective;
    glm::quat rotation;
    // Skew is dropped, as an object cannot store it, so under a rotated parent with uneven scale
    // the old shape may not be matched exactly. If the matrix cannot be decomposed, the former
    // local values stay and now count from the new parent.
    if (glm::decompose(local, scale, rotation, translation, skew, perspective)) {
      m_localPosition = translation;
      m_localRotation = glm::normalize(rotation);
      m_localScale = scale;
      transformChanged();
    }
  }
  if (!m_prototype) m_world->propagateActive(*this);
}

Component* Object::addComponent(const TypeInfo& type) {
  if (!type.create) {
    log::error("addComponent: " + type.name + " cannot be created (abstract)");
    return nullptr;
  }
  auto c = type.create();
  Component* raw = c.get();
  attach(std::move(c), &type);
  return raw;
}

void Object::attach(std::unique_ptr<Component> c, const TypeInfo* type) {
  Component& ref = *c;
  ref.m_object = this;
  // The template addComponent() passes no type, so it is looked up by the component's dynamic
  // type.
  ref.setType(type ? *type : TypeRegistry::instance().forType(typeid(ref)));
  m_components.push_back(std::move(c));
  // Comes last so that the World receives a component that already has its object, its type and
  // its place in the list. ref stays valid because moving the unique_ptr does not move the
  // component.
  if (!m_prototype) m_world->attachComponent(*this, ref);
}

}  // namespace engine
