Shader "Hidden/Internal-CombineDepthNormals" {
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
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform highp vec4 _ZBufferParams;
varying highp vec2 uv;
void main() {
 highp float d = texture2D(_CameraDepthTexture, uv).r;
 highp float depth = 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
 highp vec3 n = texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0;
 highp float scale = 1.7777;
 highp vec2 enc = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
 highp vec2 encDepth = fract(vec2(1.0, 255.0) * depth);
 encDepth.x -= encDepth.y / 255.0;
 gl_FragColor = depth < 1.0 ? vec4(enc, encDepth) : vec4(0.5, 0.5, 1.0, 1.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform highp vec4 _ZBufferParams;
in highp vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
 highp float d = texture(_CameraDepthTexture, uv).r;
 highp float depth = 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);
 highp vec3 n = texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0;
 highp float scale = 1.7777;
 highp vec2 enc = n.xy / (n.z + 1.0) / scale * 0.5 + 0.5;
 highp vec2 encDepth = fract(vec2(1.0, 255.0) * depth);
 encDepth.x -= encDepth.y / 255.0;
 _glesFragColor = depth < 1.0 ? vec4(enc, encDepth) : vec4(0.5, 0.5, 1.0, 1.0);
}
#endif
" }
  }
 }
}
Fallback Off
}
