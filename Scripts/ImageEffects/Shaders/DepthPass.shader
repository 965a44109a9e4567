// The depth pass effect: s = _MainTex, d = the camera depth texture (0 near .. 1 far), R = _Range, K = _Strength,
// c = clamp(d R, 0, 1), W = _WorkTex with (1/w, 1/h, w, h) in _WorkTex_TexelSize; alpha 1 everywhere.
// Pass 0: (d, d, d). Pass 1: (1 - d) grey. Pass 2: s (1 - K c). Pass 3: s + K c.
// Pass 4: (c, c, c). Pass 5: (s.r, s.g, K c). Pass 6 (combine): ((s.r + W.r) / 2, w / 255, h / 255).
Shader "Hidden/DepthPass" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _WorkTex ("Work buffer", 2D) = "black" {}
 _Range ("Range", Float) = 5
 _Strength ("Strength", Float) = 1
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(vec3(SceneDepth(uv)), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(vec3(SceneDepth(uv)), 1.0); }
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(vec3(1.0 - SceneDepth(uv)), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(vec3(1.0 - SceneDepth(uv)), 1.0); }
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb * (1.0 - _Strength * Ranged(uv)), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb * (1.0 - _Strength * Ranged(uv)), 1.0); }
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb + vec3(_Strength * Ranged(uv)), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb + vec3(_Strength * Ranged(uv)), 1.0); }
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(vec3(Ranged(uv)), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(vec3(Ranged(uv)), 1.0); }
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rg, _Strength * Ranged(uv), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rg, _Strength * Ranged(uv), 1.0); }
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(0.5 * (TEX(_MainTex, uv).r + TEX(_WorkTex, uv).r), _WorkTex_TexelSize.z / 255.0, _WorkTex_TexelSize.w / 255.0, 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
uniform sampler2D _MainTex;
uniform sampler2D _WorkTex;
uniform highp vec4 _WorkTex_TexelSize;
uniform highp float _Range;
uniform highp float _Strength;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
highp float Ranged(mediump vec2 p) { return clamp(SceneDepth(p) * _Range, 0.0, 1.0); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(0.5 * (TEX(_MainTex, uv).r + TEX(_WorkTex, uv).r), _WorkTex_TexelSize.z / 255.0, _WorkTex_TexelSize.w / 255.0, 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
