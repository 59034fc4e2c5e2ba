#pragma once
// Shaders, found by name as shaders/<name>.glsl and compiled once, on first
// draw. One file holds both stages:
//
//   #ifdef VERTEX   ... vertex stage ...   #endif
//   #ifdef FRAGMENT ... fragment stage ... #endif
//
// The version line is added when compiling ("330 core" on desktop GL,
// "300 es" on phones); write GLSL that both accept and guard precision
// qualifiers with #ifdef GL_ES. A shader whose source mentions VERTEX_LIT is
// also compiled with VERTEX_LIT defined, for cameras on the vertex-lit path
// (lighting per vertex, no shadows). See ShaderProgram.h for the uniforms.
//
// A compile or link error is one log error naming the file; the renderer then
// draws with the bright magenta fallback instead.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class ShaderProgram;

enum class ShaderVariant { Default = 0, VertexLit = 1 };

class Shader {
 public:
  static constexpr const char* kAssetKind = "shader";

  // Null when there is no such file.
  static std::shared_ptr<Shader> findByName(const std::string& name);
  // "lit", or the fallback when that file is missing.
  static std::shared_ptr<Shader> standard();
  // Draws everything bright magenta; never fails.
  static std::shared_ptr<Shader> fallback();
  static std::shared_ptr<Shader> fromSource(std::string name, std::string source, std::string label);
  static void clearCache();

  Shader(std::string name, std::string source, std::string label);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  const std::string& name() const { return m_name; }
  const std::string& label() const { return m_label; }
  const std::string& source() const { return m_source; }
  bool hasVertexLitVariant() const { return m_vertexLit; }
  // True once compiling the default program has failed in the current GL context.
  bool failed() const { return m_failed; }

  // --- GL, context required ---
  // The compiled program for the variant (the default one when there is no
  // vertex-lit variant), compiled on first use; null when compiling failed.
  ShaderProgram* program(ShaderVariant variant);

 private:
  std::unique_ptr<ShaderProgram> build(const char* defines, const char* which);

  std::string m_name;
  std::string m_source;
  std::string m_label;
  bool m_vertexLit = false;
  bool m_failed = false;
  bool m_vertexLitFailed = false;
  std::uint32_t m_generation = 0;
  std::unique_ptr<ShaderProgram> m_programs[2];
};

}  // namespace engine
