Shader "VertexLit" {
Properties {
 _Color ("Main Color", Color) = (1,1,1,1)
 _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
 Tags { "RenderType"="Opaque" }
 Pass {
  Tags { "LightMode"="Vertex" }
  Material { Diffuse [_Color] Ambient [_Color] }
  Lighting On
  SetTexture [_MainTex] { Combine texture * primary DOUBLE, texture * primary }
 }
 Pass {
  Tags { "LightMode"="VertexLM" }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 nerra_LightmapST;
varying mediump vec2 uv;
varying mediump vec2 lightmapUV;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 lightmapUV = _glesMultiTexCoord1.xy * nerra_LightmapST.xy + nerra_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D nerra_Lightmap;
varying mediump vec2 uv;
varying mediump vec2 lightmapUV;
void main() { gl_FragColor = texture2D(_MainTex, uv) * _Color * texture2D(nerra_Lightmap, lightmapUV); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 nerra_LightmapST;
out mediump vec2 uv;
out mediump vec2 lightmapUV;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 lightmapUV = _glesMultiTexCoord1.xy * nerra_LightmapST.xy + nerra_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D nerra_Lightmap;
in mediump vec2 uv;
in mediump vec2 lightmapUV;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = texture(_MainTex, uv) * _Color * texture(nerra_Lightmap, lightmapUV); }
#endif
" }
  }
 }
}
Fallback Off
}
