// The scatter depth of field. s = _MainTex, t = its texel size, C = _CurveParams (1, aperture, range / 10, focus
// depth 0..1), D = 1 / (_ZBufferParams.x depth + _ZBufferParams.y) from the depth texture's r,
// A(b) = clamp(100 C.y max(0, b - 0.01 C.z)) the blur amount of a depth b beyond the focus, o = _Offsets.
// Pass 0: (s.rgb, A(|D - C.w|)). Pass 4: (s.rgb, A(C.w - D)), the near range only. Passes 2 and 19: the mean of five
// samples at uv + o.xy t k / 2, k = -2..2. Pass 3: s premultiplied by its alpha, over the target. Passes 5 and 21:
// seven samples at uv + o.xy t k / 3, colour weighted by alpha + 0.001, alpha their mean. Pass 6: the mean of four
// samples half a texel off. Pass 15: the same, colour weighted by alpha, alpha their maximum. Passes 11 and 17: a
// disc of one or two rings of eight samples at radius o.y s.a ring / rings texels, weighted by alpha, alpha kept.
// Pass 9: mix(s, _LowResTex, max(s.a, _NearBlurTex.a)); pass 12: mix(s, _LowResTex, s.a); pass 18 as 12 with the
// low texture sampled half a texel either side; pass 13: (s.rgb, max(s.a, _NearBlurTex.a)); pass 16: the amount as
// red against blue. Other passes copy.
Shader "Hidden/ScatterDepthOfField" {
Properties {
 _MainTex ("Source", 2D) = "black" {}
 _CurveParams ("Curve", Vector) = (1, 0.05, 1.15, 0)
 _Offsets ("Offsets", Vector) = (0, 1, 0, 1)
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
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CurveParams;
highp float Depth01() { return 1.0 / (_ZBufferParams.x * TEX(_CameraDepthTexture, uv).r + _ZBufferParams.y); }
highp float Amount(highp float beyond) { return clamp(100.0 * _CurveParams.y * max(0.0, beyond - 0.01 * _CurveParams.z), 0.0, 1.0); }
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb, Amount(abs(Depth01() - _CurveParams.w))); }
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
highp float Amount(highp float beyond) { return clamp(100.0 * _CurveParams.y * max(0.0, beyond - 0.01 * _CurveParams.z), 0.0, 1.0); }
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb, Amount(abs(Depth01() - _CurveParams.w))); }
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
uniform highp vec4 _Offsets;
highp vec4 Spread() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * _MainTex_TexelSize.xy * float(k) / 2.0);
  sum += c;
 }
 return sum / 5.0;
}
void main() { gl_FragColor = Spread(); }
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
highp vec4 Spread() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * _MainTex_TexelSize.xy * float(k) / 2.0);
  sum += c;
 }
 return sum / 5.0;
}
void main() { _glesFragColor = Spread(); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Blend One OneMinusSrcAlpha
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

void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb * TEX(_MainTex, uv).a, TEX(_MainTex, uv).a); }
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

