// The 3D lookup: s = _MainTex, V = _VolumeTex (a colour cube), a = _VolumeScale ((n - 1) / n), b = _VolumeOffset (1 / 2n).
// Pass 0 (gamma): V(s.rgb a + b).rgb. Pass 1 (linear): V(sqrt(s.rgb) a + b).rgb squared. Alpha s.a.
// The ES 2 programs copy s (that device has no 3D textures: the effect never draws through them there).
Shader "Hidden/VolumeLookup" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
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
varying mediump vec2 uv;
void main() {
 highp vec4 o = TEX(_MainTex, uv);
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
uniform highp sampler3D _VolumeTex;
uniform highp float _VolumeScale;
uniform highp float _VolumeOffset;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec4 o = vec4(TEX3(_VolumeTex, s.rgb * _VolumeScale + _VolumeOffset).rgb, s.a);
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
varying mediump vec2 uv;
void main() {
 highp vec4 o = TEX(_MainTex, uv);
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
uniform highp sampler3D _VolumeTex;
uniform highp float _VolumeScale;
uniform highp float _VolumeOffset;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 g = TEX3(_VolumeTex, sqrt(s.rgb) * _VolumeScale + _VolumeOffset).rgb;
 highp vec4 o = vec4(g * g, s.a);
 _glesFragColor = o;
}
#endif
" }
  }
 }
}
Fallback Off
}
