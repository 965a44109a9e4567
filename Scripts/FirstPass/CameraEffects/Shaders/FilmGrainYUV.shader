// The coloured film grain in YUV: G, S and k as in FilmGrainRGB; Y = 0.299 r + 0.587 g + 0.114 b,
// U = 0.492 (b - Y), V = 0.877 (r - Y); (Y, U, V) += G.rgb k.x, Y += S k.y; back: r = Y + 1.14 V,
// g = Y - 0.395 U - 0.581 V, b = Y + 2.032 U; alpha s.a.
Shader "Hidden/FilmGrainYUV" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _GrainTex ("Grain", 2D) = "grey" {}
 _ScratchTex ("Scratches", 2D) = "grey" {}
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
uniform highp sampler2D _GrainTex;
uniform highp sampler2D _ScratchTex;
uniform highp vec4 _GrainOffsetScale;
uniform highp vec4 _ScratchOffsetScale;
uniform highp vec4 _GrainStrength;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 GrainAt() { return TEX(_GrainTex, uv * _GrainOffsetScale.zw + _GrainOffsetScale.xy) - vec4(0.5); }
highp float ScratchAt() { return TEX(_ScratchTex, uv * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).r - 0.5; }

highp vec4 Grain() {
 highp vec4 s = TEX(_MainTex, uv);
 highp float y = dot(s.rgb, vec3(0.299, 0.587, 0.114));
 highp vec3 yuv = vec3(y, 0.492 * (s.b - y), 0.877 * (s.r - y)) + GrainAt().rgb * _GrainStrength.x;
 yuv.x += ScratchAt() * _GrainStrength.y;
 return vec4(yuv.x + 1.14 * yuv.z, yuv.x - 0.395 * yuv.y - 0.581 * yuv.z, yuv.x + 2.032 * yuv.y, s.a);
}
void main() { gl_FragColor = Grain(); }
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
uniform highp sampler2D _GrainTex;
uniform highp sampler2D _ScratchTex;
uniform highp vec4 _GrainOffsetScale;
uniform highp vec4 _ScratchOffsetScale;
uniform highp vec4 _GrainStrength;
highp float Luma(highp vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
highp vec4 GrainAt() { return TEX(_GrainTex, uv * _GrainOffsetScale.zw + _GrainOffsetScale.xy) - vec4(0.5); }
highp float ScratchAt() { return TEX(_ScratchTex, uv * _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).r - 0.5; }

highp vec4 Grain() {
 highp vec4 s = TEX(_MainTex, uv);
 highp float y = dot(s.rgb, vec3(0.299, 0.587, 0.114));
 highp vec3 yuv = vec3(y, 0.492 * (s.b - y), 0.877 * (s.r - y)) + GrainAt().rgb * _GrainStrength.x;
 yuv.x += ScratchAt() * _GrainStrength.y;
 return vec4(yuv.x + 1.14 * yuv.z, yuv.x - 0.395 * yuv.y - 0.581 * yuv.z, yuv.x + 2.032 * yuv.y, s.a);
}
void main() { _glesFragColor = Grain(); }
#endif
" }
  }
 }
}
Fallback Off
}
