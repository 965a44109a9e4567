// The spiral: c = _CenterRadius.xy, r = _CenterRadius.zw, d = uv - c, p = 1 - min(1, |d / r|);
// a = p p _Angle (radians); out = _MainTex(c + (d.x cos a - d.y sin a, d.x sin a + d.y cos a)).
Shader "Hidden/SpiralDistortion" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _CenterRadius ("Centre and radius", Vector) = (0.5, 0.5, 0.4, 0.4)
 _Angle ("Angle", Float) = 0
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
uniform highp vec4 _CenterRadius;
uniform highp float _Angle;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Spiral() {
 highp vec2 d = uv - _CenterRadius.xy;
 highp float p = 1.0 - min(1.0, length(d / _CenterRadius.zw));
 highp float a = p * p * _Angle;
 highp float c = cos(a);
 highp float s = sin(a);
 return TEX(_MainTex, _CenterRadius.xy + vec2(d.x * c - d.y * s, d.x * s + d.y * c));
}
void main() { gl_FragColor = Spiral(); }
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
uniform highp vec4 _CenterRadius;
uniform highp float _Angle;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Spiral() {
 highp vec2 d = uv - _CenterRadius.xy;
 highp float p = 1.0 - min(1.0, length(d / _CenterRadius.zw));
 highp float a = p * p * _Angle;
 highp float c = cos(a);
 highp float s = sin(a);
 return TEX(_MainTex, _CenterRadius.xy + vec2(d.x * c - d.y * s, d.x * s + d.y * c));
}
void main() { _glesFragColor = Spiral(); }
#endif
" }
  }
 }
}
Fallback Off
}
