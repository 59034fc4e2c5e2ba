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
    m_programs[0] = build("", "");
    m_failed = m_programs[0] == nullptr;
    m_vertexLitFailed = false;
  }
  if (m_failed) return nullptr;
  // The vertex-lit program is made the first time a camera draws with it:
  // most scenes never do, and each program costs the driver time and memory.
  // Should only it fail, that path draws magenta and the default one stays.
  if (variant == ShaderVariant::VertexLit && m_vertexLit) {
    if (!m_programs[1] && !m_vertexLitFailed) {
      m_programs[1] = build("#define VERTEX_LIT 1\n", " on its vertex-lit path");
      m_vertexLitFailed = m_programs[1] == nullptr;
    }
    return m_programs[1].get();
  }
  return m_programs[0].get();
}

std::unique_ptr<ShaderProgram> Shader::build(const char* defines, const char* which) {
  std::string error;
  auto program = ShaderProgram::build(m_source, defines, error);
  if (!program)
    log::error("shader '" + m_name + "' (" + m_label + ") does not compile" + which +
               "; drawing magenta instead:\n" + error);
  return program;
}

}  // namespace engine
