Shader "Nature/Tree Flat" {
Properties {
 _Color ("Main Color", Color) = (1,1,1,1)
 _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
 _Cutoff ("Alpha Cutoff", Range(0,1)) = 0.5
 _Scale ("Tree Scale", Vector) = (1,1,1,1)
}
SubShader {
 Tags { "Queue"="Geometry" "RenderType"="Opaque" }
 // A tree mesh, unlit: the texel times "_Color", cut where the texel's alpha is below "_Cutoff"; the terrain's
 // trees give their width and height scales through "_Scale" (the mesh is not bent).
 Pass {
  Cull Off
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _Scale;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xyz * _Scale.xyz, 1.0); uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
uniform sampler2D _MainTex;
varying mediump vec2 uv;
void main() {
    lowp vec4 texel = texture2D(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    gl_FragColor = vec4(texel.rgb * _Color.rgb, 1.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _Scale;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xyz * _Scale.xyz, 1.0); uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
uniform sampler2D _MainTex;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 texel = texture(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    _glesFragColor = vec4(texel.rgb * _Color.rgb, 1.0);
}
#endif
" }
  }
 }
}
Dependency "BillboardShader" = "Hidden/Nature/Tree Imposter Render"
Fallback Off
}
