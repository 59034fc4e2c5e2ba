#pragma once
// Shaders the renderer itself needs, kept in code so that they are always
// there: the magenta fallbacks, the sky gradient, the shadow caster, the
// debug lines and the plain copy of one image onto another. Same file
// layout as the asset shaders (see Shader.h).

namespace engine {

struct BuiltinShaders {
  static const char* const kFallback;        // meshes: bright magenta
  static const char* const kEffectFallback;  // full-screen passes: bright magenta
  static const char* const kSky;             // full-screen gradient behind everything
  static const char* const kShadowCaster;    // depth only
  static const char* const kLines;           // coloured lines
  static const char* const kCopy;            // full-screen pass: _MainTex as it is
};

}  // namespace engine
