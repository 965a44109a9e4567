// The glow's blur and streaks, o = _Offsets.xy, P = _ThresholdPair: pass 0 a copy; pass 1 the streak's stretch,
// the mean of s(uv + k o _Stretch / 4), k = -2..2; pass 2 the streak threshold max(s - P.x, 0) min(P.y, 65504);
// pass 3 the streak tint, mix(Luma(s), s, _Saturation) _StreakTint; pass 4 the separable blur, weights
// (1 2 3 4 3 2 1) / 16 at uv + k o, k = -3..3. Luma(c) = 0.3 r + 0.59 g + 0.11 b.
Shader "Hidden/GlowBlur" {
Properties {
 _MainTex ("Source", 2D) = "black" {}
 _Saturation ("Saturation", Float) = 1
 _StreakTint ("Streak tint", Vector) = (1, 1, 1, 1)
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
uniform highp vec4 _Offsets;
uniform highp float _Stretch;
highp vec4 Stretch() {
 highp vec4 sum = vec4(0.0);
 for (int k = -2; k <= 2; ++k)
  sum += TEX(_MainTex, uv + _Offsets.xy * (float(k) * _Stretch * 0.25));
 return sum / 5.0;
}
void main() { gl_FragColor = Stretch(); }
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
uniform highp float _Stretch;
highp vec4 Stretch() {
 highp vec4 sum = vec4(0.0);
 for (int k = -2; k <= 2; ++k)
  sum += TEX(_MainTex, uv + _Offsets.xy * (float(k) * _Stretch * 0.25));
 return sum / 5.0;
}
void main() { _glesFragColor = Stretch(); }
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
uniform highp vec4 _ThresholdPair;
void main() { gl_FragColor = max(TEX(_MainTex, uv) - vec4(_ThresholdPair.x), vec4(0.0)) * min(_ThresholdPair.y, 65504.0); }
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
uniform highp vec4 _ThresholdPair;
void main() { _glesFragColor = max(TEX(_MainTex, uv) - vec4(_ThresholdPair.x), vec4(0.0)) * min(_ThresholdPair.y, 65504.0); }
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
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
uniform highp float _Saturation;
uniform highp vec4 _StreakTint;
highp vec4 Tint() { highp vec4 s = TEX(_MainTex, uv); return mix(vec4(Luma(s.rgb)), s, _Saturation) * _StreakTint; }
void main() { gl_FragColor = Tint(); }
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
uniform highp float _Saturation;
uniform highp vec4 _StreakTint;
highp vec4 Tint() { highp vec4 s = TEX(_MainTex, uv); return mix(vec4(Luma(s.rgb)), s, _Saturation) * _StreakTint; }
void main() { _glesFragColor = Tint(); }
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
