Shader "Hidden/TerrainEngine/Details/Vertexlit" {
Properties {
 _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
 _Cutoff ("Cutoff", float) = 0.5
}
SubShader {
 Tags { "Queue"="Geometry" "RenderType"="Opaque" }
 Pass {
  Cull Back
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() {
    tint = vec4(_glesColor.rgb, 1.0);
    uv = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() {
    lowp vec4 texel = texture2D(_MainTex, uv);
    lowp float alpha = texel.a * tint.a;
    if (alpha < _Cutoff) discard;
    gl_FragColor = vec4(texel.rgb * tint.rgb, alpha);
}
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
void main() {
    tint = vec4(_glesColor.rgb, 1.0);
    uv = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
in lowp vec4 tint;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 texel = texture(_MainTex, uv);
    lowp float alpha = texel.a * tint.a;
    if (alpha < _Cutoff) discard;
    _glesFragColor = vec4(texel.rgb * tint.rgb, alpha);
}
#endif
" }
  }
 }
}
Fallback Off
}
