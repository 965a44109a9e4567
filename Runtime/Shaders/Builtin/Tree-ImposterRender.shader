Shader "Hidden/Nature/Tree Imposter Render" {
Properties {
 _Color ("Main Color", Color) = (1,1,1,1)
 _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
 _HalfOverCutoff ("0.5 / Alpha Cutoff", Float) = 1
}
SubShader {
 // A tree prototype's picture for the imposter texture, unlit, through the bend matrix
 // "_TerrainEngineBendTree": colour = texel.rgb x "_Color".rgb, alpha = texel.a x "_HalfOverCutoff", so the
 // tree's own cutoff lands on 0.5 in the picture; texels below it are left out.
 Pass {
  Cull Off
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _TerrainEngineBendTree;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * (_TerrainEngineBendTree * _glesVertex); uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump float _HalfOverCutoff;
uniform sampler2D _MainTex;
varying mediump vec2 uv;
void main() {
    lowp vec4 texel = texture2D(_MainTex, uv);
    mediump float alpha = texel.a * _HalfOverCutoff;
    if (alpha < 0.5) discard;
    gl_FragColor = vec4(texel.rgb * _Color.rgb, min(alpha, 1.0));
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _TerrainEngineBendTree;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * (_TerrainEngineBendTree * _glesVertex); uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump float _HalfOverCutoff;
uniform sampler2D _MainTex;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 texel = texture(_MainTex, uv);
    mediump float alpha = texel.a * _HalfOverCutoff;
    if (alpha < 0.5) discard;
    _glesFragColor = vec4(texel.rgb * _Color.rgb, min(alpha, 1.0));
}
#endif
" }
  }
 }
}
Fallback Off
}
