// The basic glow's flare vignette: s mix(1, clamp(1 - 2 |uv - 0.5|), _VignetteAmount).
Shader "Hidden/GlowVignette" {
Properties {
 _MainTex ("Source", 2D) = "black" {}
 _VignetteAmount ("Amount", Float) = 1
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
uniform highp float _VignetteAmount;
void main() { gl_FragColor = TEX(_MainTex, uv) * mix(1.0, clamp(1.0 - 2.0 * distance(uv, vec2(0.5)), 0.0, 1.0), _VignetteAmount); }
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
uniform highp float _VignetteAmount;
void main() { _glesFragColor = TEX(_MainTex, uv) * mix(1.0, clamp(1.0 - 2.0 * distance(uv, vec2(0.5)), 0.0, 1.0), _VignetteAmount); }
#endif
" }
  }
 }
}
Fallback Off
}
