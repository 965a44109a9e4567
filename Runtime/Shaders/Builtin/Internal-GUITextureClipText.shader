Shader "Hidden/Internal-GUITextureClipText" {
Properties {
 _MainTex ("Texture", 2D) = "white" {}
}
SubShader {
 Tags { "RenderType"="Overlay" }
 Pass {
  ZWrite Off ZTest Always Cull Off Lighting Off Fog { Mode Off }
  Blend SrcAlpha OneMinusSrcAlpha
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _GUIClipTextureMatrix;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 clipUV;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 clipUV;
void main() { lowp vec4 c = tint; c.a *= texture2D(_MainTex, uv).a * texture2D(_GUIClipTexture, clipUV).a; gl_FragColor = c; }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _MainTex_ST;
uniform highp mat4 _GUIClipTextureMatrix;
out lowp vec4 tint;
out mediump vec2 uv;
out highp vec2 clipUV;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
in lowp vec4 tint;
in mediump vec2 uv;
in highp vec2 clipUV;
out lowp vec4 _glesFragColor;
void main() { lowp vec4 c = tint; c.a *= texture(_MainTex, uv).a * texture(_GUIClipTexture, clipUV).a; _glesFragColor = c; }
#endif
" }
  }
 }
}
Fallback Off
}
