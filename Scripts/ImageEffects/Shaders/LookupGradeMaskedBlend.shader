// The colour lookup blend with a mask: s = _MainTex, N the strip's height (_LookupInvSize = 1 / N, _LookupInvWidth = 1 / (N N),
// _LookupSizeLess2 = N - 2, _LookupInner = (N - 2) / N), m = N - 1, c = clamp(s.rgb, 0, 1), k = c.b m,
// k0 = min(floor(k), m - 1); L(T) = mix(T(u, v), T(u + 1 / N, v), k - k0) with u = (k0 N + 0.5 + c.r m) / (N N),
// v = (0.5 + c.g m) / N (slice k0 of the strip, green up its rows).
// One pass: mix(s.rgb, mix(L(_LookupTex), L(_NextLookupTex), _Blend), _MaskTex(uv).a); alpha s.a.
Shader "Hidden/LookupGradeMaskedBlend" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _LookupTex ("Lookup", 2D) = "white" {}
 _NextLookupTex ("Next lookup", 2D) = "white" {}
 _MaskTex ("Mask", 2D) = "white" {}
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
uniform highp sampler2D _LookupTex;
uniform highp sampler2D _NextLookupTex;
uniform highp sampler2D _MaskTex;
uniform highp float _LookupInvSize;
uniform highp float _LookupInvWidth;
uniform highp float _LookupSizeLess2;
uniform highp float _LookupInner;
uniform highp float _Blend;
highp vec3 Look(highp sampler2D t, highp vec3 c) {
 c = clamp(c, 0.0, 1.0);
 highp float m = _LookupSizeLess2 + 1.0;
 highp float k = c.b * m;
 highp float k0 = min(floor(k), m - 1.0);
 highp float u = (k0 / _LookupInvSize + 0.5 + c.r * m) * _LookupInvWidth;
 highp float v = (0.5 + c.g * m) * _LookupInvSize;
 return mix(TEX(t, vec2(u, v)).rgb, TEX(t, vec2(u + _LookupInvSize, v)).rgb, k - k0);
}
varying mediump vec2 uv;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 g = mix(s.rgb, mix(Look(_LookupTex, s.rgb), Look(_NextLookupTex, s.rgb), _Blend), TEX(_MaskTex, uv).a);
 highp vec4 o = vec4(g, s.a);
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
uniform highp sampler2D _LookupTex;
uniform highp sampler2D _NextLookupTex;
uniform highp sampler2D _MaskTex;
uniform highp float _LookupInvSize;
uniform highp float _LookupInvWidth;
uniform highp float _LookupSizeLess2;
uniform highp float _LookupInner;
uniform highp float _Blend;
highp vec3 Look(highp sampler2D t, highp vec3 c) {
 c = clamp(c, 0.0, 1.0);
 highp float m = _LookupSizeLess2 + 1.0;
 highp float k = c.b * m;
 highp float k0 = min(floor(k), m - 1.0);
 highp float u = (k0 / _LookupInvSize + 0.5 + c.r * m) * _LookupInvWidth;
 highp float v = (0.5 + c.g * m) * _LookupInvSize;
 return mix(TEX(t, vec2(u, v)).rgb, TEX(t, vec2(u + _LookupInvSize, v)).rgb, k - k0);
}
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 g = mix(s.rgb, mix(Look(_LookupTex, s.rgb), Look(_NextLookupTex, s.rgb), _Blend), TEX(_MaskTex, uv).a);
 highp vec4 o = vec4(g, s.a);
 _glesFragColor = o;
}
#endif
" }
  }
 }
}
Fallback Off
}
