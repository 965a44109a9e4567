// The velocity blur. Velocities are in source pixels, one frame's displacement: s = _MainTex, t = its texel size,
// D = the camera depth texture (stored depth, read from r), L(p) = 1 / (_ZBufferParams.x D(p) + _ZBufferParams.y),
// V = _VelocityTex, N = _NeighbourMaxTex, j = (_NoiseTex(frag / 64).r - 0.5) _NoiseAmount.
// Pass 0: q = _CurrentToPrevious (2 uv - 1, 2 D - 1, 1); v = (uv - (q.xy / q.w + 1) / 2) t.zw _VelocityGain, its
// length capped at _TileSizeA; out (v, 0, 1).
// Pass 1: (clamp(0.5 + s.rg _DebugGain / 64), 0, 1).
// Pass 2: the longest velocity of the _TileSizeA x _TileSizeA block of s that the output pixel covers.
// Pass 3: the longest of the 3 x 3 neighbouring texels of s.
// Pass 4: the reconstruction gather: h = N / 2; when 2 |h| <= max(_VelocityFloor, 0.5), s. Otherwise, with x the
// pixel (velocity V(x), half-speed r_x, depth L(x)), weight 1 / max(r_x, 0.5) on s(x) and ten samples
// y = x + h t_i t.xy, t_i = mix(-1, 1, (i + j + 1) / 11), distance d = |t_i| |h|, each weighted
// f(x, y) cone(d, r_y) + f(y, x) cone(d, r_x) + 2 cyl(d, r_y) cyl(d, r_x), f(a, b) = clamp(1 - (L(a) - L(b)) /
// _DepthSoftness), cone(d, r) = clamp(1 - d / r), cyl(d, r) = 1 - smoothstep(0.95 r, 1.05 r, d).
// Pass 5: v = V; when |v| <= _VelocityFloor, s; else the mean of s(uv + v ((k + j) / 8 - 0.5) t.xy), k = 0..8.
// Pass 6: v = ((_BlurVector.y, _BlurVector.x + _BlurVector.z) + _BlurVector.w (uv - 0.5)) _VelocityGain in pixels,
// then as pass 5.
// Pass 7: as pass 4, odd samples along the pixel's own half-velocity when its speed is above _VelocityFloor.
Shader "Hidden/VelocityBlur" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _NoiseTex ("Noise", 2D) = "grey" {}
}
SubShader {
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
uniform highp mat4 _CurrentToPrevious;
uniform highp float _VelocityGain;
uniform highp float _TileSizeA;
highp vec4 Velocity() {
 highp vec4 previous = _CurrentToPrevious * vec4(uv * 2.0 - 1.0, TEX(_CameraDepthTexture, uv).r * 2.0 - 1.0, 1.0);
 highp vec2 v = (uv - (previous.xy / previous.w * 0.5 + 0.5)) * _MainTex_TexelSize.zw * _VelocityGain;
 highp float speed = length(v);
 return vec4(speed > _TileSizeA ? v * (_TileSizeA / speed) : v, 0.0, 1.0);
}
void main() { gl_FragColor = Velocity(); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
uniform highp mat4 _CurrentToPrevious;
uniform highp float _VelocityGain;
uniform highp float _TileSizeA;
highp vec4 Velocity() {
 highp vec4 previous = _CurrentToPrevious * vec4(uv * 2.0 - 1.0, TEX(_CameraDepthTexture, uv).r * 2.0 - 1.0, 1.0);
 highp vec2 v = (uv - (previous.xy / previous.w * 0.5 + 0.5)) * _MainTex_TexelSize.zw * _VelocityGain;
 highp float speed = length(v);
 return vec4(speed > _TileSizeA ? v * (_TileSizeA / speed) : v, 0.0, 1.0);
}
void main() { _glesFragColor = Velocity(); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
uniform highp float _DebugGain;
highp vec4 Debug() { return vec4(clamp(0.5 + TEX(_MainTex, uv).rg * _DebugGain / 64.0, 0.0, 1.0), 0.0, 1.0); }
void main() { gl_FragColor = Debug(); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
uniform highp float _DebugGain;
highp vec4 Debug() { return vec4(clamp(0.5 + TEX(_MainTex, uv).rg * _DebugGain / 64.0, 0.0, 1.0), 0.0, 1.0); }
void main() { _glesFragColor = Debug(); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
uniform highp float _TileSizeA;
highp vec4 TileMax() {
 highp vec2 base = floor(gl_FragCoord.xy) * _TileSizeA;
 highp vec2 best = vec2(0.0);
 for (int j = 0; j < 10; ++j) {
  if (float(j) >= _TileSizeA)
   break;
  for (int i = 0; i < 10; ++i) {
   if (float(i) >= _TileSizeA)
    break;
   best = Longer(best, TEX(_MainTex, (base + vec2(float(i), float(j)) + 0.5) * _MainTex_TexelSize.xy).rg);
  }
 }
 return vec4(best, 0.0, 1.0);
}
void main() { gl_FragColor = TileMax(); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
uniform highp float _TileSizeA;
highp vec4 TileMax() {
 highp vec2 base = floor(gl_FragCoord.xy) * _TileSizeA;
 highp vec2 best = vec2(0.0);
 for (int j = 0; j < 10; ++j) {
  if (float(j) >= _TileSizeA)
   break;
  for (int i = 0; i < 10; ++i) {
   if (float(i) >= _TileSizeA)
    break;
   best = Longer(best, TEX(_MainTex, (base + vec2(float(i), float(j)) + 0.5) * _MainTex_TexelSize.xy).rg);
  }
 }
 return vec4(best, 0.0, 1.0);
}
void main() { _glesFragColor = TileMax(); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
highp vec4 NeighbourMax() {
 highp vec2 best = vec2(0.0);
 for (int j = -1; j <= 1; ++j)
  for (int i = -1; i <= 1; ++i)
   best = Longer(best, TEX(_MainTex, uv + vec2(float(i), float(j)) * _MainTex_TexelSize.xy).rg);
 return vec4(best, 0.0, 1.0);
}
void main() { gl_FragColor = NeighbourMax(); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
highp vec4 NeighbourMax() {
 highp vec2 best = vec2(0.0);
 for (int j = -1; j <= 1; ++j)
  for (int i = -1; i <= 1; ++i)
   best = Longer(best, TEX(_MainTex, uv + vec2(float(i), float(j)) * _MainTex_TexelSize.xy).rg);
 return vec4(best, 0.0, 1.0);
}
void main() { _glesFragColor = NeighbourMax(); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
highp vec4 Gather() {
 highp vec2 hn = TEX(_NeighbourMaxTex, uv).rg * 0.5;
 highp vec4 cx = TEX(_MainTex, uv);
 if (length(hn) * 2.0 <= max(_VelocityFloor, 0.5))
  return cx;
 highp vec2 hx = TEX(_VelocityTex, uv).rg * 0.5;
 highp float sx = length(hx);
 highp float zx = Depth01(uv);
 highp float j = Jitter();
 highp float weight = 1.0 / max(sx, 0.5);
 highp vec4 sum = cx * weight;
 for (int i = 0; i < 10; ++i) {
  highp vec2 along = hn;
  highp float t = mix(-1.0, 1.0, (float(i) + j + 1.0) / 11.0);
  highp vec2 y = uv + along * t * _MainTex_TexelSize.xy;
  highp float dist = abs(t) * length(along);
  highp float sy = length(TEX(_VelocityTex, y).rg * 0.5);
  highp float zy = Depth01(y);
  highp float a = Nearer(zx, zy) * Cone(dist, sy) + Nearer(zy, zx) * Cone(dist, sx) +
   Cylinder(dist, sy) * Cylinder(dist, sx) * 2.0;
  weight += a;
  sum += a * TEX(_MainTex, y);
 }
 return sum / weight;
}
void main() { gl_FragColor = Gather(); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
highp vec4 Gather() {
 highp vec2 hn = TEX(_NeighbourMaxTex, uv).rg * 0.5;
 highp vec4 cx = TEX(_MainTex, uv);
 if (length(hn) * 2.0 <= max(_VelocityFloor, 0.5))
  return cx;
 highp vec2 hx = TEX(_VelocityTex, uv).rg * 0.5;
 highp float sx = length(hx);
 highp float zx = Depth01(uv);
 highp float j = Jitter();
 highp float weight = 1.0 / max(sx, 0.5);
 highp vec4 sum = cx * weight;
 for (int i = 0; i < 10; ++i) {
  highp vec2 along = hn;
  highp float t = mix(-1.0, 1.0, (float(i) + j + 1.0) / 11.0);
  highp vec2 y = uv + along * t * _MainTex_TexelSize.xy;
  highp float dist = abs(t) * length(along);
  highp float sy = length(TEX(_VelocityTex, y).rg * 0.5);
  highp float zy = Depth01(y);
  highp float a = Nearer(zx, zy) * Cone(dist, sy) + Nearer(zy, zx) * Cone(dist, sx) +
   Cylinder(dist, sy) * Cylinder(dist, sx) * 2.0;
  weight += a;
  sum += a * TEX(_MainTex, y);
 }
 return sum / weight;
}
void main() { _glesFragColor = Gather(); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
highp vec4 Direct() {
 highp vec2 v = TEX(_VelocityTex, uv).rg;
 if (length(v) <= _VelocityFloor)
  return TEX(_MainTex, uv);
 highp float j = Jitter();
 highp vec4 sum = vec4(0.0);
 for (int k = 0; k < 9; ++k)
  sum += TEX(_MainTex, uv + v * ((float(k) + j) / 8.0 - 0.5) * _MainTex_TexelSize.xy);
 return sum / 9.0;
}
void main() { gl_FragColor = Direct(); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
highp vec4 Direct() {
 highp vec2 v = TEX(_VelocityTex, uv).rg;
 if (length(v) <= _VelocityFloor)
  return TEX(_MainTex, uv);
 highp float j = Jitter();
 highp vec4 sum = vec4(0.0);
 for (int k = 0; k < 9; ++k)
  sum += TEX(_MainTex, uv + v * ((float(k) + j) / 8.0 - 0.5) * _MainTex_TexelSize.xy);
 return sum / 9.0;
}
void main() { _glesFragColor = Direct(); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
uniform highp vec4 _BlurVector;
uniform highp float _VelocityGain;
highp vec4 CameraMotion() {
 highp vec2 v = (vec2(_BlurVector.y, _BlurVector.x + _BlurVector.z) + _BlurVector.w * (uv - 0.5)) * _VelocityGain;
 if (length(v) <= _VelocityFloor)
  return TEX(_MainTex, uv);
 highp float j = Jitter();
 highp vec4 sum = vec4(0.0);
 for (int k = 0; k < 9; ++k)
  sum += TEX(_MainTex, uv + v * ((float(k) + j) / 8.0 - 0.5) * _MainTex_TexelSize.xy);
 return sum / 9.0;
}
void main() { gl_FragColor = CameraMotion(); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
uniform highp vec4 _BlurVector;
uniform highp float _VelocityGain;
highp vec4 CameraMotion() {
 highp vec2 v = (vec2(_BlurVector.y, _BlurVector.x + _BlurVector.z) + _BlurVector.w * (uv - 0.5)) * _VelocityGain;
 if (length(v) <= _VelocityFloor)
  return TEX(_MainTex, uv);
 highp float j = Jitter();
 highp vec4 sum = vec4(0.0);
 for (int k = 0; k < 9; ++k)
  sum += TEX(_MainTex, uv + v * ((float(k) + j) / 8.0 - 0.5) * _MainTex_TexelSize.xy);
 return sum / 9.0;
}
void main() { _glesFragColor = CameraMotion(); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
highp vec4 Gather() {
 highp vec2 hn = TEX(_NeighbourMaxTex, uv).rg * 0.5;
 highp vec4 cx = TEX(_MainTex, uv);
 if (length(hn) * 2.0 <= max(_VelocityFloor, 0.5))
  return cx;
 highp vec2 hx = TEX(_VelocityTex, uv).rg * 0.5;
 highp float sx = length(hx);
 highp float zx = Depth01(uv);
 highp float j = Jitter();
 highp float weight = 1.0 / max(sx, 0.5);
 highp vec4 sum = cx * weight;
 for (int i = 0; i < 10; ++i) {
  highp vec2 along = (i - (i / 2) * 2 == 1 && sx > _VelocityFloor) ? hx : hn;
  highp float t = mix(-1.0, 1.0, (float(i) + j + 1.0) / 11.0);
  highp vec2 y = uv + along * t * _MainTex_TexelSize.xy;
  highp float dist = abs(t) * length(along);
  highp float sy = length(TEX(_VelocityTex, y).rg * 0.5);
  highp float zy = Depth01(y);
  highp float a = Nearer(zx, zy) * Cone(dist, sy) + Nearer(zy, zx) * Cone(dist, sx) +
   Cylinder(dist, sy) * Cylinder(dist, sx) * 2.0;
  weight += a;
  sum += a * TEX(_MainTex, y);
 }
 return sum / weight;
}
void main() { gl_FragColor = Gather(); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp sampler2D _VelocityTex;
uniform highp sampler2D _NeighbourMaxTex;
uniform lowp sampler2D _NoiseTex;
uniform highp float _VelocityFloor;
uniform highp float _NoiseAmount;
uniform highp float _DepthSoftness;
highp float Depth01(highp vec2 p) { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, p).r + _ZBufferParams.y); }
highp float Jitter() { return (TEX(_NoiseTex, gl_FragCoord.xy / 64.0).r - 0.5) * _NoiseAmount; }
highp float Cone(highp float dist, highp float speed) { return clamp(1.0 - dist / max(speed, 0.0001), 0.0, 1.0); }
highp float Cylinder(highp float dist, highp float speed) { return 1.0 - smoothstep(0.95 * speed, 1.05 * speed, dist); }
highp float Nearer(highp float a, highp float b) { return clamp(1.0 - (a - b) / _DepthSoftness, 0.0, 1.0); }
highp vec2 Longer(highp vec2 a, highp vec2 b) { return dot(b, b) > dot(a, a) ? b : a; }
highp vec4 Gather() {
 highp vec2 hn = TEX(_NeighbourMaxTex, uv).rg * 0.5;
 highp vec4 cx = TEX(_MainTex, uv);
 if (length(hn) * 2.0 <= max(_VelocityFloor, 0.5))
  return cx;
 highp vec2 hx = TEX(_VelocityTex, uv).rg * 0.5;
 highp float sx = length(hx);
 highp float zx = Depth01(uv);
 highp float j = Jitter();
 highp float weight = 1.0 / max(sx, 0.5);
 highp vec4 sum = cx * weight;
 for (int i = 0; i < 10; ++i) {
  highp vec2 along = (i - (i / 2) * 2 == 1 && sx > _VelocityFloor) ? hx : hn;
  highp float t = mix(-1.0, 1.0, (float(i) + j + 1.0) / 11.0);
  highp vec2 y = uv + along * t * _MainTex_TexelSize.xy;
  highp float dist = abs(t) * length(along);
  highp float sy = length(TEX(_VelocityTex, y).rg * 0.5);
  highp float zy = Depth01(y);
  highp float a = Nearer(zx, zy) * Cone(dist, sy) + Nearer(zy, zx) * Cone(dist, sx) +
   Cylinder(dist, sy) * Cylinder(dist, sx) * 2.0;
  weight += a;
  sum += a * TEX(_MainTex, y);
 }
 return sum / weight;
}
void main() { _glesFragColor = Gather(); }
#endif
" }
  }
 }
}
Fallback Off
}
