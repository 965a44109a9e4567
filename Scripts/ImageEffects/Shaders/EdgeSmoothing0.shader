// Edge smoothing mode 0: c the pixel, n s e w its neighbours above, below, right, left (one texel), ne nw se sw the diagonals.
// Pass 0: (2c + n + s + e + w) / 6.
Shader "Hidden/EdgeSmoothing0" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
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
highp vec3 At(highp float x, highp float y) { return TEX(_MainTex, uv + vec2(x, y) * _MainTex_TexelSize.xy).rgb; }
highp float Lum(highp vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() { gl_FragColor = vec4((2.0 * At(0.0, 0.0) + At(0.0, 1.0) + At(0.0, -1.0) + At(1.0, 0.0) + At(-1.0, 0.0)) / 6.0, 1.0); }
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
highp vec3 At(highp float x, highp float y) { return TEX(_MainTex, uv + vec2(x, y) * _MainTex_TexelSize.xy).rgb; }
highp float Lum(highp vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() { _glesFragColor = vec4((2.0 * At(0.0, 0.0) + At(0.0, 1.0) + At(0.0, -1.0) + At(1.0, 0.0) + At(-1.0, 0.0)) / 6.0, 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
