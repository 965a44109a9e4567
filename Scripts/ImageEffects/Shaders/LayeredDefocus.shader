// The layered depth of field's blurs: five samples at uv + _Offsets.xy k / 2, k = -2..2; passes 0 and 4 weight the
// colour by alpha + 0.001 and keep the mean alpha, passes 1 and 2 plain means; pass 3 (drawn without a source)
// mix(_MediumTex, _LowTex, _MediumTex.a), alpha the medium's.
Shader "Hidden/LayeredDefocus" {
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
highp vec4 Blur() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * float(k) * 0.5);
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, c.a);
  weight += w;
 }
 return vec4(sum.rgb / weight, sum.a / 5.0);
}
void main() { gl_FragColor = Blur(); }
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
highp vec4 Blur() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * float(k) * 0.5);
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, c.a);
  weight += w;
 }
 return vec4(sum.rgb / weight, sum.a / 5.0);
}
void main() { _glesFragColor = Blur(); }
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
uniform highp vec4 _Offsets;
highp vec4 Blur() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * float(k) * 0.5);
  sum += c;
 }
 return sum / 5.0;
}
void main() { gl_FragColor = Blur(); }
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
highp vec4 Blur() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * float(k) * 0.5);
  sum += c;
 }
 return sum / 5.0;
}
void main() { _glesFragColor = Blur(); }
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
uniform highp vec4 _Offsets;
highp vec4 Blur() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * float(k) * 0.5);
  sum += c;
 }
 return sum / 5.0;
}
void main() { gl_FragColor = Blur(); }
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
highp vec4 Blur() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * float(k) * 0.5);
  sum += c;
 }
 return sum / 5.0;
}
void main() { _glesFragColor = Blur(); }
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
uniform highp sampler2D _LowTex;
uniform highp sampler2D _MediumTex;
void main() { gl_FragColor = vec4(mix(TEX(_MediumTex, uv).rgb, TEX(_LowTex, uv).rgb, TEX(_MediumTex, uv).a), TEX(_MediumTex, uv).a); }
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
uniform highp sampler2D _LowTex;
uniform highp sampler2D _MediumTex;
void main() { _glesFragColor = vec4(mix(TEX(_MediumTex, uv).rgb, TEX(_LowTex, uv).rgb, TEX(_MediumTex, uv).a), TEX(_MediumTex, uv).a); }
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
uniform highp vec4 _Offsets;
highp vec4 Blur() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * float(k) * 0.5);
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, c.a);
  weight += w;
 }
 return vec4(sum.rgb / weight, sum.a / 5.0);
}
void main() { gl_FragColor = Blur(); }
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
highp vec4 Blur() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * float(k) * 0.5);
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, c.a);
  weight += w;
 }
 return vec4(sum.rgb / weight, sum.a / 5.0);
}
void main() { _glesFragColor = Blur(); }
#endif
" }
  }
 }
}
Fallback Off
}
