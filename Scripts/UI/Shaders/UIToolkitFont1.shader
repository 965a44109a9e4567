// The dynamic font's text under one clipping panel: the text shader (colour = vertex colour times _Color, alpha times
// the glyph texture's alpha) clipped as the toolkit's tinted widget shader of the same level clips.
Shader "Hidden/Font 1" {
Properties {
 _MainTex ("Font Texture", 2D) = "white" {}
 _Color ("Text Color", Color) = (1,1,1,1)
}
SubShader {
 Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
 Pass {
  Cull Off
  Lighting Off
  ZWrite Off
  Fog { Mode Off }
  Blend SrcAlpha OneMinusSrcAlpha
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ClipRange0;
uniform highp vec4 _ClipArgs0;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 clip0;
highp vec2 Turn(highp vec2 v, highp vec4 args) { return vec2(v.x * args.w - v.y * args.z, v.x * args.z + v.y * args.w); }
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 tint = _glesColor;
 uv = _glesMultiTexCoord0.xy;
 clip0 = Turn(_glesVertex.xy, _ClipArgs0) * _ClipRange0.zw + _ClipRange0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _ClipArgs0;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 clip0;
void main() {
 highp vec2 f = clamp((vec2(1.0) - abs(clip0)) * _ClipArgs0.xy, 0.0, 1.0);
 lowp vec4 c = tint * _Color;
 c.a *= texture2D(_MainTex, uv).a;
 c.a *= min(f.x, f.y);
 gl_FragColor = c;
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _ClipRange0;
uniform highp vec4 _ClipArgs0;
out lowp vec4 tint;
out mediump vec2 uv;
out highp vec2 clip0;
highp vec2 Turn(highp vec2 v, highp vec4 args) { return vec2(v.x * args.w - v.y * args.z, v.x * args.z + v.y * args.w); }
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 tint = _glesColor;
 uv = _glesMultiTexCoord0.xy;
 clip0 = Turn(_glesVertex.xy, _ClipArgs0) * _ClipRange0.zw + _ClipRange0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform highp vec4 _ClipArgs0;
in lowp vec4 tint;
in mediump vec2 uv;
in highp vec2 clip0;
out lowp vec4 _glesFragColor;
void main() {
 highp vec2 f = clamp((vec2(1.0) - abs(clip0)) * _ClipArgs0.xy, 0.0, 1.0);
 lowp vec4 c = tint * _Color;
 c.a *= texture(_MainTex, uv).a;
 c.a *= min(f.x, f.y);
 _glesFragColor = c;
}
#endif
" }
  }
 }
}
Fallback Off
}
