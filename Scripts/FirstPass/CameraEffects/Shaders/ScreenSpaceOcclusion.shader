// The screen-space occlusion. e = _CameraDepthNormalsTexture (normal stereographic in xy with scale 1.7777,
// depth / far in zw as z + w / 255), F = _FarCorner (x, y: the far plane's half extents, z: far), P = _Params
// (radius, near limit, 1 / falloff, strength); V(p, z) = ((2p - 1) F.xy z, -z F.z) the view position.
// Passes 0, 1, 2 take N = 4, 8, 12 samples: with c = V(uv, z(uv)), n the normal and
// t = 2 pi _NoiseTex(uv _NoiseScale.xy).r, sample k lies at p_k = uv + (cos a_k, sin a_k) r (k + 1) / N,
// a_k = 2 pi (k + 0.5) / N + t, r = P.x / (2 z F.xy); v = V(p_k, z(p_k)) - c adds
// max(0, n.v / |v| - P.y) clamp(1 - |v| P.z / (2 P.x), 0, 1); out = clamp(1 - P.w sum / N, 0, 1) grey, alpha 1.
// Pass 3: (O(uv - b) + 2 O(uv) + O(uv + b)) / 4 of O = _OcclusionTex, b = _BlurOffset.xy.
// Pass 4: (s.rgb O(uv).r, s.a), s = _MainTex.
Shader "Hidden/ScreenSpaceOcclusion" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _NoiseTex ("Noise", 2D) = "black" {}
 _OcclusionTex ("Occlusion", 2D) = "white" {}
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _NoiseTex;
uniform highp sampler2D _OcclusionTex;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _BlurOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec3 ViewPosition(highp vec2 p, highp float depth01) {
 return vec3((2.0 * p - 1.0) * _FarCorner.xy * depth01, -depth01 * _FarCorner.z);
}
highp float Depth01(highp vec4 e) { return dot(e.zw, vec2(1.0, 1.0 / 255.0)); }
highp vec3 ViewNormal(highp vec4 e) {
 highp vec3 nn = vec3(e.xy * 3.5554 - 1.7777, 1.0);
 highp float g = 2.0 / dot(nn, nn);
 return vec3(g * nn.xy, g - 1.0);
}
highp vec4 Occlusion(int count) {
 highp vec4 e = TEX(_CameraDepthNormalsTexture, uv);
 highp float depth = Depth01(e);
 highp vec3 n = ViewNormal(e);
 highp vec3 centre = ViewPosition(uv, depth);
 highp float first = 3.14159265 / float(count) + 6.2831853 * TEX(_NoiseTex, uv * _NoiseScale.xy).r;
 highp vec2 reach = _Params.x / (2.0 * max(depth, 1e-6) * _FarCorner.xy);
 highp vec2 way = vec2(cos(first), sin(first));
 highp vec2 turn = vec2(cos(6.2831853 / float(count)), sin(6.2831853 / float(count)));
 highp float sum = 0.0;
 for (int k = 0; k < 16; ++k) {
  if (k >= count) break;
  highp vec2 p = uv + way * reach * (float(k) + 1.0) / float(count);
  way = vec2(way.x * turn.x - way.y * turn.y, way.x * turn.y + way.y * turn.x);
  highp vec3 v = ViewPosition(p, Depth01(TEX(_CameraDepthNormalsTexture, p))) - centre;
  highp float span = length(v);
  if (span > 0.0)
   sum += max(0.0, dot(n, v) / span - _Params.y) * clamp(1.0 - span * _Params.z / (2.0 * _Params.x), 0.0, 1.0);
 }
 highp float ao = clamp(1.0 - _Params.w * sum / float(count), 0.0, 1.0);
 return vec4(ao, ao, ao, 1.0);
}
void main() { gl_FragColor = Occlusion(4); }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _NoiseTex;
uniform highp sampler2D _OcclusionTex;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _BlurOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec3 ViewPosition(highp vec2 p, highp float depth01) {
 return vec3((2.0 * p - 1.0) * _FarCorner.xy * depth01, -depth01 * _FarCorner.z);
}
highp float Depth01(highp vec4 e) { return dot(e.zw, vec2(1.0, 1.0 / 255.0)); }
highp vec3 ViewNormal(highp vec4 e) {
 highp vec3 nn = vec3(e.xy * 3.5554 - 1.7777, 1.0);
 highp float g = 2.0 / dot(nn, nn);
 return vec3(g * nn.xy, g - 1.0);
}
highp vec4 Occlusion(int count) {
 highp vec4 e = TEX(_CameraDepthNormalsTexture, uv);
 highp float depth = Depth01(e);
 highp vec3 n = ViewNormal(e);
 highp vec3 centre = ViewPosition(uv, depth);
 highp float first = 3.14159265 / float(count) + 6.2831853 * TEX(_NoiseTex, uv * _NoiseScale.xy).r;
 highp vec2 reach = _Params.x / (2.0 * max(depth, 1e-6) * _FarCorner.xy);
 highp vec2 way = vec2(cos(first), sin(first));
 highp vec2 turn = vec2(cos(6.2831853 / float(count)), sin(6.2831853 / float(count)));
 highp float sum = 0.0;
 for (int k = 0; k < 16; ++k) {
  if (k >= count) break;
  highp vec2 p = uv + way * reach * (float(k) + 1.0) / float(count);
  way = vec2(way.x * turn.x - way.y * turn.y, way.x * turn.y + way.y * turn.x);
  highp vec3 v = ViewPosition(p, Depth01(TEX(_CameraDepthNormalsTexture, p))) - centre;
  highp float span = length(v);
  if (span > 0.0)
   sum += max(0.0, dot(n, v) / span - _Params.y) * clamp(1.0 - span * _Params.z / (2.0 * _Params.x), 0.0, 1.0);
 }
 highp float ao = clamp(1.0 - _Params.w * sum / float(count), 0.0, 1.0);
 return vec4(ao, ao, ao, 1.0);
}
void main() { _glesFragColor = Occlusion(4); }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _NoiseTex;
uniform highp sampler2D _OcclusionTex;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _BlurOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec3 ViewPosition(highp vec2 p, highp float depth01) {
 return vec3((2.0 * p - 1.0) * _FarCorner.xy * depth01, -depth01 * _FarCorner.z);
}
highp float Depth01(highp vec4 e) { return dot(e.zw, vec2(1.0, 1.0 / 255.0)); }
highp vec3 ViewNormal(highp vec4 e) {
 highp vec3 nn = vec3(e.xy * 3.5554 - 1.7777, 1.0);
 highp float g = 2.0 / dot(nn, nn);
 return vec3(g * nn.xy, g - 1.0);
}
highp vec4 Occlusion(int count) {
 highp vec4 e = TEX(_CameraDepthNormalsTexture, uv);
 highp float depth = Depth01(e);
 highp vec3 n = ViewNormal(e);
 highp vec3 centre = ViewPosition(uv, depth);
 highp float first = 3.14159265 / float(count) + 6.2831853 * TEX(_NoiseTex, uv * _NoiseScale.xy).r;
 highp vec2 reach = _Params.x / (2.0 * max(depth, 1e-6) * _FarCorner.xy);
 highp vec2 way = vec2(cos(first), sin(first));
 highp vec2 turn = vec2(cos(6.2831853 / float(count)), sin(6.2831853 / float(count)));
 highp float sum = 0.0;
 for (int k = 0; k < 16; ++k) {
  if (k >= count) break;
  highp vec2 p = uv + way * reach * (float(k) + 1.0) / float(count);
  way = vec2(way.x * turn.x - way.y * turn.y, way.x * turn.y + way.y * turn.x);
  highp vec3 v = ViewPosition(p, Depth01(TEX(_CameraDepthNormalsTexture, p))) - centre;
  highp float span = length(v);
  if (span > 0.0)
   sum += max(0.0, dot(n, v) / span - _Params.y) * clamp(1.0 - span * _Params.z / (2.0 * _Params.x), 0.0, 1.0);
 }
 highp float ao = clamp(1.0 - _Params.w * sum / float(count), 0.0, 1.0);
 return vec4(ao, ao, ao, 1.0);
}
void main() { gl_FragColor = Occlusion(8); }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _NoiseTex;
uniform highp sampler2D _OcclusionTex;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _BlurOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec3 ViewPosition(highp vec2 p, highp float depth01) {
 return vec3((2.0 * p - 1.0) * _FarCorner.xy * depth01, -depth01 * _FarCorner.z);
}
highp float Depth01(highp vec4 e) { return dot(e.zw, vec2(1.0, 1.0 / 255.0)); }
highp vec3 ViewNormal(highp vec4 e) {
 highp vec3 nn = vec3(e.xy * 3.5554 - 1.7777, 1.0);
 highp float g = 2.0 / dot(nn, nn);
 return vec3(g * nn.xy, g - 1.0);
}
highp vec4 Occlusion(int count) {
 highp vec4 e = TEX(_CameraDepthNormalsTexture, uv);
 highp float depth = Depth01(e);
 highp vec3 n = ViewNormal(e);
 highp vec3 centre = ViewPosition(uv, depth);
 highp float first = 3.14159265 / float(count) + 6.2831853 * TEX(_NoiseTex, uv * _NoiseScale.xy).r;
 highp vec2 reach = _Params.x / (2.0 * max(depth, 1e-6) * _FarCorner.xy);
 highp vec2 way = vec2(cos(first), sin(first));
 highp vec2 turn = vec2(cos(6.2831853 / float(count)), sin(6.2831853 / float(count)));
 highp float sum = 0.0;
 for (int k = 0; k < 16; ++k) {
  if (k >= count) break;
  highp vec2 p = uv + way * reach * (float(k) + 1.0) / float(count);
  way = vec2(way.x * turn.x - way.y * turn.y, way.x * turn.y + way.y * turn.x);
  highp vec3 v = ViewPosition(p, Depth01(TEX(_CameraDepthNormalsTexture, p))) - centre;
  highp float span = length(v);
  if (span > 0.0)
   sum += max(0.0, dot(n, v) / span - _Params.y) * clamp(1.0 - span * _Params.z / (2.0 * _Params.x), 0.0, 1.0);
 }
 highp float ao = clamp(1.0 - _Params.w * sum / float(count), 0.0, 1.0);
 return vec4(ao, ao, ao, 1.0);
}
void main() { _glesFragColor = Occlusion(8); }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _NoiseTex;
uniform highp sampler2D _OcclusionTex;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _BlurOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec3 ViewPosition(highp vec2 p, highp float depth01) {
 return vec3((2.0 * p - 1.0) * _FarCorner.xy * depth01, -depth01 * _FarCorner.z);
}
highp float Depth01(highp vec4 e) { return dot(e.zw, vec2(1.0, 1.0 / 255.0)); }
highp vec3 ViewNormal(highp vec4 e) {
 highp vec3 nn = vec3(e.xy * 3.5554 - 1.7777, 1.0);
 highp float g = 2.0 / dot(nn, nn);
 return vec3(g * nn.xy, g - 1.0);
}
highp vec4 Occlusion(int count) {
 highp vec4 e = TEX(_CameraDepthNormalsTexture, uv);
 highp float depth = Depth01(e);
 highp vec3 n = ViewNormal(e);
 highp vec3 centre = ViewPosition(uv, depth);
 highp float first = 3.14159265 / float(count) + 6.2831853 * TEX(_NoiseTex, uv * _NoiseScale.xy).r;
 highp vec2 reach = _Params.x / (2.0 * max(depth, 1e-6) * _FarCorner.xy);
 highp vec2 way = vec2(cos(first), sin(first));
 highp vec2 turn = vec2(cos(6.2831853 / float(count)), sin(6.2831853 / float(count)));
 highp float sum = 0.0;
 for (int k = 0; k < 16; ++k) {
  if (k >= count) break;
  highp vec2 p = uv + way * reach * (float(k) + 1.0) / float(count);
  way = vec2(way.x * turn.x - way.y * turn.y, way.x * turn.y + way.y * turn.x);
  highp vec3 v = ViewPosition(p, Depth01(TEX(_CameraDepthNormalsTexture, p))) - centre;
  highp float span = length(v);
  if (span > 0.0)
   sum += max(0.0, dot(n, v) / span - _Params.y) * clamp(1.0 - span * _Params.z / (2.0 * _Params.x), 0.0, 1.0);
 }
 highp float ao = clamp(1.0 - _Params.w * sum / float(count), 0.0, 1.0);
 return vec4(ao, ao, ao, 1.0);
}
void main() { gl_FragColor = Occlusion(12); }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp sampler2D _NoiseTex;
uniform highp sampler2D _OcclusionTex;
uniform highp vec4 _FarCorner;
uniform highp vec4 _NoiseScale;
uniform highp vec4 _Params;
uniform highp vec4 _BlurOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec3 ViewPosition(highp vec2 p, highp float depth01) {
 return vec3((2.0 * p - 1.0) * _FarCorner.xy * depth01, -depth01 * _FarCorner.z);
}
highp float Depth01(highp vec4 e) { return dot(e.zw, vec2(1.0, 1.0 / 255.0)); }
highp vec3 ViewNormal(highp vec4 e) {
 highp vec3 nn = vec3(e.xy * 3.5554 - 1.7777, 1.0);
 highp float g = 2.0 / dot(nn, nn);
 return vec3(g * nn.xy, g - 1.0);
}
highp vec4 Occlusion(int count) {
 highp vec4 e = TEX(_CameraDepthNormalsTexture, uv);
 highp float depth = Depth01(e);
 highp vec3 n = ViewNormal(e);
 highp vec3 centre = ViewPosition(uv, depth);
 highp float first = 3.14159265 / float(count) + 6.2831853 * TEX(_NoiseTex, uv * _NoiseScale.xy).r;
 highp vec2 reach = _Params.x / (2.0 * max(depth, 1e-6) * _FarCorner.xy);
 highp vec2 way = vec2(cos(first), sin(first));
 highp vec2 turn = vec2(cos(6.2831853 / float(count)), sin(6.2831853 / float(count)));
 highp float sum = 0.0;
 for (int k = 0; k < 16; ++k) {
  if (k >= count) break;
  highp vec2 p = uv + way * reach * (float(k) + 1.0) / float(count);
  way = vec2(way.x * turn.x - way.y * turn.y, way.x * turn.y + way.y * turn.x);
  highp vec3 v = ViewPosition(p, Depth01(TEX(_CameraDepthNormalsTexture, p))) - centre;
  highp float span = length(v);
  if (span > 0.0)
   sum += max(0.0, dot(n, v) / span - _Params.y) * clamp(1.0 - span * _Params.z / (2.0 * _Params.x), 0.0, 1.0);
 }
 highp float ao = clamp(1.0 - _Params.w * sum / float(count), 0.0, 1.0);
 return vec4(ao, ao, ao, 1.0);
}
void main() { _glesFragColor = Occlusion(12); }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _OcclusionTex;
uniform highp vec4 _BlurOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
void main() { gl_FragColor = (TEX(_OcclusionTex, uv - _BlurOffset.xy) + 2.0 * TEX(_OcclusionTex, uv) + TEX(_OcclusionTex, uv + _BlurOffset.xy)) * 0.25; }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _OcclusionTex;
uniform highp vec4 _BlurOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
void main() { _glesFragColor = (TEX(_OcclusionTex, uv - _BlurOffset.xy) + 2.0 * TEX(_OcclusionTex, uv) + TEX(_OcclusionTex, uv + _BlurOffset.xy)) * 0.25; }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _OcclusionTex;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb * TEX(_OcclusionTex, uv).r, TEX(_MainTex, uv).a); }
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _OcclusionTex;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb * TEX(_OcclusionTex, uv).r, TEX(_MainTex, uv).a); }
#endif
" }
  }
 }
}
Fallback Off
}
