// The contrast's halving: the four source texels around the target texel, q_k = _MainTex(uv + (+-0.5, +-0.5) t),
// t = _MainTex_TexelSize.xy; out = (min q_k.r, max q_k.g, 0, 1).
Shader "Hidden/ContrastReduce" {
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
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Reduce() {
 highp vec2 h = 0.5 * _MainTex_TexelSize.xy;
 highp vec4 a = TEX(_MainTex, uv + vec2(-h.x, -h.y));
 highp vec4 b = TEX(_MainTex, uv + vec2(-h.x, h.y));
 highp vec4 c = TEX(_MainTex, uv + vec2(h.x, h.y));
 highp vec4 d = TEX(_MainTex, uv + vec2(h.x, -h.y));
 return vec4(min(min(a.r, b.r), min(c.r, d.r)), max(max(a.g, b.g), max(c.g, d.g)), 0.0, 1.0);
}
void main() { gl_FragColor = Reduce(); }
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
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Reduce() {
 highp vec2 h = 0.5 * _MainTex_TexelSize.xy;
 highp vec4 a = TEX(_MainTex, uv + vec2(-h.x, -h.y));
 highp vec4 b = TEX(_MainTex, uv + vec2(-h.x, h.y));
 highp vec4 c = TEX(_MainTex, uv + vec2(h.x, h.y));
 highp vec4 d = TEX(_MainTex, uv + vec2(h.x, -h.y));
 return vec4(min(min(a.r, b.r), min(c.r, d.r)), max(max(a.g, b.g), max(c.g, d.g)), 0.0, 1.0);
}
void main() { _glesFragColor = Reduce(); }
#endif
" }
  }
 }
}
Fallback Off
}
