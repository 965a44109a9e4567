// The glow's ghosts: four images of s mirrored through the centre at scales 1, 0.5, 1.5 and 0.25, each times its
// tint: the sum of s(0.5 + (0.5 - uv) m_k) _Tint_k, black outside the image, added onto the target.
Shader "Hidden/GlowFlare" {
Properties {
 _MainTex ("Source", 2D) = "black" {}
}
SubShader {
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Blend One One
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
uniform highp vec4 _TintA;
uniform highp vec4 _TintB;
uniform highp vec4 _TintC;
uniform highp vec4 _TintD;
highp vec4 Ghost(highp float scale) {
 highp vec2 p = 0.5 + (0.5 - uv) * scale;
 highp vec2 inside = step(vec2(0.0), p) * step(p, vec2(1.0));
 return TEX(_MainTex, p) * inside.x * inside.y;
}
void main() { gl_FragColor = Ghost(1.0) * _TintA + Ghost(0.5) * _TintB + Ghost(1.5) * _TintC + Ghost(0.25) * _TintD; }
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
uniform highp vec4 _TintA;
uniform highp vec4 _TintB;
uniform highp vec4 _TintC;
uniform highp vec4 _TintD;
highp vec4 Ghost(highp float scale) {
 highp vec2 p = 0.5 + (0.5 - uv) * scale;
 highp vec2 inside = step(vec2(0.0), p) * step(p, vec2(1.0));
 return TEX(_MainTex, p) * inside.x * inside.y;
}
void main() { _glesFragColor = Ghost(1.0) * _TintA + Ghost(0.5) * _TintB + Ghost(1.5) * _TintC + Ghost(0.25) * _TintD; }
#endif
" }
  }
 }
}
Fallback Off
}
