// The contrast's stretch: s = _MainTex, A = _AdaptTex (min in r, max in g);
// out = (clamp((s.rgb - A.r) / max(A.g - A.r, 1/255), 0, 1), s.a).
Shader "Hidden/ContrastApply" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _AdaptTex ("Range", 2D) = "black" {}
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
uniform highp sampler2D _AdaptTex;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Stretch() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec2 range = TEX(_AdaptTex, vec2(0.5)).rg;
 return vec4(clamp((s.rgb - vec3(range.x)) / max(range.y - range.x, 1.0 / 255.0), 0.0, 1.0), s.a);
}
void main() { gl_FragColor = Stretch(); }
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
uniform highp sampler2D _AdaptTex;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Stretch() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec2 range = TEX(_AdaptTex, vec2(0.5)).rg;
 return vec4(clamp((s.rgb - vec3(range.x)) / max(range.y - range.x, 1.0 / 255.0), 0.0, 1.0), s.a);
}
void main() { _glesFragColor = Stretch(); }
#endif
" }
  }
 }
}
Fallback Off
}
