// The downsampled blur: q = _Parameter, e = _MainTex_TexelSize.xy, s = _MainTex, b = _BlurredTex.
// Pass 0: mix(s, b, q.z) + max(b - s, 0) q.w, alpha 1. Pass 1: s(uv).
// Pass 2: (s(uv + (0, q.x) e) + 2 s(uv) + s(uv - (0, q.x) e)) / 4. Pass 3: pass 2 across.
// Pass 4: (s(uv) + s(uv +- (0, q.x) e) + s(uv +- (0, 2 q.x) e)) / 5. Pass 5: pass 4 across.
Shader "Hidden/DownsampledBlur" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _BlurredTex ("Blurred", 2D) = "black" {}
 _Parameter ("Parameter", Vector) = (0.5, 0, 0.25, 0.75)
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { gl_FragColor = Blend(); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { _glesFragColor = Blend(); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { gl_FragColor = TEX(_MainTex, uv); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { _glesFragColor = TEX(_MainTex, uv); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { gl_FragColor = Three(vec2(0.0, 1.0)); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { _glesFragColor = Three(vec2(0.0, 1.0)); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { gl_FragColor = Three(vec2(1.0, 0.0)); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { _glesFragColor = Three(vec2(1.0, 0.0)); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { gl_FragColor = Five(vec2(0.0, 1.0)); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { _glesFragColor = Five(vec2(0.0, 1.0)); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { gl_FragColor = Five(vec2(1.0, 0.0)); }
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
uniform highp sampler2D _BlurredTex;
uniform highp vec4 _Parameter;
highp vec4 Three(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv + o) + 2.0 * TEX(_MainTex, uv) + TEX(_MainTex, uv - o)) * 0.25;
}
highp vec4 Five(highp vec2 axis) {
 highp vec2 o = _MainTex_TexelSize.xy * axis * _Parameter.x;
 return (TEX(_MainTex, uv) + TEX(_MainTex, uv + o) + TEX(_MainTex, uv - o) + TEX(_MainTex, uv + 2.0 * o) + TEX(_MainTex, uv - 2.0 * o)) * 0.2;
}
highp vec4 Blend() {
 highp vec3 s = TEX(_MainTex, uv).rgb, b = TEX(_BlurredTex, uv).rgb;
 return vec4(mix(s, b, _Parameter.z) + max(b - s, vec3(0.0)) * _Parameter.w, 1.0);
}
void main() { _glesFragColor = Five(vec2(1.0, 0.0)); }
#endif
" }
  }
 }
}
Fallback Off
}
