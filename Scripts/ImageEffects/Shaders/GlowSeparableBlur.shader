// The basic glow's blur: weights (1 2 3 4 3 2 1) / 16 at uv + k _Offsets.xy, k = -3..3.
Shader "Hidden/GlowSeparableBlur" {
Properties {
 _MainTex ("Source", 2D) = "black" {}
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
uniform highp vec4 _Offsets;
highp vec4 Separable() {
 highp vec4 sum = TEX(_MainTex, uv) * 4.0;
 for (int k = 1; k <= 3; ++k)
  sum += (TEX(_MainTex, uv + _Offsets.xy * float(k)) + TEX(_MainTex, uv - _Offsets.xy * float(k))) * float(4 - k);
 return sum / 16.0;
}
void main() { gl_FragColor = Separable(); }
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
uniform highp vec4 _Offsets;
highp vec4 Separable() {
 highp vec4 sum = TEX(_MainTex, uv) * 4.0;
 for (int k = 1; k <= 3; ++k)
  sum += (TEX(_MainTex, uv + _Offsets.xy * float(k)) + TEX(_MainTex, uv - _Offsets.xy * float(k))) * float(4 - k);
 return sum / 16.0;
}
void main() { _glesFragColor = Separable(); }
#endif
" }
  }
 }
}
Fallback Off
}
