// The celebration particles' fading material: one alpha-blended pass, fragment = _MainTex(uv) * vertex colour *
// _TintColor with its alpha times _Intensity (1 opaque as drawn, 0 gone).
Shader "Particles/Burst Fade" {
Properties {
 _MainTex ("Particle Texture", 2D) = "white" {}
 _TintColor ("Tint", Color) = (1, 1, 1, 1)
 _Intensity ("Fade", Float) = 1
}
SubShader {
 Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
 Pass {
  Cull Off
  Lighting Off
  ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _TintColor;
uniform highp float _Intensity;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { lowp vec4 c = texture2D(_MainTex, uv) * tint * _TintColor; gl_FragColor = vec4(c.rgb, c.a * _Intensity); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 tint;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform lowp vec4 _TintColor;
uniform highp float _Intensity;
in lowp vec4 tint;
in mediump vec2 uv;
void main() { lowp vec4 c = texture(_MainTex, uv) * tint * _TintColor; _glesFragColor = vec4(c.rgb, c.a * _Intensity); }
#endif
" }
  }
 }
}
Fallback Off
}
