// Grain(s, n) = s + a c I.z (a > 0 ? I.y (1 - s) : I.x s) per channel, a = (n - M.x) (n > M.x ? M.y : -M.z),
// M = _MidPoint, c = _ChannelIntensity, I = _Intensity, s = the image (_MainTex at the screen position), n the noise.
// Grid noise n = _NoiseTex(uv + (63 cell + fract(_FrameNumber 0.618034)) e).rgb, e = _NoiseTex_TexelSize.xy: 64 noise
// texels across a cell from its random window, shifted by the frame; mono n = n.rrr.
// Pass 0: (Grain(s, n), 1) on the grid. Pass 1: the same with mono n. Pass 2: (n, 1) on the grid, the grain buffer. Pass 3: (mono n, 1).
// Pass 4 (blit): (Grain(s, _NoiseTex(uv).rgb), 1), the soft grain.
Shader "Hidden/NoiseGrainAdvanced" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _NoiseTex ("Noise", 2D) = "grey" {}
 _ChannelIntensity ("Channels", Vector) = (1, 1, 1, 0)
 _MidPoint ("Mid point", Vector) = (0.2, 1.25, -5, 0)
 _Intensity ("Intensity", Vector) = (0.125, 0.25, 0.25, 0)
 _FrameNumber ("Frame", Float) = 0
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
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { gl_FragColor = vec4(Grain(TEX(_MainTex, screen).rgb, Noise()), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec2 cell;
out highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
in highp vec2 cell;
in highp vec2 screen;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { _glesFragColor = vec4(Grain(TEX(_MainTex, screen).rgb, Noise()), 1.0); }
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
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { gl_FragColor = vec4(Grain(TEX(_MainTex, screen).rgb, Noise().rrr), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec2 cell;
out highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
in highp vec2 cell;
in highp vec2 screen;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { _glesFragColor = vec4(Grain(TEX(_MainTex, screen).rgb, Noise().rrr), 1.0); }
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
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { gl_FragColor = vec4(Noise(), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec2 cell;
out highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
in highp vec2 cell;
in highp vec2 screen;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { _glesFragColor = vec4(Noise(), 1.0); }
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
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { gl_FragColor = vec4(Noise().rrr, 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec2 cell;
out highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
in highp vec2 cell;
in highp vec2 screen;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { _glesFragColor = vec4(Noise().rrr, 1.0); }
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
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
varying highp vec2 cell;
varying highp vec2 screen;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { gl_FragColor = vec4(Grain(TEX(_MainTex, uv).rgb, TEX(_NoiseTex, uv).rgb), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec2 cell;
out highp vec2 screen;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; cell = _glesMultiTexCoord1.xy; screen = _glesVertex.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
in highp vec2 cell;
in highp vec2 screen;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp sampler2D _NoiseTex;
uniform highp vec4 _ChannelIntensity;
uniform highp vec4 _MidPoint;
uniform highp vec4 _Intensity;
uniform highp vec4 _NoiseTex_TexelSize;
uniform highp float _FrameNumber;
highp vec3 Grain(highp vec3 s, highp vec3 n) {
 highp vec3 a = (n - _MidPoint.x) * mix(vec3(-_MidPoint.z), vec3(_MidPoint.y), step(vec3(_MidPoint.x), n));
 highp vec3 k = a * _ChannelIntensity.rgb * _Intensity.z;
 return s + k * mix(_Intensity.x * s, _Intensity.y * (1.0 - s), step(vec3(0.0), a));
}
highp vec3 Noise() { return TEX(_NoiseTex, uv + (63.0 * cell + fract(_FrameNumber * 0.618034)) * _NoiseTex_TexelSize.xy).rgb; }
void main() { _glesFragColor = vec4(Grain(TEX(_MainTex, uv).rgb, TEX(_NoiseTex, uv).rgb), 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
