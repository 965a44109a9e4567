// The swirl: c = _CenterRadius.xy, r = _CenterRadius.zw, d = uv - c, M = _RotationMatrix (a turn about z);
// t = min(1, |d / r|); out = _MainTex(c + mix(M d, d, t)): turned whole at the centre, untouched from the rim out.
Shader "Hidden/SwirlDistortion" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _CenterRadius ("Centre and radius", Vector) = (0.5, 0.5, 0.3, 0.3)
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
uniform highp mat4 _RotationMatrix;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Swirl() {
 highp vec2 d = uv - _CenterRadius.xy;
 highp vec2 turned = (_RotationMatrix * vec4(d, 0.0, 0.0)).xy;
 highp float t = min(1.0, length(d / _CenterRadius.zw));
 return TEX(_MainTex, _CenterRadius.xy + mix(turned, d, t));
}
void main() { gl_FragColor = Swirl(); }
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
uniform highp mat4 _RotationMatrix;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 Swirl() {
 highp vec2 d = uv - _CenterRadius.xy;
 highp vec2 turned = (_RotationMatrix * vec4(d, 0.0, 0.0)).xy;
 highp float t = min(1.0, length(d / _CenterRadius.zw));
 return TEX(_MainTex, _CenterRadius.xy + mix(turned, d, t));
}
void main() { _glesFragColor = Swirl(); }
#endif
" }
  }
 }
}
Fallback Off
}
