// The glow added onto the image: out = (_MainTex.rgb _Color.a, 0), blended One One; alpha kept.
Shader "Hidden/GlowOverlayBlend" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _Color ("Strength", Color) = (1, 1, 1, 1)
}
SubShader {
 Pass {
  ZTest Always Cull Off ZWrite Off
  Blend One One
  ColorMask RGB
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
uniform highp vec4 _Color;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb * _Color.a, 0.0); }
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
uniform highp vec4 _Color;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb * _Color.a, 0.0); }
#endif
" }
  }
 }
}
Fallback Off
}
