/*
 * Holds the GLSL text of the built-in shaders, both stages of each in one string. The VERTEX and
 * FRAGMENT blocks select the stage, so the code that compiles a string has to define one of them
 * and put a #version line in front; the strings contain neither. Mesh and line shaders read
 * attributes from fixed locations, while the full-screen ones work out their corners from
 * gl_VertexID and need just a draw of three vertices.
 */
#include "platform/render/BuiltinShaders.h"

namespace engine {

const char* const BuiltinShaders::kFallback = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform mat4 u_model;
uniform mat4 u_viewProj;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
void main() { gl_Position = u_viewProj * u_model * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";

// The vertex stage of the full-screen passes: one triangle over the
// viewport, v_uv running 0..1 across it.
#define BUSGAME_FULL_SCREEN_VERTEX                                            \
  "#ifdef VERTEX\n"                                                           \
  "out vec2 v_uv;\n"                                                          \
  "void main() {\n"                                                           \
  "  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n" \
  "  v_uv = p;\n"                                                             \
  "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"                          \
  "}\n"                                                                       \
  "#endif\n"

// The shared vertex stage turns ids 0, 1, 2 into p = (0,0), (2,0), (0,2), which become clip
// positions (-1,-1), (3,-1), (-1,3): the screen square lies wholly inside that triangle.
const char* const BuiltinShaders::kEffectFallback = R"(
#ifdef GL_ES
precision highp float;
#endif
)" BUSGAME_FULL_SCREEN_VERTEX R"(
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";

const char* const BuiltinShaders::kSky = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform mat4 u_inverseViewProj;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_skyGround;
#ifdef VERTEX
out vec3 v_ray;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  // The view ray is linear across the screen, so it is worked out per vertex.
  vec4 nearPoint = u_inverseViewProj * vec4(p, -1.0, 1.0);
  vec4 farPoint = u_inverseViewProj * vec4(p, 1.0, 1.0);
  v_ray = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec3 v_ray;
out vec4 fragColor;
void main() {
  float up = normalize(v_ray).y;
  vec3 colour = up >= 0.0 ? mix(u_skyHorizon, u_skyTop, sqrt(up)) : mix(u_skyHorizon, u_skyGround, min(1.0, -up * 4.0));
  fragColor = vec4(colour, 1.0);
}
#endif
)";

// The empty fragment stage is enough, because depth is written without it.
const char* const BuiltinShaders::kShadowCaster = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform mat4 u_model;
uniform mat4 u_viewProj;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
void main() { gl_Position = u_viewProj * u_model * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
void main() {}
#endif
)";

// There is no u_model, as the points are already in world space.
const char* const BuiltinShaders::kLines = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform mat4 u_viewProj;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = v_color; }
#endif
)";

const char* const BuiltinShaders::kCopy = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform sampler2D _MainTex;
)" BUSGAME_FULL_SCREEN_VERTEX R"(
#ifdef FRAGMENT
in vec2 v_uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, v_uv); }
#endif
)";

}  // namespace engine
