#pragma once
// The enabled components of one kind (cameras, lights, renderers), across
// every World, in the order they were enabled. Components add themselves in
// onEnable and remove themselves in onDisable and in their destructor; the
// renderer picks those of the world it draws. Main thread only.

#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class ComponentList {
 public:
  static void add(T* c) {
    auto& v = items();
    if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
  }
  static void remove(T* c) {
    auto& v = items();
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) v.erase(it);
  }
  static std::vector<T*>& items() {
    static std::vector<T*> v;
    return v;
  }
};

}  // namespace engine
