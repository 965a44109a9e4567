// Edge smoothing mode 4: c the pixel, n s e w its neighbours above, below, right, left (one texel), ne nw se sw the diagonals.
// Pass 0: mix(c, (n + s) / 2, _EdgeA clamp(_EdgeB max(|Lum(c) - Lum(n)|, |Lum(c) - Lum(s)|), 0, 1)).
// Pass 1: the same across, with e and w.
Shader "Hidden/EdgeSmoothing4" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _EdgeA ("Amount", Float) = 0.2
 _EdgeB ("Gain", Float) = 18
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
uniform highp float _EdgeA;
uniform highp float _EdgeB;
highp vec3 At(highp float x, highp float y) { return TEX(_MainTex, uv + vec2(x, y) * _MainTex_TexelSize.xy).rgb; }
highp float Lum(highp vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
highp vec4 Along(highp vec2 step) {
 highp vec3 c = At(0.0, 0.0), a = At(step.x, step.y), b = At(-step.x, -step.y);
 highp float l = Lum(c);
 highp float k = _EdgeA * clamp(_EdgeB * max(abs(l - Lum(a)), abs(l - Lum(b))), 0.0, 1.0);
 return vec4(mix(c, (a + b) * 0.5, k), 1.0);
}
void main() { gl_FragColor = Along(vec2(0.0, 1.0)); }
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
uniform highp float _EdgeA;
uniform highp float _EdgeB;
highp vec3 At(highp float x, highp float y) { return TEX(_MainTex, uv + vec2(x, y) * _MainTex_TexelSize.xy).rgb; }
highp float Lum(highp vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
highp vec4 Along(highp vec2 step) {
 highp vec3 c = At(0.0, 0.0), a = At(step.x, step.y), b = At(-step.x, -step.y);
 highp float l = Lum(c);
 highp float k = _EdgeA * clamp(_EdgeB * max(abs(l - Lum(a)), abs(l - Lum(b))), 0.0, 1.0);
 return vec4(mix(c, (a + b) * 0.5, k), 1.0);
}
void main() { _glesFragColor = Along(vec2(0.0, 1.0)); }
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
uniform highp float _EdgeA;
uniform highp float _EdgeB;
highp vec3 At(highp float x, highp float y) { return TEX(_MainTex, uv + vec2(x, y) * _MainTex_TexelSize.xy).rgb; }
highp float Lum(highp vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
highp vec4 Along(highp vec2 step) {
 highp vec3 c = At(0.0, 0.0), a = At(step.x, step.y), b = At(-step.x, -step.y);
 highp float l = Lum(c);
 highp float k = _EdgeA * clamp(_EdgeB * max(abs(l - Lum(a)), abs(l - Lum(b))), 0.0, 1.0);
 return vec4(mix(c, (a + b) * 0.5, k), 1.0);
}
void main() { gl_FragColor = Along(vec2(1.0, 0.0)); }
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
uniform highp float _EdgeA;
uniform highp float _EdgeB;
highp vec3 At(highp float x, highp float y) { return TEX(_MainTex, uv + vec2(x, y) * _MainTex_TexelSize.xy).rgb; }
highp float Lum(highp vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
highp vec4 Along(highp vec2 step) {
 highp vec3 c = At(0.0, 0.0), a = At(step.x, step.y), b = At(-step.x, -step.y);
 highp float l = Lum(c);
 highp float k = _EdgeA * clamp(_EdgeB * max(abs(l - Lum(a)), abs(l - Lum(b))), 0.0, 1.0);
 return vec4(mix(c, (a + b) * 0.5, k), 1.0);
}
void main() { _glesFragColor = Along(vec2(1.0, 0.0)); }
#endif
" }
  }
 }
}
Fallback Off
}
