// The curve grading over depth: s = _MainTex, at(c) = clamp(c, 0, 1) 255/256 + 0.5/256 (texel centres),
// C(T, c) = (T(at(c.r), 0.125).r, T(at(c.g), 0.375).r, T(at(c.b), 0.625).r) (rows 0 to 2 of a 256 x 4 lookup),
// sat(c) = mix(dot(c, (0.22, 0.707, 0.071)) grey, c, _Saturation), d = the camera depth texture (0 near .. 1 far).
// One pass: z = _ZCurveTex(at(d), 0.5).r; sat(mix(C(_RgbTex, s.rgb), C(_RgbDepthTex, s.rgb), z)); alpha s.a.
Shader "Hidden/CurveGradeDepth" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _RgbTex ("Curves", 2D) = "white" {}
 _RgbDepthTex ("Depth curves", 2D) = "white" {}
 _ZCurveTex ("Depth curve", 2D) = "white" {}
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
#define TEX texture2D
uniform highp sampler2D _MainTex;
uniform highp sampler2D _RgbTex;
uniform highp sampler2D _RgbDepthTex;
uniform highp sampler2D _ZCurveTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp float _Saturation;
uniform highp vec4 _SelectSource;
uniform highp vec4 _SelectTarget;
highp float At(highp float c) { return clamp(c, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0; }
highp vec3 Curves(highp sampler2D t, highp vec3 c) {
 return vec3(TEX(t, vec2(At(c.r), 0.125)).r, TEX(t, vec2(At(c.g), 0.375)).r, TEX(t, vec2(At(c.b), 0.625)).r);
}
highp vec3 Saturate(highp vec3 c) { return mix(vec3(dot(c, vec3(0.22, 0.707, 0.071))), c, _Saturation); }
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
varying mediump vec2 uv;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp float z = TEX(_ZCurveTex, vec2(At(SceneDepth(uv)), 0.5)).r;
 highp vec3 g = Saturate(mix(Curves(_RgbTex, s.rgb), Curves(_RgbDepthTex, s.rgb), z));
 highp vec4 o = vec4(g, s.a);
 gl_FragColor = o;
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
#define TEX texture
#define TEX3 texture
uniform highp sampler2D _MainTex;
uniform highp sampler2D _RgbTex;
uniform highp sampler2D _RgbDepthTex;
uniform highp sampler2D _ZCurveTex;
uniform highp sampler2D _CameraDepthTexture;
uniform highp float _Saturation;
uniform highp vec4 _SelectSource;
uniform highp vec4 _SelectTarget;
highp float At(highp float c) { return clamp(c, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0; }
highp vec3 Curves(highp sampler2D t, highp vec3 c) {
 return vec3(TEX(t, vec2(At(c.r), 0.125)).r, TEX(t, vec2(At(c.g), 0.375)).r, TEX(t, vec2(At(c.b), 0.625)).r);
}
highp vec3 Saturate(highp vec3 c) { return mix(vec3(dot(c, vec3(0.22, 0.707, 0.071))), c, _Saturation); }
highp float SceneDepth(mediump vec2 p) { return dot(TEX(_CameraDepthTexture, p), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 s = TEX(_MainTex, uv);
 highp float z = TEX(_ZCurveTex, vec2(At(SceneDepth(uv)), 0.5)).r;
 highp vec3 g = Saturate(mix(Curves(_RgbTex, s.rgb), Curves(_RgbDepthTex, s.rgb), z));
 highp vec4 o = vec4(g, s.a);
 _glesFragColor = o;
}
#endif
" }
  }
 }
}
Fallback Off
}
