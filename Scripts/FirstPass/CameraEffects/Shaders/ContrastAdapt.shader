// The contrast's adaptation: P = _MainTex (the range remembered so far, min in r, max in g), C = _CurLumTex
// (this frame's range), A = _AdaptParams (lerp, low limit, high limit); the target range is
// (min(C.r, A.y), max(C.g, A.z)); out = (mix(P.rg, target, A.x), 0, 1).
Shader "Hidden/ContrastAdapt" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _CurLumTex ("Current range", 2D) = "black" {}
 _AdaptParams ("Parameters", Vector) = (0.02, 0.2, 0.6, 0)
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
uniform highp sampler2D _CurLumTex;
uniform highp vec4 _AdaptParams;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Adapt() {
 highp vec2 remembered = TEX(_MainTex, vec2(0.5)).rg;
 highp vec2 seen = TEX(_CurLumTex, vec2(0.5)).rg;
 highp vec2 target = vec2(min(seen.x, _AdaptParams.y), max(seen.y, _AdaptParams.z));
 return vec4(mix(remembered, target, _AdaptParams.x), 0.0, 1.0);
}
void main() { gl_FragColor = Adapt(); }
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
uniform highp sampler2D _CurLumTex;
uniform highp vec4 _AdaptParams;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Adapt() {
 highp vec2 remembered = TEX(_MainTex, vec2(0.5)).rg;
 highp vec2 seen = TEX(_CurLumTex, vec2(0.5)).rg;
 highp vec2 target = vec2(min(seen.x, _AdaptParams.y), max(seen.y, _AdaptParams.z));
 return vec4(mix(remembered, target, _AdaptParams.x), 0.0, 1.0);
}
void main() { _glesFragColor = Adapt(); }
#endif
" }
  }
 }
}
Fallback Off
}
