// The vignette's first stage: s = _MainTex, b = _BlurredTex, p = (uv - 0.5) 2, d = dot(p, p) / 2 (0 centre, 1 corner).
// Pass 0: mix(s, b, clamp(d _BlurAmount, 0, 1)) (1 - d _Intensity), alpha 1.
Shader "Hidden/VignetteMask" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _BlurredTex ("Blurred", 2D) = "black" {}
 _Intensity ("Intensity", Float) = 0.375
 _BlurAmount ("Blur", Float) = 0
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
uniform highp float _Intensity;
uniform highp float _BlurAmount;
highp vec4 Mask() {
 highp vec2 p = (uv - 0.5) * 2.0;
 highp float d = dot(p, p) * 0.5;
 highp vec3 c = mix(TEX(_MainTex, uv).rgb, TEX(_BlurredTex, uv).rgb, clamp(d * _BlurAmount, 0.0, 1.0));
 return vec4(c * (1.0 - d * _Intensity), 1.0);
}
void main() { gl_FragColor = Mask(); }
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
uniform highp float _Intensity;
uniform highp float _BlurAmount;
highp vec4 Mask() {
 highp vec2 p = (uv - 0.5) * 2.0;
 highp float d = dot(p, p) * 0.5;
 highp vec3 c = mix(TEX(_MainTex, uv).rgb, TEX(_BlurredTex, uv).rgb, clamp(d * _BlurAmount, 0.0, 1.0));
 return vec4(c * (1.0 - d * _Intensity), 1.0);
}
void main() { _glesFragColor = Mask(); }
#endif
" }
  }
 }
}
Fallback Off
}
