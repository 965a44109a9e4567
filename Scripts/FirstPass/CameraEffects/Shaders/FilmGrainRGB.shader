// The grey film grain: s = _MainTex, G = _GrainTex(uv _GrainOffsetScale.zw + _GrainOffsetScale.xy) - 0.5,
// S = _ScratchTex(uv _ScratchOffsetScale.zw + _ScratchOffsetScale.xy).r - 0.5, k = _GrainStrength;
// out = (s.rgb + G.r k.x + S k.y, s.a).
Shader "Hidden/FilmGrainRGB" {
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
 return vec4(s.rgb + vec3(GrainAt().r * _GrainStrength.x + ScratchAt() * _GrainStrength.y), s.a);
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
 return vec4(s.rgb + vec3(GrainAt().r * _GrainStrength.x + ScratchAt() * _GrainStrength.y), s.a);
}
void main() { _glesFragColor = Grain(); }
#endif
" }
  }
 }
}
Fallback Off
}
