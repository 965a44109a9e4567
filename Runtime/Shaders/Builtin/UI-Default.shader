Shader "UI/Default" {
Properties {
 _MainTex ("Texture", 2D) = "white" {}
 _Stencil ("Stencil Reference", Float) = 0
 _StencilOp ("Stencil Operation", Float) = 0
 _ColorMask ("Color Mask", Float) = 15
}
SubShader {
 Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
 Pass {
  Cull Off
  Lighting Off
  ZWrite Off
  ZTest [nerra_GUIZTestMode]
  Blend SrcAlpha OneMinusSrcAlpha
  ColorMask [_ColorMask]
  Stencil {
   Ref [_Stencil]
   Comp Equal
   Pass [_StencilOp]
  }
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
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) * tint; }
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
uniform sampler2D _MainTex;
in lowp vec4 tint;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = texture(_MainTex, uv) * tint; }
#endif
" }
  }
 }
}
Fallback Off
}
