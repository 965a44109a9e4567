Shader "Nature/Tree Flat" {
Properties {
 _Color ("Main Color", Color) = (1,1,1,1)
 _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
 _Cutoff ("Alpha Cutoff", Range(0,1)) = 0.5
 _Scale ("Tree Scale", Vector) = (1,1,1,1)
}
SubShader {
 Tags { "Queue"="Geometry" "RenderType"="Opaque" }
 // A tree mesh, unlit: the texel times "_Color", cut where the texel's alpha is below "_Cutoff". The terrain's
 // trees give their width and height scales through "_Scale" and their bend through "_TerrainEngineBendTree":
 // position = bend x (vertex x scale); a bend never set (all zero, as on a plain mesh renderer) counts as none.
 Pass {
  Cull Off
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _Scale;
uniform highp mat4 _TerrainEngineBendTree;
varying mediump vec2 uv;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    gl_Position = glstate_matrix_mvp * (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0));
    uv = _glesMultiTexCoord0.xy;
}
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
uniform highp mat4 _TerrainEngineBendTree;
out mediump vec2 uv;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    gl_Position = glstate_matrix_mvp * (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0));
    uv = _glesMultiTexCoord0.xy;
}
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
