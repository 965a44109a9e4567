// The vignette's composite: p = uv - 0.5, t = clamp(dot(p, p) _InverseLimit, 0, 1), texel e = _MainTex_TexelSize.xy;
// f = (_MainTex(uv + p _Offsets.x t e).r, _MainTex(uv).g, _MainTex(uv + p _Offsets.y t e).b), the fringe.
// Pass 0: _MainTex(uv), the copy. Pass 1: mix(f, _Bias, _Strength t). Pass 2: f (1 - _Strength t). Alpha 1.
Shader "Hidden/VignetteComposite" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _Strength ("Strength", Float) = 0.2
 _Bias ("Bias", Float) = 0.5
 _Offsets ("Offsets", Vector) = (-2.5, 2.5, 0, 0)
 _InverseLimit ("Inverse limit", Float) = 4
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
uniform highp float _Strength;
uniform highp float _Bias;
uniform highp vec4 _Offsets;
uniform highp float _InverseLimit;
highp float Amount() { highp vec2 p = uv - 0.5; return clamp(dot(p, p) * _InverseLimit, 0.0, 1.0); }
highp vec3 Fringe(highp float t) {
 highp vec2 p = (uv - 0.5) * t * _MainTex_TexelSize.xy;
 return vec3(TEX(_MainTex, uv + p * _Offsets.x).r, TEX(_MainTex, uv).g, TEX(_MainTex, uv + p * _Offsets.y).b);
}
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb, 1.0); }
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
uniform highp float _Strength;
uniform highp float _Bias;
uniform highp vec4 _Offsets;
uniform highp float _InverseLimit;
highp float Amount() { highp vec2 p = uv - 0.5; return clamp(dot(p, p) * _InverseLimit, 0.0, 1.0); }
highp vec3 Fringe(highp float t) {
 highp vec2 p = (uv - 0.5) * t * _MainTex_TexelSize.xy;
 return vec3(TEX(_MainTex, uv + p * _Offsets.x).r, TEX(_MainTex, uv).g, TEX(_MainTex, uv + p * _Offsets.y).b);
}
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb, 1.0); }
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
uniform highp float _Strength;
uniform highp float _Bias;
uniform highp vec4 _Offsets;
uniform highp float _InverseLimit;
highp float Amount() { highp vec2 p = uv - 0.5; return clamp(dot(p, p) * _InverseLimit, 0.0, 1.0); }
highp vec3 Fringe(highp float t) {
 highp vec2 p = (uv - 0.5) * t * _MainTex_TexelSize.xy;
 return vec3(TEX(_MainTex, uv + p * _Offsets.x).r, TEX(_MainTex, uv).g, TEX(_MainTex, uv + p * _Offsets.y).b);
}
void main() { gl_FragColor = vec4(mix(Fringe(Amount()), vec3(_Bias), _Strength * Amount()), 1.0); }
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
uniform highp float _Strength;
uniform highp float _Bias;
uniform highp vec4 _Offsets;
uniform highp float _InverseLimit;
highp float Amount() { highp vec2 p = uv - 0.5; return clamp(dot(p, p) * _InverseLimit, 0.0, 1.0); }
highp vec3 Fringe(highp float t) {
 highp vec2 p = (uv - 0.5) * t * _MainTex_TexelSize.xy;
 return vec3(TEX(_MainTex, uv + p * _Offsets.x).r, TEX(_MainTex, uv).g, TEX(_MainTex, uv + p * _Offsets.y).b);
}
void main() { _glesFragColor = vec4(mix(Fringe(Amount()), vec3(_Bias), _Strength * Amount()), 1.0); }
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
uniform highp float _Strength;
uniform highp float _Bias;
uniform highp vec4 _Offsets;
uniform highp float _InverseLimit;
highp float Amount() { highp vec2 p = uv - 0.5; return clamp(dot(p, p) * _InverseLimit, 0.0, 1.0); }
highp vec3 Fringe(highp float t) {
 highp vec2 p = (uv - 0.5) * t * _MainTex_TexelSize.xy;
 return vec3(TEX(_MainTex, uv + p * _Offsets.x).r, TEX(_MainTex, uv).g, TEX(_MainTex, uv + p * _Offsets.y).b);
}
void main() { gl_FragColor = vec4(Fringe(Amount()) * (1.0 - _Strength * Amount()), 1.0); }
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
uniform highp float _Strength;
uniform highp float _Bias;
uniform highp vec4 _Offsets;
uniform highp float _InverseLimit;
highp float Amount() { highp vec2 p = uv - 0.5; return clamp(dot(p, p) * _InverseLimit, 0.0, 1.0); }
highp vec3 Fringe(highp float t) {
 highp vec2 p = (uv - 0.5) * t * _MainTex_TexelSize.xy;
 return vec3(TEX(_MainTex, uv + p * _Offsets.x).r, TEX(_MainTex, uv).g, TEX(_MainTex, uv + p * _Offsets.y).b);
}
void main() { _glesFragColor = vec4(Fringe(Amount()) * (1.0 - _Strength * Amount()), 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
