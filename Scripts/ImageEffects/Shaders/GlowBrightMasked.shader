// The basic glow's bright filter: b = max(s - _Threshold.x, 0) min(_Threshold.y, 65504) (no infinity reaches a
// texel); out mix(b, b clamp(Luma(b)), _BrightMask), Luma(c) = 0.3 r + 0.59 g + 0.11 b.
Shader "Hidden/GlowBrightMasked" {
Properties {
 _MainTex ("Source", 2D) = "black" {}
 _BrightMask ("Mask", Float) = 0.5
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
uniform highp vec4 _Threshold;
uniform highp float _BrightMask;
highp vec4 Bright() {
 highp vec4 b = max(TEX(_MainTex, uv) - vec4(_Threshold.x), vec4(0.0)) * min(_Threshold.y, 65504.0);
 return mix(b, b * clamp(Luma(b.rgb), 0.0, 1.0), _BrightMask);
}
void main() { gl_FragColor = Bright(); }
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
uniform highp vec4 _Threshold;
uniform highp float _BrightMask;
highp vec4 Bright() {
 highp vec4 b = max(TEX(_MainTex, uv) - vec4(_Threshold.x), vec4(0.0)) * min(_Threshold.y, 65504.0);
 return mix(b, b * clamp(Luma(b.rgb), 0.0, 1.0), _BrightMask);
}
void main() { _glesFragColor = Bright(); }
#endif
" }
  }
 }
}
Fallback Off
}
