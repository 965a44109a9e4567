// Edge smoothing mode 1: c the pixel, n s e w its neighbours above, below, right, left (one texel), ne nw se sw the diagonals.
// k = clamp((max |Lum(c) - Lum(neighbour)| over n s e w - _EdgeA) _EdgeC, 0, 1).
// Pass 0: mix(c, (n + s + e + w) / 4, k (1 - _EdgeB)).
Shader "Hidden/EdgeSmoothing1" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _EdgeA ("Threshold", Float) = 0.05
 _EdgeB ("Keep", Float) = 0.2
 _EdgeC ("Gain", Float) = 4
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
uniform highp float _EdgeC;
highp vec3 At(highp float x, highp float y) { return TEX(_MainTex, uv + vec2(x, y) * _MainTex_TexelSize.xy).rgb; }
highp float Lum(highp vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
highp vec4 Smooth() {
 highp vec3 c = At(0.0, 0.0), n = At(0.0, 1.0), s = At(0.0, -1.0), e = At(1.0, 0.0), w = At(-1.0, 0.0);
 highp float l = Lum(c);
 highp float d = max(max(abs(l - Lum(n)), abs(l - Lum(s))), max(abs(l - Lum(e)), abs(l - Lum(w))));
 highp float k = clamp((d - _EdgeA) * _EdgeC, 0.0, 1.0);
 return vec4(mix(c, (n + s + e + w) * 0.25, k * (1.0 - _EdgeB)), 1.0);
}
void main() { gl_FragColor = Smooth(); }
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
uniform highp float _EdgeC;
highp vec3 At(highp float x, highp float y) { return TEX(_MainTex, uv + vec2(x, y) * _MainTex_TexelSize.xy).rgb; }
highp float Lum(highp vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
highp vec4 Smooth() {
 highp vec3 c = At(0.0, 0.0), n = At(0.0, 1.0), s = At(0.0, -1.0), e = At(1.0, 0.0), w = At(-1.0, 0.0);
 highp float l = Lum(c);
 highp float d = max(max(abs(l - Lum(n)), abs(l - Lum(s))), max(abs(l - Lum(e)), abs(l - Lum(w))));
 highp float k = clamp((d - _EdgeA) * _EdgeC, 0.0, 1.0);
 return vec4(mix(c, (n + s + e + w) * 0.25, k * (1.0 - _EdgeB)), 1.0);
}
void main() { _glesFragColor = Smooth(); }
#endif
" }
  }
 }
}
Fallback Off
}
