// The velocity blur's high-end passes, in the units of Hidden/VelocityBlur: pass 0 the longest velocity of each
// _TileSizeB x _TileSizeB block (up to 64), pass 1 the 3 x 3 neighbour maximum, pass 2 that shader's pass 4 gather
// with twenty samples, t_i = mix(-1, 1, (i + j + 1) / 21).
Shader "Hidden/VelocityBlurHighEnd" {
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
uniform highp float _TileSizeB;
highp vec4 TileMax() {
 highp vec2 base = floor(gl_FragCoord.xy) * _TileSizeB;
 highp vec2 best = vec2(0.0);
 for (int j = 0; j < 64; ++j) {
  if (float(j) >= _TileSizeB)
   break;
  for (int i = 0; i < 64; ++i) {
   if (float(i) >= _TileSizeB)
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
uniform highp float _TileSizeB;
highp vec4 TileMax() {
 highp vec2 base = floor(gl_FragCoord.xy) * _TileSizeB;
 highp vec2 best = vec2(0.0);
 for (int j = 0; j < 64; ++j) {
  if (float(j) >= _TileSizeB)
   break;
  for (int i = 0; i < 64; ++i) {
   if (float(i) >= _TileSizeB)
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
 for (int i = 0; i < 20; ++i) {
  highp vec2 along = hn;
  highp float t = mix(-1.0, 1.0, (float(i) + j + 1.0) / 21.0);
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
 for (int i = 0; i < 20; ++i) {
  highp vec2 along = hn;
  highp float t = mix(-1.0, 1.0, (float(i) + j + 1.0) / 21.0);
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
