// The glow's bright filter: pass 0 max(s - _Threshold.x, 0), pass 1 max(s - _Threshold, 0) per channel.
Shader "Hidden/GlowBright" {
Properties {
 _MainTex ("Source", 2D) = "black" {}
 _Threshold ("Threshold", Vector) = (0.5, 0.5, 0.5, 0.5)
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
uniform highp vec4 _Threshold;
void main() { gl_FragColor = max(TEX(_MainTex, uv) - vec4(_Threshold.x), vec4(0.0)); }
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
uniform highp vec4 _Threshold;
void main() { _glesFragColor = max(TEX(_MainTex, uv) - vec4(_Threshold.x), vec4(0.0)); }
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
uniform highp vec4 _Threshold;
void main() { gl_FragColor = max(TEX(_MainTex, uv) - _Threshold, vec4(0.0)); }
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
uniform highp vec4 _Threshold;
void main() { _glesFragColor = max(TEX(_MainTex, uv) - _Threshold, vec4(0.0)); }
#endif
" }
  }
 }
}
Fallback Off
}
