Shader "Hidden/Camera-DepthTexture" {
SubShader {
 Tags { "RenderType"="Opaque" }
 Pass {
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
varying highp float depth;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; depth = gl_Position.z / gl_Position.w * 0.5 + 0.5; }
#endif
#ifdef FRAGMENT
varying highp float depth;
void main() {
 highp vec4 enc = vec4(1.0, 255.0, 65025.0, 16581375.0) * depth;
 enc = fract(enc);
 enc -= enc.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
 gl_FragColor = enc;
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
out highp float depth;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; depth = gl_Position.z / gl_Position.w * 0.5 + 0.5; }
#endif
#ifdef FRAGMENT
in highp float depth;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 enc = vec4(1.0, 255.0, 65025.0, 16581375.0) * depth;
 enc = fract(enc);
 enc -= enc.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
 _glesFragColor = enc;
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
uniform highp mat4 glstate_matrix_mvp;
varying highp float depth;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; depth = gl_Position.z / gl_Position.w * 0.5 + 0.5; }
#endif
#ifdef FRAGMENT
varying highp float depth;
void main() {
 highp vec4 enc = vec4(1.0, 255.0, 65025.0, 16581375.0) * depth;
 enc = fract(enc);
 enc -= enc.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
 gl_FragColor = enc;
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
out highp float depth;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; depth = gl_Position.z / gl_Position.w * 0.5 + 0.5; }
#endif
#ifdef FRAGMENT
in highp float depth;
out lowp vec4 _glesFragColor;
void main() {
 highp vec4 enc = vec4(1.0, 255.0, 65025.0, 16581375.0) * depth;
 enc = fract(enc);
 enc -= enc.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
 _glesFragColor = enc;
}
#endif
" }
  }
 }
}
Fallback Off
}
