// The overlay effect: s = _MainTex, o = _Overlay, i = _Intensity, per channel, alpha 1.
// Pass 0 add: s + o i. Pass 1 multiply: s (1 + (o - 1) i). Pass 2 mix: s + (o - s) i. Pass 3 screen: 1 - (1 - s)(1 - o i).
Shader "Hidden/TextureOverlay" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _Overlay ("Overlay", 2D) = "black" {}
 _Intensity ("Intensity", Float) = 1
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
uniform sampler2D _Overlay;
uniform mediump float _Intensity;
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb + TEX(_Overlay, uv).rgb * _Intensity, 1.0); }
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
uniform sampler2D _Overlay;
uniform mediump float _Intensity;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb + TEX(_Overlay, uv).rgb * _Intensity, 1.0); }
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
uniform sampler2D _Overlay;
uniform mediump float _Intensity;
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb * (vec3(1.0) + (TEX(_Overlay, uv).rgb - vec3(1.0)) * _Intensity), 1.0); }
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
uniform sampler2D _Overlay;
uniform mediump float _Intensity;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb * (vec3(1.0) + (TEX(_Overlay, uv).rgb - vec3(1.0)) * _Intensity), 1.0); }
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
uniform sampler2D _Overlay;
uniform mediump float _Intensity;
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_Overlay, uv).rgb, _Intensity), 1.0); }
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
uniform sampler2D _Overlay;
uniform mediump float _Intensity;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_Overlay, uv).rgb, _Intensity), 1.0); }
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
uniform sampler2D _Overlay;
uniform mediump float _Intensity;
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(vec3(1.0) - (vec3(1.0) - TEX(_MainTex, uv).rgb) * (vec3(1.0) - TEX(_Overlay, uv).rgb * _Intensity), 1.0); }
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
uniform sampler2D _Overlay;
uniform mediump float _Intensity;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(vec3(1.0) - (vec3(1.0) - TEX(_MainTex, uv).rgb) * (vec3(1.0) - TEX(_Overlay, uv).rgb * _Intensity), 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
