// _Color times _MainTex, no lighting and no fog: mirrors showing a camera's
// render texture, signs, glowing parts.
#ifdef GL_ES
precision highp float;
#endif

uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform sampler2D _MainTex;

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
void main() {
  v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = u_viewProj * u_model * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = _Color * texture(_MainTex, v_uv); }
#endif