void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb * TEX(_MainTex, uv).a, TEX(_MainTex, uv).a); }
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
highp float Amount(highp float beyond) { return clamp(100.0 * _CurveParams.y * max(0.0, beyond - 0.01 * _CurveParams.z), 0.0, 1.0); }
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb, Amount(_CurveParams.w - Depth01())); }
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
highp float Amount(highp float beyond) { return clamp(100.0 * _CurveParams.y * max(0.0, beyond - 0.01 * _CurveParams.z), 0.0, 1.0); }
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb, Amount(_CurveParams.w - Depth01())); }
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
highp vec4 Weighted() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -3; k <= 3; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * _MainTex_TexelSize.xy * float(k) / 3.0);
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, c.a);
  weight += w;
 }
 return vec4(sum.rgb / weight, sum.a / 7.0);
}
void main() { gl_FragColor = Weighted(); }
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
highp vec4 Weighted() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -3; k <= 3; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * _MainTex_TexelSize.xy * float(k) / 3.0);
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, c.a);
  weight += w;
 }
 return vec4(sum.rgb / weight, sum.a / 7.0);
}
void main() { _glesFragColor = Weighted(); }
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
uniform highp sampler2D _LowResTex;
uniform highp sampler2D _NearBlurTex;
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_LowResTex, uv).rgb, max(TEX(_MainTex, uv).a, TEX(_NearBlurTex, uv).a)), 1.0); }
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
uniform highp sampler2D _LowResTex;
uniform highp sampler2D _NearBlurTex;
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_LowResTex, uv).rgb, max(TEX(_MainTex, uv).a, TEX(_NearBlurTex, uv).a)), 1.0); }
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
uniform highp vec4 _Offsets;
highp vec4 Disc() {
 highp vec4 centre = TEX(_MainTex, uv);
 highp vec4 sum = vec4(centre.rgb * (centre.a + 0.001), centre.a);
 highp float weight = centre.a + 0.001;
 for (int ring = 1; ring <= 1; ++ring)
  for (int k = 0; k < 8; ++k) {
   highp float angle = float(k) * 0.785398 + float(ring) * 0.392699;
   highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _Offsets.y * centre.a * float(ring) / 1.0 * _MainTex_TexelSize.xy;
   highp vec4 c = TEX(_MainTex, at);
   highp float w = c.a + 0.001;
   sum += vec4(c.rgb * w, 0.0);
   weight += w;
  }
 return vec4(sum.rgb / weight, centre.a);
}
void main() { gl_FragColor = Disc(); }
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
highp vec4 Disc() {
 highp vec4 centre = TEX(_MainTex, uv);
 highp vec4 sum = vec4(centre.rgb * (centre.a + 0.001), centre.a);
 highp float weight = centre.a + 0.001;
 for (int ring = 1; ring <= 1; ++ring)
  for (int k = 0; k < 8; ++k) {
   highp float angle = float(k) * 0.785398 + float(ring) * 0.392699;
   highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _Offsets.y * centre.a * float(ring) / 1.0 * _MainTex_TexelSize.xy;
   highp vec4 c = TEX(_MainTex, at);
   highp float w = c.a + 0.001;
   sum += vec4(c.rgb * w, 0.0);
   weight += w;
  }
 return vec4(sum.rgb / weight, centre.a);
}
void main() { _glesFragColor = Disc(); }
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
uniform highp sampler2D _LowResTex;
uniform highp sampler2D _NearBlurTex;
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_LowResTex, uv).rgb, TEX(_MainTex, uv).a), 1.0); }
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
uniform highp sampler2D _LowResTex;
uniform highp sampler2D _NearBlurTex;
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb, TEX(_LowResTex, uv).rgb, TEX(_MainTex, uv).a), 1.0); }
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
uniform highp sampler2D _NearBlurTex;
void main() { gl_FragColor = vec4(TEX(_MainTex, uv).rgb, max(TEX(_MainTex, uv).a, TEX(_NearBlurTex, uv).a)); }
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
uniform highp sampler2D _NearBlurTex;
void main() { _glesFragColor = vec4(TEX(_MainTex, uv).rgb, max(TEX(_MainTex, uv).a, TEX(_NearBlurTex, uv).a)); }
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
highp vec4 Reduce() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 highp float most = 0.0;
 for (int k = 0; k < 4; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _MainTex_TexelSize.xy * (vec2(float(k - (k / 2) * 2), float(k / 2)) - 0.5));
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, 0.0);
  weight += w;
  most = max(most, c.a);
 }
 return vec4(sum.rgb / weight, most);
}
void main() { gl_FragColor = Reduce(); }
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
highp vec4 Reduce() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 highp float most = 0.0;
 for (int k = 0; k < 4; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _MainTex_TexelSize.xy * (vec2(float(k - (k / 2) * 2), float(k / 2)) - 0.5));
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, 0.0);
  weight += w;
  most = max(most, c.a);
 }
 return vec4(sum.rgb / weight, most);
}
void main() { _glesFragColor = Reduce(); }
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
uniform highp vec4 _Offsets;
highp vec4 Disc() {
 highp vec4 centre = TEX(_MainTex, uv);
 highp vec4 sum = vec4(centre.rgb * (centre.a + 0.001), centre.a);
 highp float weight = centre.a + 0.001;
 for (int ring = 1; ring <= 2; ++ring)
  for (int k = 0; k < 8; ++k) {
   highp float angle = float(k) * 0.785398 + float(ring) * 0.392699;
   highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _Offsets.y * centre.a * float(ring) / 2.0 * _MainTex_TexelSize.xy;
   highp vec4 c = TEX(_MainTex, at);
   highp float w = c.a + 0.001;
   sum += vec4(c.rgb * w, 0.0);
   weight += w;
  }
 return vec4(sum.rgb / weight, centre.a);
}
void main() { gl_FragColor = Disc(); }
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
highp vec4 Disc() {
 highp vec4 centre = TEX(_MainTex, uv);
 highp vec4 sum = vec4(centre.rgb * (centre.a + 0.001), centre.a);
 highp float weight = centre.a + 0.001;
 for (int ring = 1; ring <= 2; ++ring)
  for (int k = 0; k < 8; ++k) {
   highp float angle = float(k) * 0.785398 + float(ring) * 0.392699;
   highp vec2 at = uv + vec2(cos(angle), sin(angle)) * _Offsets.y * centre.a * float(ring) / 2.0 * _MainTex_TexelSize.xy;
   highp vec4 c = TEX(_MainTex, at);
   highp float w = c.a + 0.001;
   sum += vec4(c.rgb * w, 0.0);
   weight += w;
  }
 return vec4(sum.rgb / weight, centre.a);
}
void main() { _glesFragColor = Disc(); }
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
uniform highp sampler2D _LowResTex;
uniform highp sampler2D _NearBlurTex;
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb, (TEX(_LowResTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, 0.0)) + TEX(_LowResTex, uv + _MainTex_TexelSize.xy * vec2(0.5, 0.0))).rgb * 0.5, TEX(_MainTex, uv).a), 1.0); }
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
uniform highp sampler2D _LowResTex;
uniform highp sampler2D _NearBlurTex;
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb, (TEX(_LowResTex, uv + _MainTex_TexelSize.xy * vec2(-0.5, 0.0)) + TEX(_LowResTex, uv + _MainTex_TexelSize.xy * vec2(0.5, 0.0))).rgb * 0.5, TEX(_MainTex, uv).a), 1.0); }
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
highp vec4 Spread() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * _MainTex_TexelSize.xy * float(k) / 2.0);
  sum += c;
 }
 return sum / 5.0;
}
void main() { gl_FragColor = Spread(); }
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
highp vec4 Spread() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -2; k <= 2; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * _MainTex_TexelSize.xy * float(k) / 2.0);
  sum += c;
 }
 return sum / 5.0;
}
void main() { _glesFragColor = Spread(); }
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
uniform highp vec4 _Offsets;
highp vec4 Weighted() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -3; k <= 3; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * _MainTex_TexelSize.xy * float(k) / 3.0);
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, c.a);
  weight += w;
 }
 return vec4(sum.rgb / weight, sum.a / 7.0);
}
void main() { gl_FragColor = Weighted(); }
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
highp vec4 Weighted() {
 highp vec4 sum = vec4(0.0);
 highp float weight = 0.0;
 for (int k = -3; k <= 3; ++k) {
  highp vec4 c = TEX(_MainTex, uv + _Offsets.xy * _MainTex_TexelSize.xy * float(k) / 3.0);
  highp float w = c.a + 0.001;
  sum += vec4(c.rgb * w, c.a);
  weight += w;
 }
 return vec4(sum.rgb / weight, sum.a / 7.0);
}
void main() { _glesFragColor = Weighted(); }
#endif
" }
  }
 }
}
Fallback Off
}
