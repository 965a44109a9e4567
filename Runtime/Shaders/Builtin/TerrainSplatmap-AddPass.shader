Shader "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" {
Properties {
 _Control ("Control (RGBA)", 2D) = "red" {}
 _Splat3 ("Layer 3 (A)", 2D) = "white" {}
 _Splat2 ("Layer 2 (B)", 2D) = "white" {}
 _Splat1 ("Layer 1 (G)", 2D) = "white" {}
 _Splat0 ("Layer 0 (R)", 2D) = "white" {}
 _Normal3 ("Normal 3 (A)", 2D) = "bump" {}
 _Normal2 ("Normal 2 (B)", 2D) = "bump" {}
 _Normal1 ("Normal 1 (G)", 2D) = "bump" {}
 _Normal0 ("Normal 0 (R)", 2D) = "bump" {}
 _MainTex ("BaseMap (RGB)", 2D) = "white" {}
 _Color ("Main Color", Color) = (1,1,1,1)
}
SubShader {
 Tags { "SplatCount"="4" "Queue"="Geometry-99" "RenderType"="Opaque" }
 Pass {
 Blend One One ZWrite Off Fog { Color (0,0,0,0) }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform mediump vec4 _Splat0_ST;
uniform mediump vec4 _Splat1_ST;
uniform mediump vec4 _Splat2_ST;
uniform mediump vec4 _Splat3_ST;
varying mediump vec2 uv;
void main() {
 lowp vec4 control = texture2D(_Control, uv);
 lowp vec3 colour = control.r * texture2D(_Splat0, uv * _Splat0_ST.xy + _Splat0_ST.zw).rgb;
 colour += control.g * texture2D(_Splat1, uv * _Splat1_ST.xy + _Splat1_ST.zw).rgb;
 colour += control.b * texture2D(_Splat2, uv * _Splat2_ST.xy + _Splat2_ST.zw).rgb;
 colour += control.a * texture2D(_Splat3, uv * _Splat3_ST.xy + _Splat3_ST.zw).rgb;
 gl_FragColor = vec4(colour, 0.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
uniform sampler2D _Splat3;
uniform mediump vec4 _Splat0_ST;
uniform mediump vec4 _Splat1_ST;
uniform mediump vec4 _Splat2_ST;
uniform mediump vec4 _Splat3_ST;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 lowp vec4 control = texture(_Control, uv);
 lowp vec3 colour = control.r * texture(_Splat0, uv * _Splat0_ST.xy + _Splat0_ST.zw).rgb;
 colour += control.g * texture(_Splat1, uv * _Splat1_ST.xy + _Splat1_ST.zw).rgb;
 colour += control.b * texture(_Splat2, uv * _Splat2_ST.xy + _Splat2_ST.zw).rgb;
 colour += control.a * texture(_Splat3, uv * _Splat3_ST.xy + _Splat3_ST.zw).rgb;
 _glesFragColor = vec4(colour, 0.0);
}
#endif
" }
  }
 }
}
Fallback Off
}
