// The glow's four-tap blur: out = (the sum of _MainTex at the four texture coordinate sets) _Color.a
// (0.25: their mean).
Shader "Hidden/GlowOverlayCone" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _Color ("Weight", Color) = (1, 1, 1, 0.25)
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
attribute vec4 _glesMultiTexCoord1;
attribute vec4 _glesMultiTexCoord2;
attribute vec4 _glesMultiTexCoord3;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec2 uv1;
varying highp vec2 uv2;
varying highp vec2 uv3;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; uv1 = _glesMultiTexCoord1.xy; uv2 = _glesMultiTexCoord2.xy; uv3 = _glesMultiTexCoord3.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
varying highp vec2 uv1;
varying highp vec2 uv2;
varying highp vec2 uv3;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Color;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
void main() { gl_FragColor = (TEX(_MainTex, uv) + TEX(_MainTex, uv1) + TEX(_MainTex, uv2) + TEX(_MainTex, uv3)) * _Color.a; }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
in vec4 _glesMultiTexCoord2;
in vec4 _glesMultiTexCoord3;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec2 uv1;
out highp vec2 uv2;
out highp vec2 uv3;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; uv1 = _glesMultiTexCoord1.xy; uv2 = _glesMultiTexCoord2.xy; uv3 = _glesMultiTexCoord3.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
in highp vec2 uv1;
in highp vec2 uv2;
in highp vec2 uv3;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Color;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
void main() { _glesFragColor = (TEX(_MainTex, uv) + TEX(_MainTex, uv1) + TEX(_MainTex, uv2) + TEX(_MainTex, uv3)) * _Color.a; }
#endif
" }
  }
 }
}
Fallback Off
}
