// The grey ramp: s = _MainTex, R(x) = _RampTex at (x, 0.5), Luma(c) = 0.3 r + 0.59 g + 0.11 b;
// out = (R(Luma(s) + _RampOffset).rgb, s.a).
Shader "Hidden/RampGrayscale" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _RampTex ("Ramp", 2D) = "grey" {}
 _RampOffset ("Shift", Float) = 0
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
uniform highp sampler2D _RampTex;
uniform highp float _RampOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Grey() {
 highp vec4 s = TEX(_MainTex, uv);
 return vec4(TEX(_RampTex, vec2(Luma(s.rgb) + _RampOffset, 0.5)).rgb, s.a);
}
void main() { gl_FragColor = Grey(); }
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
uniform highp sampler2D _RampTex;
uniform highp float _RampOffset;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Grey() {
 highp vec4 s = TEX(_MainTex, uv);
 return vec4(TEX(_RampTex, vec2(Luma(s.rgb) + _RampOffset, 0.5)).rgb, s.a);
}
void main() { _glesFragColor = Grey(); }
#endif
" }
  }
 }
}
Fallback Off
}
