Shader "Hidden/Camera-DepthNormalTexture" {
SubShader {
 Tags { "RenderType"="Opaque" }
 Pass {
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 depthNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 viewNormal = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
 highp float viewDepth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
 depthNormal = vec4(viewNormal, viewDepth);
}
#endif
#ifdef FRAGMENT
varying highp vec4 depthNormal;
void main() {
 highp vec3 n = normalize(depthNormal.xyz);
 highp float scale = 1.7777;
 highp vec2 enc = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
 highp vec2 depth = fract(vec2(1.0, 255.0) * depthNormal.w);
 depth.x -= depth.y / 255.0;
 gl_FragColor = vec4(enc, depth);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 depthNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 viewNormal = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
 highp float viewDepth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
 depthNormal = vec4(viewNormal, viewDepth);
}
#endif
#ifdef FRAGMENT
in highp vec4 depthNormal;
out lowp vec4 _glesFragColor;
void main() {
 highp vec3 n = normalize(depthNormal.xyz);
 highp float scale = 1.7777;
 highp vec2 enc = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
 highp vec2 depth = fract(vec2(1.0, 255.0) * depthNormal.w);
 depth.x -= depth.y / 255.0;
 _glesFragColor = vec4(enc, depth);
}
#endif
" }
  }
 }
}
SubShader {
 Tags { "RenderType"="TransparentCutout" }
 Pass {
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 depthNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 viewNormal = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
 highp float viewDepth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
 depthNormal = vec4(viewNormal, viewDepth);
}
#endif
#ifdef FRAGMENT
varying highp vec4 depthNormal;
void main() {
 highp vec3 n = normalize(depthNormal.xyz);
 highp float scale = 1.7777;
 highp vec2 enc = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
 highp vec2 depth = fract(vec2(1.0, 255.0) * depthNormal.w);
 depth.x -= depth.y / 255.0;
 gl_FragColor = vec4(enc, depth);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 depthNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 viewNormal = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
 highp float viewDepth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
 depthNormal = vec4(viewNormal, viewDepth);
}
#endif
#ifdef FRAGMENT
in highp vec4 depthNormal;
out lowp vec4 _glesFragColor;
void main() {
 highp vec3 n = normalize(depthNormal.xyz);
 highp float scale = 1.7777;
 highp vec2 enc = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
 highp vec2 depth = fract(vec2(1.0, 255.0) * depthNormal.w);
 depth.x -= depth.y / 255.0;
 _glesFragColor = vec4(enc, depth);
}
#endif
" }
  }
 }
}
Fallback Off
}
