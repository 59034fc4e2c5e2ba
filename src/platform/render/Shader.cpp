#include "platform/render/Shader.h"

#include <map>

#include "platform/engine/Log.h"
#include "platform/render/BuiltinShaders.h"
#include "platform/render/GpuContext.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/ShaderProgram.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<Shader>, std::less<>>& cache() {
  static std::map<std::string, std::shared_ptr<Shader>, std::less<>> c;
  return c;
}
}  // namespace

std::shared_ptr<Shader> Shader::findByName(const std::string& name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  auto file = RenderAssets::file("shaders", name, ".glsl");
  if (!file) return nullptr;
  auto text = RenderAssets::readText(*file);
  if (!text) return nullptr;
  auto shader = std::make_shared<Shader>(name, std::move(*text), RenderAssets::label(*file));
  c.emplace(name, shader);
  return shader;
}

std::shared_ptr<Shader> Shader::standard() {
  if (auto lit = findByName("lit")) return lit;
  return fallback();
}

std::shared_ptr<Shader> Shader::fallback() {
  static auto f = fromSource("fallback", BuiltinShaders::kFallback, "built-in fallback shader");
  return f;
}

std::shared_ptr<Shader> Shader::fromSource(std::string name, std::string source, std::string label) {
  return std::make_shared<Shader>(std::move(name), std::move(source), std::move(label));
}

void Shader::clearCache() { cache().clear(); }

Shader::Shader(std::string name, std::string source, std::string label)
    : m_name(std::move(name)), m_source(std::move(source)), m_label(std::move(label)) {
  m_vertexLit = m_source.find("VERTEX_LIT") != std::string::npos;
}

Shader::~Shader() = default;

ShaderProgram* Shader::program(ShaderVariant variant) {
  if (!GpuContext::owns(m_generation)) {
    // A new context: programs of the old one are gone with it.
    for (auto& p : m_programs) p.reset();
    m_generation = GpuContext::generation();
    m_failed = false;
    std::string error;
    m_programs[0] = ShaderProgram::build(m_source, "", error);
    if (m_programs[0] && m_vertexLit)
      m_programs[1] = ShaderProgram::build(m_source, "#define VERTEX_LIT 1\n", error);
    if (!m_programs[0] || (m_vertexLit && !m_programs[1])) {
      m_failed = true;
      for (auto& p : m_programs) p.reset();
      log::error("shader '" + m_name + "' (" + m_label + ") does not compile; drawing magenta instead:\n" +
                 error);
    }
  }
  if (m_failed) return nullptr;
  if (variant == ShaderVariant::VertexLit && m_programs[1]) return m_programs[1].get();
  return m_programs[0].get();
}

}  // namespace engine
