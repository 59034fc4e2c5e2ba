#pragma once
// A template named by asset path and loaded when an object is first made from
// it, not when the file naming it is read: a scene may list many templates
// (the game's levels) and use one. Scene data: {"template": "templates/x.json"}
// or null. Reading the naming file checks the path is safe and the file exists;
// the template's own faults surface on first use, as a DataError naming the
// template and where it was named.

#include <string>

#include "platform/engine/Fields.h"

namespace engine {

class TemplateRef {
 public:
  TemplateRef() = default;
  TemplateRef(World& world, std::string assetPath, std::string namedAt = {});

  const std::string& path() const { return m_path; }
  bool empty() const { return m_path.empty(); }
  explicit operator bool() const { return !empty(); }

  // The template, loaded (once per World) on first use. Throws DataError on
  // bad data, and std::logic_error when the reference is empty.
  Object& get() const;
  Object& operator*() const { return get(); }
  Object* operator->() const { return &get(); }

 private:
  World* m_world = nullptr;
  std::string m_path;
  std::string m_namedAt;  // "file: $.json.path" of the reference, for error messages
};

template <>
struct FieldTraits<TemplateRef> {
  static const char* name() { return "template"; }
  static void load(TemplateRef& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(TemplateRef& d, const TemplateRef& s, const CloneMap&) { d = s; }
};

}  // namespace engine
