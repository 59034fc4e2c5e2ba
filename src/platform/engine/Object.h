#pragma once
// A scene object: name, tag, active flag, transform, ordered children and
// components. Objects are made by the World (createObject, instantiate, scene
// and template loading), never directly. Parents own their children; the
// World destroys objects at the end of the frame.
//
// Transform: local position, rotation and scale relative to the parent.
// World-space accessors walk the parent chain.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {

class World;
class Scene;
class TypeInfo;

class Object final : public Instance {
 public:
  ~Object() override;

  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }
  const std::string& tag() const { return m_tag; }
  void setTag(std::string tag) { m_tag = std::move(tag); }
  bool compareTag(std::string_view tag) const { return m_tag == tag; }

  // Activation. Setting the flag to the value it has runs no hook.
  bool activeSelf() const { return m_active; }
  bool activeInHierarchy() const { return m_live; }
  void setActive(bool active);

  // --- transform ---
  const glm::vec3& localPosition() const { return m_localPosition; }
  const glm::quat& localRotation() const { return m_localRotation; }
  const glm::vec3& localScale() const { return m_localScale; }
  // Setting the value it has changes nothing (many callers set the same
  // value every frame).
  void setLocalPosition(const glm::vec3& p) {
    if (p == m_localPosition) return;
    m_localPosition = p;
    transformChanged();
  }
  void setLocalRotation(const glm::quat& r) {
    glm::quat n = glm::normalize(r);
    if (n == m_localRotation) return;
    m_localRotation = n;
    transformChanged();
  }
  void setLocalScale(const glm::vec3& s) {
    if (s == m_localScale) return;
    m_localScale = s;
    transformChanged(Change::Layout);
  }

  glm::vec3 position() const;
  glm::quat rotation() const;
  void setPosition(const glm::vec3& p);
  void setRotation(const glm::quat& r);
  void setPositionAndRotation(const glm::vec3& p, const glm::quat& r);
  // The matrix and rotation() are kept from the last ask until this object
  // or an ancestor moves, or the parent changes: many readers ask each
  // frame, few objects move.
  glm::mat4 localToWorld() const;
  glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  glm::vec3 forward() const;  // local +Z in world space
  glm::vec3 right() const;    // local +X
  glm::vec3 up() const;       // local +Y
  glm::vec3 transformPoint(const glm::vec3& p) const;
  glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
  // Rotate by Euler angles in degrees about the object's own axes: z, then x, then y.
  void rotate(const glm::vec3& eulerDegrees);
  // Turn so that the forward axis points at the target, with world up.
  void lookAt(const glm::vec3& target);

  // --- hierarchy ---
  Ref<Object> parent() const { return Ref<Object>(m_parent); }
  Object* parentPtr() const { return m_parent; }
  std::size_t childCount() const { return m_children.size(); }
  // Child by index, inactive ones included; null when out of range.
  Ref<Object> child(std::size_t index) const;
  Object* childPtr(std::size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
  }
  // Descendant by path "A/B/C" of child names, inactive ones included.
  Ref<Object> findChild(std::string_view path) const;
  std::size_t siblingIndex() const;
  // Re-parent; nullptr moves the object to the root of its scene. With
  // keepWorld the world placement stays as it was.
  void setParent(Object* newParent, bool keepWorld = true);
  Object& root();
  bool isDescendantOf(const Object& other) const;
  // "Root/Child/Leaf", for log lines and scripts.
  std::string path() const;

  World& world() const { return *m_world; }
  Scene* scene() const { return m_scene; }
  // Template originals are kept by the asset cache, outside every scene; they
  // never run and are never found by lookups.
  bool isPrototype() const { return m_prototype; }

  // --- components ---
  template <class T>
  T* addComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    attach(std::move(c), nullptr);
    return raw;
  }
  Component* addComponent(const TypeInfo& type);

  template <class T>
  T* getComponentPtr() const {
    for (const auto& c : m_components)
      if (auto* t = c->template as<T>()) return t;
    return nullptr;
  }
  template <class T>
  Ref<T> getComponent() const {
    return Ref<T>(getComponentPtr<T>());
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
      if (auto* t = c->template as<T>()) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_live && !m_prototype) return nullptr;
    if (auto* t = getComponentPtr<T>()) return t;
    for (const auto& ch : m_children)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Object* o = this; o != nullptr; o = o->m_parent)
      if (auto* t = o->getComponentPtr<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
  const std::vector<std::unique_ptr<Object>>& children() const { return m_children; }

  bool destroyPending() const { return m_destroyPending; }

  // --- watching ---
  // A system that keeps what it made from objects between frames (the UI's
  // laid-out rectangles and painted batch) marks the objects it made it
  // from. A change of a watched object's activity, parent, children,
  // components, scale or destruction then raises the World's layout count
  // (World::watchedLayoutChanges), and a change of its rotation or position
  // its look count; the watcher compares the counts with those it saw, so
  // an unchanged frame costs it nothing.
  enum class Change { Look, Layout };
  void watch() { m_watched = true; }
  bool watched() const { return m_watched; }
  // This object or an ancestor is watched.
  bool underWatch() const;
  // What a watcher keeps of this object is out of date: its layout (size,
  // place, what takes pointers; the watcher lays everything out again) or
  // only its look (colour, text, fill, turn: the watcher draws it again).
  // Components whose look a watcher keeps call these from their setters,
  // watched or not (a new object is watched from its first layout on).
  void layoutChanged();
  void lookChanged();
  // Whether lookChanged() was called since the last ask, clearing it.
  bool takeLookChanged() {
    bool was = m_lookChanged;
    m_lookChanged = false;
    return was;
  }

 private:
  friend class World;
  friend class SceneBuilder;
  friend class Scene;
  Object(World& world, std::string name);
  void attach(std::unique_ptr<Component> c, const TypeInfo* type);
  // After any change of the local transform or the parent: this object's
  // kept world matrix and rotation and its descendants' are stale. A stale
  // object's descendants are always stale too (each is only made after its
  // parent's), so the walk stops at the first one with both stale.
  void transformChanged(Change change = Change::Look) {
    if (m_watched) change == Change::Layout ? layoutChanged() : lookChanged();
    if (!m_localToWorldStale || !m_rotationStale) markStale();
  }
  void markStale();

  World* m_world;
  Scene* m_scene = nullptr;
  Object* m_parent = nullptr;
  std::string m_name;
  std::string m_tag = "Untagged";
  bool m_active = true;
  bool m_live = false;  // active in hierarchy, as last propagated
  bool m_prototype = false;
  bool m_destroyPending = false;
  bool m_watched = false;
  bool m_lookChanged = false;
  glm::vec3 m_localPosition{0.f};
  glm::quat m_localRotation{1.f, 0.f, 0.f, 0.f};
  glm::vec3 m_localScale{1.f};
  mutable glm::mat4 m_localToWorld{1.f};
  mutable bool m_localToWorldStale = true;
  // The world rotation, kept like the matrix (and made the same way as
  // before it was kept, so a run's numbers stay bit for bit). Each of the
  // two is only made after the parent's, so a stale one's descendants are
  // stale too.
  mutable glm::quat m_rotation{1.f, 0.f, 0.f, 0.f};
  mutable bool m_rotationStale = true;
  std::vector<std::unique_ptr<Object>> m_children;
  std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace engine
