// The quarter blend: s = _MainTex, b = _BlurredTex. Pass 0: mix(s, b, _Strength) + _Bias, alpha 1.
Shader "Hidden/QuarterBlurBlend" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _BlurredTex ("Blurred", 2D) = "black" {}
 _Strength ("Strength", Float) = 0.5
 _Bias ("Bias", Float) = 0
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
uniform highp sampler2D _BlurredTex;
uniform highp float _Strength;
uniform highp float _Bias;
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_BlurredTex, uv).rgb, _Strength) + vec3(_Bias), 1.0); }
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
uniform highp sampler2D _BlurredTex;
uniform highp float _Strength;
uniform highp float _Bias;
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_BlurredTex, uv).rgb, _Strength) + vec3(_Bias), 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
