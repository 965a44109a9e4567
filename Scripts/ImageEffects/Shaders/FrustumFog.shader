// The frustum fog: s = _MainTex, d = the camera depth texture (its stored depth, read from r), L = 1 / (_ZBufferParams.x d + _ZBufferParams.y) the
// linear depth (0 near .. 1 far), r = the far-plane corner ray interpolated from the rows of _FrustumCorners that
// the quad's vertex z names, p = r L the pixel's offset from _CameraWS, D = |p|, S = 1 / _FogDistance.x the start,
// k = _FogDensity, H = exp(-max(0, camera y + p.y - _FogHeight.x) _FogHeight.y).
// Pass 0: mix(s, _FogColor, 1 - exp(-k max(0, D - S) H)), alpha 1.
Shader "Hidden/FrustumFog" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _FogDensity ("Density", Float) = 0.01
 _FogColor ("Colour", Color) = (0.5, 0.5, 0.5, 1)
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
varying mediump vec2 uv;
varying highp vec3 ray;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _FrustumCorners;
highp vec3 CornerRay(highp float row) {
 highp vec3 r0 = vec3(_FrustumCorners[0].x, _FrustumCorners[1].x, _FrustumCorners[2].x);
 highp vec3 r1 = vec3(_FrustumCorners[0].y, _FrustumCorners[1].y, _FrustumCorners[2].y);
 highp vec3 r2 = vec3(_FrustumCorners[0].z, _FrustumCorners[1].z, _FrustumCorners[2].z);
 highp vec3 r3 = vec3(_FrustumCorners[0].w, _FrustumCorners[1].w, _FrustumCorners[2].w);
 return row < 0.5 ? r0 : (row < 1.5 ? r1 : (row < 2.5 ? r2 : r3));
}
void main() { gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0); uv = _glesMultiTexCoord0.xy; ray = CornerRay(_glesVertex.z); }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying mediump vec2 uv;
varying highp vec3 ray;
uniform sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _FogDistance;
uniform highp vec4 _FogHeight;
uniform highp float _FogDensity;
uniform lowp vec4 _FogColor;
highp float SceneDepth(mediump vec2 p) { return TEX(_CameraDepthTexture, p).r; }
highp float Fog() {
 highp float linear = 1.0 / (_ZBufferParams.x * SceneDepth(uv) + _ZBufferParams.y);
 highp vec3 offset = ray * linear;
 highp float height = exp(-max(0.0, _CameraWS.y + offset.y - _FogHeight.x) * _FogHeight.y);
 highp float beyond = max(0.0, length(offset) - 1.0 / _FogDistance.x);
 return clamp(1.0 - exp(-_FogDensity * beyond * height), 0.0, 1.0);
}
void main() { gl_FragColor = vec4(mix(TEX(_MainTex, uv).rgb, _FogColor.rgb, Fog()), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
out mediump vec2 uv;
out highp vec3 ray;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _FrustumCorners;
highp vec3 CornerRay(highp float row) {
 highp vec3 r0 = vec3(_FrustumCorners[0].x, _FrustumCorners[1].x, _FrustumCorners[2].x);
 highp vec3 r1 = vec3(_FrustumCorners[0].y, _FrustumCorners[1].y, _FrustumCorners[2].y);
 highp vec3 r2 = vec3(_FrustumCorners[0].z, _FrustumCorners[1].z, _FrustumCorners[2].z);
 highp vec3 r3 = vec3(_FrustumCorners[0].w, _FrustumCorners[1].w, _FrustumCorners[2].w);
 return row < 0.5 ? r0 : (row < 1.5 ? r1 : (row < 2.5 ? r2 : r3));
}
void main() { gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy, 0.0, 1.0); uv = _glesMultiTexCoord0.xy; ray = CornerRay(_glesVertex.z); }
#endif
#ifdef FRAGMENT
#define TEX texture
in mediump vec2 uv;
in highp vec3 ray;
out lowp vec4 _glesFragColor;
uniform sampler2D _MainTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ZBufferParams;
uniform highp vec4 _CameraWS;
uniform highp vec4 _FogDistance;
uniform highp vec4 _FogHeight;
uniform highp float _FogDensity;
uniform lowp vec4 _FogColor;
highp float SceneDepth(mediump vec2 p) { return TEX(_CameraDepthTexture, p).r; }
highp float Fog() {
 highp float linear = 1.0 / (_ZBufferParams.x * SceneDepth(uv) + _ZBufferParams.y);
 highp vec3 offset = ray * linear;
 highp float height = exp(-max(0.0, _CameraWS.y + offset.y - _FogHeight.x) * _FogHeight.y);
 highp float beyond = max(0.0, length(offset) - 1.0 / _FogDistance.x);
 return clamp(1.0 - exp(-_FogDensity * beyond * height), 0.0, 1.0);
}
void main() { _glesFragColor = vec4(mix(TEX(_MainTex, uv).rgb, _FogColor.rgb, Fog()), 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
