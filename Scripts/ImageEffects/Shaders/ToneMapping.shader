// The tone mapping: s = _MainTex, e = _Exposure, x = e s.rgb, Y(c) = dot(c, (0.2125, 0.7154, 0.0721)),
// A = _AdaptedTex(0.5, 0.5) the adapted luminance (r mean, g peak), P = _AdaptParams (middle, middle, middle, white^2).
// Passes 0 and 10 (adaptive finals): z = P.x Y(s) / (0.001 + A.r), m = z (1 + z / P.w) / (1 + z); s.rgb m / Y(s).
// Pass 1: (Y(s), Y(s), 0, 1). Pass 2: (L.rg, 0) blended over the adapted value with alpha clamp(0.25 _AdaptSpeed, 0, 1),
// L = s(0.5, 0.5). Pass 3: (L.rg, 0, 1). Pass 4: c = _CurveTex(Y(s) _RangeScale, 0.5).r; s.rgb c / Y(s).
// Pass 5: x / (1 + x). Pass 6: 1 - exp(-x). Pass 7: y = max(0, x - 0.004); y (6.2 y + 0.5) / (y (6.2 y + 1.7) + 0.06).
// Pass 8: clamp(x (2.51 x + 0.03) / (x (2.43 x + 0.59) + 0.14), 0, 1). Pass 9: the mean of r and the peak of g
// over the four texels at half a texel diagonally. Alpha s.a (pass 1 to 3 and 9: as stated).
Shader "Hidden/ToneMapping" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _CurveTex ("Curve", 2D) = "white" {}
 _AdaptedTex ("Adapted", 2D) = "white" {}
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec4 o = Adapt(TEX(_MainTex, uv));
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 o = Adapt(TEX(_MainTex, uv));
 _glesFragColor = o;
}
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp float y = Lum(TEX(_MainTex, uv).rgb);
 highp vec4 o = vec4(y, y, 0.0, 1.0);
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp float y = Lum(TEX(_MainTex, uv).rgb);
 highp vec4 o = vec4(y, y, 0.0, 1.0);
 _glesFragColor = o;
}
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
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
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec4 l = TEX(_MainTex, vec2(0.5, 0.5));
 highp vec4 o = vec4(l.rg, 0.0, clamp(0.25 * _AdaptSpeed, 0.0, 1.0));
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 l = TEX(_MainTex, vec2(0.5, 0.5));
 highp vec4 o = vec4(l.rg, 0.0, clamp(0.25 * _AdaptSpeed, 0.0, 1.0));
 _glesFragColor = o;
}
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec4 l = TEX(_MainTex, vec2(0.5, 0.5));
 highp vec4 o = vec4(l.rg, 0.0, 1.0);
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 l = TEX(_MainTex, vec2(0.5, 0.5));
 highp vec4 o = vec4(l.rg, 0.0, 1.0);
 _glesFragColor = o;
}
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp float y = Lum(s.rgb);
 highp float c = TEX(_CurveTex, vec2(y * _RangeScale, 0.5)).r;
 highp vec4 o = vec4(y > 0.0001 ? s.rgb * (c / y) : vec3(0.0), s.a);
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp float y = Lum(s.rgb);
 highp float c = TEX(_CurveTex, vec2(y * _RangeScale, 0.5)).r;
 highp vec4 o = vec4(y > 0.0001 ? s.rgb * (c / y) : vec3(0.0), s.a);
 _glesFragColor = o;
}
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 x = s.rgb * _Exposure;
 highp vec4 o = vec4(x / (1.0 + x), s.a);
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 x = s.rgb * _Exposure;
 highp vec4 o = vec4(x / (1.0 + x), s.a);
 _glesFragColor = o;
}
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 x = s.rgb * _Exposure;
 highp vec4 o = vec4(1.0 - exp(-x), s.a);
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 x = s.rgb * _Exposure;
 highp vec4 o = vec4(1.0 - exp(-x), s.a);
 _glesFragColor = o;
}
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 x = max(vec3(0.0), s.rgb * _Exposure - 0.004);
 highp vec4 o = vec4(x * (6.2 * x + 0.5) / (x * (6.2 * x + 1.7) + 0.06), s.a);
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 x = max(vec3(0.0), s.rgb * _Exposure - 0.004);
 highp vec4 o = vec4(x * (6.2 * x + 0.5) / (x * (6.2 * x + 1.7) + 0.06), s.a);
 _glesFragColor = o;
}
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 x = s.rgb * _Exposure;
 highp vec4 o = vec4(clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0), s.a);
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 x = s.rgb * _Exposure;
 highp vec4 o = vec4(clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0), s.a);
 _glesFragColor = o;
}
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec2 t = _MainTex_TexelSize.xy * 0.5;
 highp vec4 a = TEX(_MainTex, uv + vec2(-t.x, -t.y));
 highp vec4 b = TEX(_MainTex, uv + vec2(t.x, -t.y));
 highp vec4 c = TEX(_MainTex, uv + vec2(-t.x, t.y));
 highp vec4 d = TEX(_MainTex, uv + vec2(t.x, t.y));
 highp vec4 o = vec4((a.r + b.r + c.r + d.r) * 0.25, max(max(a.g, b.g), max(c.g, d.g)), 0.0, 1.0);
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec2 t = _MainTex_TexelSize.xy * 0.5;
 highp vec4 a = TEX(_MainTex, uv + vec2(-t.x, -t.y));
 highp vec4 b = TEX(_MainTex, uv + vec2(t.x, -t.y));
 highp vec4 c = TEX(_MainTex, uv + vec2(-t.x, t.y));
 highp vec4 d = TEX(_MainTex, uv + vec2(t.x, t.y));
 highp vec4 o = vec4((a.r + b.r + c.r + d.r) * 0.25, max(max(a.g, b.g), max(c.g, d.g)), 0.0, 1.0);
 _glesFragColor = o;
}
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
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
varying mediump vec2 uv;
void main() {
 highp vec4 o = Adapt(TEX(_MainTex, uv));
 gl_FragColor = o;
}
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
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _CurveTex;
uniform highp sampler2D _AdaptedTex;
uniform highp float _Exposure;
uniform highp float _RangeScale;
uniform highp float _AdaptSpeed;
uniform highp vec4 _AdaptParams;
highp float Lum(highp vec3 c) { return dot(c, vec3(0.2125, 0.7154, 0.0721)); }
highp vec4 Adapt(highp vec4 s) {
 highp float y = Lum(s.rgb);
 highp float a = TEX(_AdaptedTex, vec2(0.5, 0.5)).r;
 highp float z = _AdaptParams.x / (0.001 + a) * y;
 highp float m = z * (1.0 + z / _AdaptParams.w) / (1.0 + z);
 return vec4(y > 0.0001 ? s.rgb * (m / y) : vec3(0.0), s.a);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 o = Adapt(TEX(_MainTex, uv));
 _glesFragColor = o;
}
#endif
" }
  }
 }
}
Fallback Off
}
