// The occlusion shading: s = _MainTex, D = the camera depth texture (its stored depth, read from r),
// L(p) = 1 / (_ZBufferParams.z D(p) + _ZBufferParams.w) the eye depth, c = _ViewRay, t = _MainTex_TexelSize.
// Pass 0: the view position at p is X(p) = ((p / t.xy) c.xy + c.zw) L(p), L(p)); the samples lie n texels
// away along each axis, n = max(1, floor(_Radius / (2 L _InverseProjection[i][i] t[i]) + 0.5)); a sample
// m beside the centre q gives e = (L(q) - L(m)) / |X(m) - X(q)|, 0 when |X(m) - X(q)|^2 > 4 _Radius2;
// per axis a = max(0, e+ + e-) (a flat or sloped surface gives 0, a hollow more); o = clamp(_Intensity
// (a_x + a_y) / 2, 0, 1); out pow(1 - o, _OcclusionParam) grey, alpha 1.
// Pass 1: (s(p - d) + 2 s(p) + s(p + d)) / 4, d = _BlurDirection.xy t.xy. Pass 2: s.rgb _OcclusionTex(p).r, s.a.
// Pass 3: s (unused). Pass 4: s, sampled by the texture's filter (the occlusion image brought up to size).
Shader "Hidden/OcclusionShading" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _PatternTex ("Pattern", 2D) = "white" {}
 _OcclusionTex ("Occlusion", 2D) = "white" {}
 _Radius ("Radius", Float) = 0.2
 _Radius2 ("Radius squared", Float) = 0.04
 _Intensity ("Intensity", Float) = 0.5
 _OcclusionParam ("Parameter", Float) = 1.25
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
varying highp vec2 uv;
highp float EyeDepth(highp vec2 p) { return 1.0 / (_ZBufferParams.z * TEX(_CameraDepthTexture, p).r + _ZBufferParams.w); }
highp vec3 ViewPosition(highp vec2 p, highp float depth) { return vec3(((p / _MainTex_TexelSize.xy) * _ViewRay.xy + _ViewRay.zw) * depth, depth); }
highp float Elevation(highp vec3 centre, highp float depth, highp vec2 p) {
 highp float sampled = EyeDepth(p);
 highp vec3 v = ViewPosition(p, sampled) - centre;
 highp float span = dot(v, v);
 return span > 4.0 * _Radius2 || span <= 0.0 ? 0.0 : (depth - sampled) * inversesqrt(span);
}
highp vec4 Occlusion() {
 highp float depth = EyeDepth(uv);
 highp vec3 centre = ViewPosition(uv, depth);
 highp vec2 n = max(vec2(1.0), floor(vec2(_Radius / (2.0 * depth * _InverseProjection[0][0] * _MainTex_TexelSize.x),
  _Radius / (2.0 * depth * _InverseProjection[1][1] * _MainTex_TexelSize.y)) + 0.5));
 highp vec2 dx = vec2(n.x * _MainTex_TexelSize.x, 0.0);
 highp vec2 dy = vec2(0.0, n.y * _MainTex_TexelSize.y);
 highp float ax = max(0.0, Elevation(centre, depth, uv + dx) + Elevation(centre, depth, uv - dx));
 highp float ay = max(0.0, Elevation(centre, depth, uv + dy) + Elevation(centre, depth, uv - dy));
 highp float o = clamp(_Intensity * (ax + ay) * 0.5, 0.0, 1.0);
 return vec4(vec3(pow(1.0 - o, _OcclusionParam)), 1.0);
}
void main() { gl_FragColor = Occlusion(); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
highp float EyeDepth(highp vec2 p) { return 1.0 / (_ZBufferParams.z * TEX(_CameraDepthTexture, p).r + _ZBufferParams.w); }
highp vec3 ViewPosition(highp vec2 p, highp float depth) { return vec3(((p / _MainTex_TexelSize.xy) * _ViewRay.xy + _ViewRay.zw) * depth, depth); }
highp float Elevation(highp vec3 centre, highp float depth, highp vec2 p) {
 highp float sampled = EyeDepth(p);
 highp vec3 v = ViewPosition(p, sampled) - centre;
 highp float span = dot(v, v);
 return span > 4.0 * _Radius2 || span <= 0.0 ? 0.0 : (depth - sampled) * inversesqrt(span);
}
highp vec4 Occlusion() {
 highp float depth = EyeDepth(uv);
 highp vec3 centre = ViewPosition(uv, depth);
 highp vec2 n = max(vec2(1.0), floor(vec2(_Radius / (2.0 * depth * _InverseProjection[0][0] * _MainTex_TexelSize.x),
  _Radius / (2.0 * depth * _InverseProjection[1][1] * _MainTex_TexelSize.y)) + 0.5));
 highp vec2 dx = vec2(n.x * _MainTex_TexelSize.x, 0.0);
 highp vec2 dy = vec2(0.0, n.y * _MainTex_TexelSize.y);
 highp float ax = max(0.0, Elevation(centre, depth, uv + dx) + Elevation(centre, depth, uv - dx));
 highp float ay = max(0.0, Elevation(centre, depth, uv + dy) + Elevation(centre, depth, uv - dy));
 highp float o = clamp(_Intensity * (ax + ay) * 0.5, 0.0, 1.0);
 return vec4(vec3(pow(1.0 - o, _OcclusionParam)), 1.0);
}
void main() { _glesFragColor = Occlusion(); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
varying highp vec2 uv;
void main() { gl_FragColor = (TEX(_MainTex, uv - _BlurDirection.xy * _MainTex_TexelSize.xy) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv + _BlurDirection.xy * _MainTex_TexelSize.xy)) * 0.25; }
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = (TEX(_MainTex, uv - _BlurDirection.xy * _MainTex_TexelSize.xy) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv + _BlurDirection.xy * _MainTex_TexelSize.xy)) * 0.25; }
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
varying highp vec2 uv;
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb * TEX(_OcclusionTex, uv).r, TEX(_MainTex, uv).a); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
varying highp vec2 uv;
void main() { gl_FragColor = TEX(_MainTex, uv); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = TEX(_MainTex, uv); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
varying highp vec2 uv;
void main() { gl_FragColor = TEX(_MainTex, uv); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform sampler2D _OcclusionTex;
uniform sampler2D _PatternTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _ViewRay;
uniform highp mat4 _InverseProjection;
uniform highp float _Radius;
uniform highp float _Radius2;
uniform highp float _Intensity;
uniform highp float _OcclusionParam;
uniform highp vec4 _BlurDirection;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = TEX(_MainTex, uv); }
#endif
" }
  }
 }
}
Fallback Off
}
