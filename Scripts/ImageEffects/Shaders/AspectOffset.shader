// The offset effect: s = _MainTex, v = _Strength (uv offsets); alpha 1.
// One pass: (s(uv + v.xy).r, s(uv + v.xy).g, s(uv - v.zw).r).
Shader "Hidden/AspectOffset" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _Strength ("Offset", Vector) = (0, 0, 0, 0)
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform sampler2D _MainTex;
uniform highp vec4 _Strength;
varying mediump vec2 uv;
void main() { gl_FragColor = vec4(TEX(_MainTex, uv + _Strength.xy).rg, TEX(_MainTex, uv - _Strength.zw).r, 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
uniform sampler2D _MainTex;
uniform highp vec4 _Strength;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(TEX(_MainTex, uv + _Strength.xy).rg, TEX(_MainTex, uv - _Strength.zw).r, 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
