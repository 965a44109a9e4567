// The shadow shape drawn into the shadow texture: r = _Strength, g = the height of the point above the
// casters' lowest bottom as a share of their height span (_Heights = span, 2/3 span, 1/3 span, lowest
// bottom), alpha 1.
Shader "Shadows/BlobCaster" {
Properties {
 _Strength ("Strength", Float) = 0.6
 _Heights ("Heights", Vector) = (1, 0.666667, 0.333333, 0)
}
SubShader {
 Tags { "RenderType"="Opaque" }
 Pass {
  Cull Off ZWrite Off ZTest Always
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp float worldY;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; worldY = (_Object2World * _glesVertex).y; }
#endif
#ifdef FRAGMENT
uniform mediump float _Strength;
uniform highp vec4 _Heights;
varying highp float worldY;
void main() { gl_FragColor = vec4(_Strength, clamp((worldY - _Heights.w) / max(_Heights.x, 0.0001), 0.0, 1.0), 0.0, 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp float worldY;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; worldY = (_Object2World * _glesVertex).y; }
#endif
#ifdef FRAGMENT
uniform mediump float _Strength;
uniform highp vec4 _Heights;
in highp float worldY;
out lowp vec4 _glesFragColor;
void main() { _glesFragColor = vec4(_Strength, clamp((worldY - _Heights.w) / max(_Heights.x, 0.0001), 0.0, 1.0), 0.0, 1.0); }
#endif
" }
  }
 }
}
}
