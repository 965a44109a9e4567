// The light shafts: s = _MainTex, L = _LightPosition (viewport x, y; w the reach), r = |uv - L.xy|,
// F(m) = s mix(_Falloff, 1, m) clamp(L.w - r), m 1 where the pixel shows the sky, else 0.
// Pass 0: screen, 1 - (1 - s)(1 - clamp(_ShaftsTex _ShaftColor)), alpha s.a.
// Pass 1: the radial step, the mean of s(uv + k (L.xy - uv) _BlurStep.xy), k = 0..5.
// Pass 2: F(m), m = 1 where 1 / (_ZBufferParams.x D + _ZBufferParams.y) > 0.99 (D the stored depth, from r).
// Pass 3: F(m), m = 1 where |s - _SkyCopy| summed over r, g, b is below 0.2.
// Pass 4: add, s + _ShaftsTex _ShaftColor, alpha s.a.
Shader "Hidden/LightShafts" {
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
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform sampler2D _ShaftsTex;
uniform highp vec4 _ShaftColor;
highp vec4 Combine() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 shaft = clamp(TEX(_ShaftsTex, uv).rgb * _ShaftColor.rgb, 0.0, 1.0);
 return vec4(1.0 - (1.0 - s.rgb) * (1.0 - shaft), s.a);
}
void main() { gl_FragColor = Combine(); }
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
out lowp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform sampler2D _ShaftsTex;
uniform highp vec4 _ShaftColor;
highp vec4 Combine() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 shaft = clamp(TEX(_ShaftsTex, uv).rgb * _ShaftColor.rgb, 0.0, 1.0);
 return vec4(1.0 - (1.0 - s.rgb) * (1.0 - shaft), s.a);
}
void main() { _glesFragColor = Combine(); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform highp vec4 _BlurStep;
highp vec4 RadialBlur() {
 highp vec2 step = (_LightPosition.xy - uv) * _BlurStep.xy;
 highp vec4 sum = vec4(0.0);
 for (int k = 0; k < 6; ++k)
  sum += TEX(_MainTex, uv + step * float(k));
 return sum / 6.0;
}
void main() { gl_FragColor = RadialBlur(); }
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
out lowp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform highp vec4 _BlurStep;
highp vec4 RadialBlur() {
 highp vec2 step = (_LightPosition.xy - uv) * _BlurStep.xy;
 highp vec4 sum = vec4(0.0);
 for (int k = 0; k < 6; ++k)
  sum += TEX(_MainTex, uv + step * float(k));
 return sum / 6.0;
}
void main() { _glesFragColor = RadialBlur(); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
highp vec4 DepthFill() {
 highp float depth = 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 return Fill(depth > 0.99 ? 1.0 : 0.0);
}
void main() { gl_FragColor = DepthFill(); }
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
out lowp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
highp vec4 DepthFill() {
 highp float depth = 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 return Fill(depth > 0.99 ? 1.0 : 0.0);
}
void main() { _glesFragColor = DepthFill(); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform sampler2D _SkyCopy;
highp vec4 SkyFill() {
 highp vec3 d = abs(TEX(_MainTex, uv).rgb - TEX(_SkyCopy, uv).rgb);
 return Fill(d.r + d.g + d.b < 0.2 ? 1.0 : 0.0);
}
void main() { gl_FragColor = SkyFill(); }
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
out lowp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform sampler2D _SkyCopy;
highp vec4 SkyFill() {
 highp vec3 d = abs(TEX(_MainTex, uv).rgb - TEX(_SkyCopy, uv).rgb);
 return Fill(d.r + d.g + d.b < 0.2 ? 1.0 : 0.0);
}
void main() { _glesFragColor = SkyFill(); }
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
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform sampler2D _ShaftsTex;
uniform highp vec4 _ShaftColor;
highp vec4 Add() {
 highp vec4 s = TEX(_MainTex, uv);
 return vec4(s.rgb + TEX(_ShaftsTex, uv).rgb * _ShaftColor.rgb, s.a);
}
void main() { gl_FragColor = Add(); }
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
out lowp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp vec4 _LightPosition;
uniform highp float _Falloff;
highp vec4 Fill(highp float sky) {
 highp float reach = clamp(_LightPosition.w - distance(uv, _LightPosition.xy), 0.0, 1.0);
 return TEX(_MainTex, uv) * mix(_Falloff, 1.0, sky) * reach;
}
uniform sampler2D _ShaftsTex;
uniform highp vec4 _ShaftColor;
highp vec4 Add() {
 highp vec4 s = TEX(_MainTex, uv);
 return vec4(s.rgb + TEX(_ShaftsTex, uv).rgb * _ShaftColor.rgb, s.a);
}
void main() { _glesFragColor = Add(); }
#endif
" }
  }
 }
}
Fallback Off
}
