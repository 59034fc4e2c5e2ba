// Full-screen hexagon overlay for a camera's image. The image comes in as
// _MainTex; a grid of hexagons of size _Value is tinted with _HexaColor and
// outlined with _BorderColor (_BorderSize wide), a ripple runs across the
// cells with _TimeX, and a clear spot of radius _Radius (soft edge _SpotSize)
// around (_PositionX, _PositionY) shows the image untouched. _AlphaHexa
// fades the whole overlay; _ScreenResolution is the image size in pixels.
#ifdef GL_ES
precision highp float;
#endif

uniform sampler2D _MainTex;
uniform float _TimeX;
uniform float _Value;
uniform float _PositionX;
uniform float _PositionY;
uniform float _Radius;
uniform float _BorderSize;
uniform vec4 _BorderColor;
uniform vec4 _HexaColor;
uniform float _AlphaHexa;
uniform float _SpotSize;
uniform vec4 _ScreenResolution;

#ifdef VERTEX
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

const vec2 kCell = vec2(1.0, 1.7320508);

// Distance from the cell centre to its outline: 0.5 on the edge.
float hexDistance(vec2 p) {
  p = abs(p);
  return max(dot(p, normalize(kCell)), p.x);
}

// xy: position within the nearest hexagon; zw: that hexagon's centre.
vec4 hexCoordinates(vec2 uv) {
  vec2 half_ = kCell * 0.5;
  vec2 a = mod(uv, kCell) - half_;
  vec2 b = mod(uv - half_, kCell) - half_;
  vec2 local = dot(a, a) < dot(b, b) ? a : b;
  return vec4(local, uv - local);
}

void main() {
  vec4 image = texture(_MainTex, v_uv);
  vec2 resolution = max(_ScreenResolution.xy, vec2(1.0));
  float cellPixels = max(_Value, 0.1) * 16.0;
  vec4 hex = hexCoordinates(v_uv * resolution / cellPixels);
  float toEdge = 0.5 - hexDistance(hex.xy);
  float border = 1.0 - smoothstep(0.0, 0.02 * max(_BorderSize, 0.0) + 0.01, toEdge);
  float ripple = 0.5 + 0.5 * sin(_TimeX * 3.0 - length(hex.zw) * 0.35);
  vec3 overlay = mix(image.rgb, _HexaColor.rgb, 0.35 * ripple * _HexaColor.a);
  overlay = mix(overlay, _BorderColor.rgb, border * _BorderColor.a);
  vec2 aspect = vec2(resolution.x / resolution.y, 1.0);
  float d = length((v_uv - vec2(_PositionX, _PositionY)) * aspect);
  float outside = smoothstep(_Radius, _Radius + 0.05 * max(_SpotSize, 0.0) + 0.001, d);
  fragColor = vec4(mix(image.rgb, overlay, clamp(_AlphaHexa, 0.0, 1.0) * outside), 1.0);
}
#endif
