#pragma once
// The GL context as the renderer sees it: which context generation GPU
// objects belong to, and a small cache of the pipeline state so the draw
// path changes only what differs.
//
// Assets (meshes, textures, shaders) keep their CPU data and create GL
// objects lazily, tagged with the generation that was current. A new
// RenderSystem starts a new generation, so objects made for an earlier
// context are recreated instead of reused. GL is only ever called while a
// generation is live: an asset destroyed after its context is gone simply
// forgets its ids.

#include <cstdint>

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive };
enum class CullMode { Back, Front, Off };

class GpuContext {
 public:
  // Called by RenderSystem with its context current.
  static void begin();
  static void end();
  static bool live() { return s_live; }
  static std::uint32_t generation() { return s_generation; }
  // True when GL ids made in generation `g` may be used and deleted now.
  static bool owns(std::uint32_t g) { return s_live && g == s_generation; }

  // --- state cache; reset() re-applies a known state (others may have drawn in between) ---
  static void reset();
  static void useProgram(unsigned program);
  static void bindVertexArray(unsigned vao);
  static void setBlend(BlendMode mode);
  static void setCull(CullMode mode);
  static void setDepth(bool test, bool write);
  static void bindTexture(int unit, unsigned texture);
  static constexpr int kUnits = 16;
  static constexpr int kUploadUnit = kUnits - 1;  // used only to upload
  // Forget a deleted object so a later id reuse is not mistaken for it.
  static void forgetProgram(unsigned program);
  static void forgetTexture(unsigned texture);
  static void forgetVertexArray(unsigned vao);

 private:
  static inline bool s_live = false;
  static inline std::uint32_t s_generation = 0;
  static inline unsigned s_program = 0;
  static inline unsigned s_vao = 0;
  static inline BlendMode s_blend = BlendMode::Opaque;
  static inline CullMode s_cull = CullMode::Off;
  static inline bool s_depthTest = false;
  static inline bool s_depthWrite = true;
  static inline unsigned s_textures[kUnits] = {};
  static inline int s_activeUnit = 0;
};

}  // namespace engine
