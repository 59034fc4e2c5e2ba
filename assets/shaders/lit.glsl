// The standard surface: _Color times _MainTex, lit by the scene's
// directional light per pixel with its shadow map, plus _EmissionColor,
// a little specular (_Glossiness 0..1) and distance fog.
// With VERTEX_LIT (cameras on the vertex-lit path): lighting per vertex and
// no shadows.
#ifdef GL_ES
precision highp float;
precision highp sampler2DShadow;
#endif

uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;  // towards the light
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_fogColor;
uniform vec4 u_fogParams;  // start, end, on (1) / off (0)
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Glossiness;
uniform sampler2D _MainTex;
#ifndef VERTEX_LIT
uniform mat4 u_shadowMatrix;
uniform float u_shadowStrength;
uniform float u_shadowTexel;
uniform sampler2DShadow u_shadowMap;
#endif

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
out vec3 v_worldPos;
#ifdef VERTEX_LIT
out vec3 v_light;
#else
out vec3 v_normal;
#endif

void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_worldPos = world.xyz;
  v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
  vec3 n = normalize(u_normalMatrix * a_normal);
#ifdef VERTEX_LIT
  v_light = u_ambient * (0.75 + 0.25 * n.y) + u_lightColor * max(dot(n, u_lightDir), 0.0);
#else
  v_normal = n;
#endif
  gl_Position = u_viewProj * world;
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec3 v_worldPos;
#ifdef VERTEX_LIT
in vec3 v_light;
#else
in vec3 v_normal;
#endif
layout(location = 0) out vec4 fragColor;

vec3 applyFog(vec3 colour) {
  if (u_fogParams.z <= 0.0) return colour;
  float d = distance(u_cameraPos, v_worldPos);
  float f = clamp((d - u_fogParams.x) / max(u_fogParams.y - u_fogParams.x, 0.001), 0.0, 1.0);
  return mix(colour, u_fogColor, f);
}

#ifndef VERTEX_LIT
// The shadow map's position is found here rather than passed on from each
// vertex: a software rasteriser keeps every varying of every triangle of a
// frame until it is drawn, and without shadows this costs nothing at all.
float shadowFactor(vec3 n) {
  if (u_shadowStrength <= 0.0) return 1.0;
  // Looking the shadow up a little way out along the normal keeps lit faces
  // free of self-shadowing speckle.
  vec4 s = u_shadowMatrix * vec4(v_worldPos + n * 0.05, 1.0);
  vec3 p = s.xyz / s.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Four filtered taps half a texel apart: a soft 3 x 3 texel edge.
  float t = 0.5 * u_shadowTexel;
  float lit = texture(u_shadowMap, p + vec3(-t, -t, 0.0)) + texture(u_shadowMap, p + vec3(t, -t, 0.0)) +
              texture(u_shadowMap, p + vec3(-t, t, 0.0)) + texture(u_shadowMap, p + vec3(t, t, 0.0));
  return 1.0 - u_shadowStrength * (1.0 - 0.25 * lit);
}
#endif

void main() {
  vec4 base = _Color * texture(_MainTex, v_uv);
#ifdef VERTEX_LIT
  vec3 colour = base.rgb * v_light;
#else
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  float facing = dot(n, u_lightDir);
  float shadow = facing > 0.0 ? shadowFactor(n) : 0.0;  // faces turned away get no direct light anyway
  float diffuse = max(facing, 0.0) * shadow;
  vec3 colour = base.rgb * (u_ambient * (0.75 + 0.25 * n.y) + u_lightColor * diffuse);
  if (_Glossiness > 0.0) {
    vec3 h = normalize(u_lightDir + normalize(u_cameraPos - v_worldPos));
    float specular = pow(max(dot(n, h), 0.0), mix(8.0, 128.0, _Glossiness)) * _Glossiness;
    colour += u_lightColor * specular * shadow;
  }
#endif
  colour += _EmissionColor.rgb;
  fragColor = vec4(applyFog(colour), base.a);
}
#endif
