#pragma once
// A loaded scene: a name, its build index (-1 when loaded from a file outside
// the build list) and its root objects in order.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Scene {
 public:
  Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}
  const std::string& name() const { return m_name; }
  int buildIndex() const { return m_buildIndex; }
  const std::vector<std::unique_ptr<Object>>& roots() const { return m_roots; }

 private:
  friend class World;
  std::string m_name;
  int m_buildIndex;
  std::vector<std::unique_ptr<Object>> m_roots;
};

}  // namespace engine
