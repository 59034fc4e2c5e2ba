#pragma once
// One compiled and linked GL program (a shader in one variant), with the
// locations of everything the renderer sets cached at link time.
//
// Uniform names: engine-fed ones start with "u_" (matrices, light, fog,
// shadow map); every other uniform is a material property of the same name
// ("_Color", "_MainTex"). A vec4 "<texture>_ST" receives that texture's
// scale (xy) and offset (zw). Properties a material lacks get the shader's
// own initial value (white for "_Color"), so nothing leaks between
// materials drawn with the same program.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Material;
class Texture;

class ShaderProgram {
 public:
  static constexpr int kShadowUnit = 14;  // the shadow map's texture unit

  // Compile and link `source` with `defines` after the version line. Null
  // when it fails; `error` then holds the compiler's log.
  static std::unique_ptr<ShaderProgram> build(const std::string& source, const std::string& defines,
                                              std::string& error);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  unsigned id() const { return m_id; }

  struct EngineUniforms {
    int model = -1;
    int normalMatrix = -1;
    int viewProj = -1;
    int cameraPos = -1;
    int lightDir = -1;
    int lightColor = -1;
    int ambient = -1;
    int shadowMatrix = -1;
    int shadowStrength = -1;
    int shadowTexel = -1;
    int fogColor = -1;
    int fogParams = -1;
    int skyTop = -1;
    int skyHorizon = -1;
    int skyGround = -1;
    int inverseViewProj = -1;
    int time = -1;
  };
  const EngineUniforms& uniforms() const { return m_engine; }

  // Set every material uniform of this program from `material` (null: the
  // defaults). `mainTexture`, when given, replaces the material's "_MainTex"
  // (image effects); a texture equal to `unavailable` (the target being
  // drawn into) is replaced by black. Allocates nothing.
  void applyMaterial(const Material* material, Texture* mainTexture = nullptr,
                     const Texture* unavailable = nullptr);

  // Per-draw state the renderer skips re-sending when unchanged.
  std::uint64_t cameraStamp = 0;
  float shadowStrengthSent = -1.f;

 private:
  enum class Kind { Float, Vec2, Vec3, Vec4, Int, Sampler, TextureTransform };
  struct MaterialUniform {
    int location = -1;
    Kind kind = Kind::Float;
    int property = -1;  // property id; for TextureTransform the texture's
    int unit = -1;      // samplers
    float initial[4] = {0, 0, 0, 0};
  };
  ShaderProgram() = default;
  void introspect();

  unsigned m_id = 0;
  std::uint32_t m_generation = 0;
  EngineUniforms m_engine;
  std::vector<MaterialUniform> m_material;
};

}  // namespace engine
