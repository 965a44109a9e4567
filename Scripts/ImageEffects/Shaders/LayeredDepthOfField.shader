// The layered depth of field's main passes. s = _MainTex, C = _CurveParams (near term, far term, half the focus
// size, focus depth 0..1), D = 1 / (_ZBufferParams.x depth + _ZBufferParams.y) from the depth texture's r,
// far amount clamp((D - C.w - C.z) C.y), near amount clamp((C.w - C.z - D) C.x).
// Pass 3: (s.rgb, far amount). Pass 5: (s.rgb, near amount). Pass 6: the mean of four samples half a texel off.
// Pass 0: mix(s, _DefocusTex, s.a), alpha s.a. Pass 4: mix(s, _ForegroundTex, clamp(max(s.a, F.a) _Extrusion)).
// Passes 2 and 1: the background and the two layers' amounts shown as colours. Pass 8: s added onto the target.
// Pass 11: the bright spots: s times its alpha where Luma(s) reaches _SpotThreshold.y and exceeds the mean of four
// samples 1.5 texels away by _SpotThreshold.x, else 0. Other passes copy. Luma(c) = 0.3 r + 0.59 g + 0.11 b.
Shader "Hidden/LayeredDepthOfField" {
Properties {
 _MainTex ("Source", 2D) = "black" {}
 _CurveParams ("Curve", Vector) = (1, 1, 0, 0.1)
 _Extrusion ("Extrusion", Float) = 1.15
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
uniform highp sampler2D _DefocusTex;
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_DefocusTex, uv).rgb, TEX(_MainTex, uv).a), TEX(_MainTex, uv).a); }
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
uniform highp sampler2D _DefocusTex;
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_DefocusTex, uv).rgb, TEX(_MainTex, uv).a), TEX(_MainTex, uv).a); }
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
uniform highp sampler2D _ForegroundTex;
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).a, TEX(_ForegroundTex, uv).a, 0.0, 1.0); }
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
uniform highp sampler2D _ForegroundTex;
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).a, TEX(_ForegroundTex, uv).a, 0.0, 1.0); }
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

void main() { gl_FragColor = vec4(TEX(_MainTex, uv).a, 0.0, 1.0 - TEX(_MainTex, uv).a, 1.0); }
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

void main() { _glesFragColor = vec4(TEX(_MainTex, uv).a, 0.0, 1.0 - TEX(_MainTex, uv).a, 1.0); }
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CurveParams;
highp float Depth01() { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, uv).r + _ZBufferParams.y); }
highp float Far() { return clamp((Depth01() - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0); }
highp float Near() { return clamp((_CurveParams.w - _CurveParams.z - Depth01()) * _CurveParams.x, 0.0, 1.0); }
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb, Far()); }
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CurveParams;
highp float Depth01() { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, uv).r + _ZBufferParams.y); }
highp float Far() { return clamp((Depth01() - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0); }
highp float Near() { return clamp((_CurveParams.w - _CurveParams.z - Depth01()) * _CurveParams.x, 0.0, 1.0); }
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb, Far()); }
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
uniform highp sampler2D _ForegroundTex;
uniform highp float _Extrusion;
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_ForegroundTex, uv).rgb, clamp(max(TEX(_MainTex, uv).a, TEX(_ForegroundTex, uv).a) * _Extrusion, 0.0, 1.0)), 1.0); }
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
uniform highp sampler2D _ForegroundTex;
uniform highp float _Extrusion;
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_ForegroundTex, uv).rgb, clamp(max(TEX(_MainTex, uv).a, TEX(_ForegroundTex, uv).a) * _Extrusion, 0.0, 1.0)), 1.0); }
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CurveParams;
highp float Depth01() { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, uv).r + _ZBufferParams.y); }
highp float Far() { return clamp((Depth01() - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0); }
highp float Near() { return clamp((_CurveParams.w - _CurveParams.z - Depth01()) * _CurveParams.x, 0.0, 1.0); }
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb, Near()); }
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CurveParams;
highp float Depth01() { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, uv).r + _ZBufferParams.y); }
highp float Far() { return clamp((Depth01() - _CurveParams.w - _CurveParams.z) * _CurveParams.y, 0.0, 1.0); }
highp float Near() { return clamp((_CurveParams.w - _CurveParams.z - Depth01()) * _CurveParams.x, 0.0, 1.0); }
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb, Near()); }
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

void main() { gl_FragColor = (TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, -0.5)) + TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.5, -0.5)) + TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, 0.5)) + TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.5, 0.5))) * 0.25; }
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

void main() { _glesFragColor = (TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, -0.5)) + TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.5, -0.5)) + TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, 0.5)) + TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.5, 0.5))) * 0.25; }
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
  Blend One One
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
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
uniform highp vec4 _SpotThreshold;
highp vec4 Spot() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 around = (TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(1.5, 0.0)) + TEX(_MainTex, uv - _MainTex_TexelSize.xy * vec2(1.5, 0.0)) + TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.0, 1.5)) + TEX(_MainTex, uv - _MainTex_TexelSize.xy * vec2(0.0, 1.5))).rgb * 0.25;
 highp float lit = step(_SpotThreshold.y, Luma(s.rgb)) * step(_SpotThreshold.x, Luma(s.rgb) - Luma(around));
 return vec4(s.rgb * lit * s.a, lit * s.a);
}
void main() { gl_FragColor = Spot(); }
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
uniform highp vec4 _SpotThreshold;
highp vec4 Spot() {
 highp vec4 s = TEX(_MainTex, uv);
 highp vec3 around = (TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(1.5, 0.0)) + TEX(_MainTex, uv - _MainTex_TexelSize.xy * vec2(1.5, 0.0)) + TEX(_MainTex, uv + _MainTex_TexelSize.xy * vec2(0.0, 1.5)) + TEX(_MainTex, uv - _MainTex_TexelSize.xy * vec2(0.0, 1.5))).rgb * 0.25;
 highp float lit = step(_SpotThreshold.y, Luma(s.rgb)) * step(_SpotThreshold.x, Luma(s.rgb) - Luma(around));
 return vec4(s.rgb * lit * s.a, lit * s.a);
}
void main() { _glesFragColor = Spot(); }
#endif
" }
  }
 }
}
Fallback Off
}
