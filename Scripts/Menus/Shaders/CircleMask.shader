// The four-circle mask: s = _MainTex; circle k = _Circle<k> (centre xy in uv units, radius z); i = _Intensity,
// e = _Edge. One pass: inside any circle (uv closer to a centre than its radius) s; outside s.rgb * mix(1, e, i),
// alpha s.a. Intensity 0 leaves the image as it is.
Shader "Hidden/CircleMask" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _Intensity ("Intensity", Float) = 1
 _Edge ("Outside brightness", Float) = 0.2
 _Circle1 ("Circle 1", Vector) = (0, 0, 0.2, 0)
 _Circle2 ("Circle 2", Vector) = (0, 0, 0.2, 0)
 _Circle3 ("Circle 3", Vector) = (0, 0, 0.2, 0)
 _Circle4 ("Circle 4", Vector) = (0, 0, 0.2, 0)
}
SubShader {
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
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
uniform sampler2D _MainTex;
uniform highp float _Intensity;
uniform highp float _Edge;
uniform highp vec4 _Circle1;
uniform highp vec4 _Circle2;
uniform highp vec4 _Circle3;
uniform highp vec4 _Circle4;
varying mediump vec2 uv;
bool Inside(highp vec4 c) { return distance(uv, c.xy) < c.z; }
void main() {
 lowp vec4 s = texture2D(_MainTex, uv);
 bool inside = Inside(_Circle1) || Inside(_Circle2) || Inside(_Circle3) || Inside(_Circle4);
 highp float factor = inside ? 1.0 : mix(1.0, _Edge, _Intensity);
 gl_FragColor = vec4(s.rgb * factor, s.a);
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
out lowp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp float _Intensity;
uniform highp float _Edge;
uniform highp vec4 _Circle1;
uniform highp vec4 _Circle2;
uniform highp vec4 _Circle3;
uniform highp vec4 _Circle4;
in mediump vec2 uv;
bool Inside(highp vec4 c) { return distance(uv, c.xy) < c.z; }
void main() {
 lowp vec4 s = texture(_MainTex, uv);
 bool inside = Inside(_Circle1) || Inside(_Circle2) || Inside(_Circle3) || Inside(_Circle4);
 highp float factor = inside ? 1.0 : mix(1.0, _Edge, _Intensity);
 _glesFragColor = vec4(s.rgb * factor, s.a);
}
#endif
" }
  }
 }
}
Fallback Off
}
