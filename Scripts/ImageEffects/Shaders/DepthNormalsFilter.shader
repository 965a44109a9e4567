// The depth-and-normals filter: s = _MainTex, d = the camera depth texture (0 near .. 1 far), n = the camera
// depth-normals texture, S = _Sensitivity, A B C D = _FilterA .. _FilterD, k = _FilterColor; alpha 1.
// Pass 0: n.rgb B. Pass 1: mix(s, k, n.a A). Pass 2: clamp(d S.x, 0, 1) grey.
// Pass 3: mix(s C, k, clamp(d S.y B, 0, 1) A) + D.
Shader "Hidden/DepthNormalsFilter" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _Sensitivity ("Sensitivity", Vector) = (1, 1, 1, 1)
 _FilterA ("A", Float) = 0.2
 _FilterB ("B", Float) = 1
 _FilterC ("C", Float) = 1
 _FilterD ("D", Float) = 0
 _FilterColor ("Colour", Color) = (1, 1, 1, 1)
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _FilterA;
uniform highp float _FilterB;
uniform highp float _FilterC;
uniform highp float _FilterD;
uniform highp vec4 _FilterColor;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(TEX(_CameraDepthNormalsTexture, uv).rgb * _FilterB, 1.0); }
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _FilterA;
uniform highp float _FilterB;
uniform highp float _FilterC;
uniform highp float _FilterD;
uniform highp vec4 _FilterColor;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(TEX(_CameraDepthNormalsTexture, uv).rgb * _FilterB, 1.0); }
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _FilterA;
uniform highp float _FilterB;
uniform highp float _FilterC;
uniform highp float _FilterD;
uniform highp vec4 _FilterColor;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb, _FilterColor.rgb, TEX(_CameraDepthNormalsTexture, uv).a * _FilterA), 1.0); }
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _FilterA;
uniform highp float _FilterB;
uniform highp float _FilterC;
uniform highp float _FilterD;
uniform highp vec4 _FilterColor;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb, _FilterColor.rgb, TEX(_CameraDepthNormalsTexture, uv).a * _FilterA), 1.0); }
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _FilterA;
uniform highp float _FilterB;
uniform highp float _FilterC;
uniform highp float _FilterD;
uniform highp vec4 _FilterColor;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(vec3(clamp(SceneDepth(uv) * _Sensitivity.x, 0.0, 1.0)), 1.0); }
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _FilterA;
uniform highp float _FilterB;
uniform highp float _FilterC;
uniform highp float _FilterD;
uniform highp vec4 _FilterColor;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(vec3(clamp(SceneDepth(uv) * _Sensitivity.x, 0.0, 1.0)), 1.0); }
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _FilterA;
uniform highp float _FilterB;
uniform highp float _FilterC;
uniform highp float _FilterD;
uniform highp vec4 _FilterColor;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb * _FilterC, _FilterColor.rgb, clamp(SceneDepth(uv) * _Sensitivity.y * _FilterB, 0.0, 1.0) * _FilterA) + vec3(_FilterD), 1.0); }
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
uniform highp sampler2D _CameraDepthNormalsTexture;
uniform highp vec4 _Sensitivity;
uniform highp float _FilterA;
uniform highp float _FilterB;
uniform highp float _FilterC;
uniform highp float _FilterD;
uniform highp vec4 _FilterColor;
uniform highp sampler2D _CameraDepthTexture;
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb * _FilterC, _FilterColor.rgb, clamp(SceneDepth(uv) * _Sensitivity.y * _FilterB, 0.0, 1.0) * _FilterA) + vec3(_FilterD), 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
