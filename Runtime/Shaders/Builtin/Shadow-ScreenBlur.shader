Shader "Hidden/Shadow-ScreenBlur" {
Properties { _MainTex ("Base", 2D) = "white" {} }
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
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
uniform highp vec4 nerra_ShadowBlurParams;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
varying highp vec2 uv;
highp float Depth(highp vec4 c) { return c.g + c.b / 255.0; }
void main() {
 highp vec4 centre = texture2D(_MainTex, uv);
 highp float depth = Depth(centre);
 // Nearer pixels blur wider; only taps at about the same depth count.
 highp float radius = 1.0 / (1.0 + depth / max(nerra_ShadowBlurParams.y, 1e-5));
 highp mat2 turn = mat2(radius, 0.0, 0.0, radius);
 highp float sum = centre.r;
 highp float weight = 1.0;
 highp vec4 offsets[8];
 offsets[0] = _BlurOffsets0; offsets[1] = _BlurOffsets1; offsets[2] = _BlurOffsets2; offsets[3] = _BlurOffsets3;
 offsets[4] = _BlurOffsets4; offsets[5] = _BlurOffsets5; offsets[6] = _BlurOffsets6; offsets[7] = _BlurOffsets7;
 for (int i = 0; i < 8; ++i) {
  highp vec4 tap = texture2D(_MainTex, uv + turn * offsets[i].xy);
  highp float w = abs(Depth(tap) - depth) < nerra_ShadowBlurParams.x + depth * 0.1 ? 1.0 : 0.0;
  sum += tap.r * w;
  weight += w;
 }
 gl_FragColor = vec4(sum / weight, centre.gba);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 nerra_ShadowBlurParams;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
in highp vec2 uv;
highp float Depth(highp vec4 c) { return c.g + c.b / 255.0; }
void main() {
 highp vec4 centre = texture(_MainTex, uv);
 highp float depth = Depth(centre);
 // Nearer pixels blur wider; only taps at about the same depth count.
 highp float radius = 1.0 / (1.0 + depth / max(nerra_ShadowBlurParams.y, 1e-5));
 highp mat2 turn = mat2(radius, 0.0, 0.0, radius);
 highp float sum = centre.r;
 highp float weight = 1.0;
 highp vec4 offsets[8];
 offsets[0] = _BlurOffsets0; offsets[1] = _BlurOffsets1; offsets[2] = _BlurOffsets2; offsets[3] = _BlurOffsets3;
 offsets[4] = _BlurOffsets4; offsets[5] = _BlurOffsets5; offsets[6] = _BlurOffsets6; offsets[7] = _BlurOffsets7;
 for (int i = 0; i < 8; ++i) {
  highp vec4 tap = texture(_MainTex, uv + turn * offsets[i].xy);
  highp float w = abs(Depth(tap) - depth) < nerra_ShadowBlurParams.x + depth * 0.1 ? 1.0 : 0.0;
  sum += tap.r * w;
  weight += w;
 }
 _glesFragColor = vec4(sum / weight, centre.gba);
}
#endif
" }
  }
 }
}
Fallback Off
}
