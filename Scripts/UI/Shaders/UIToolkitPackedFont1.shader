// The packed-font variant of this widget shader: each glyph lies in one channel of the font texture, named by the
// vertex colour (the toolkit writes colour * 0.49 and adds 0.51 to that channel): mask = step(0.5, colour), the
// colour read back as (colour - 0.51 mask) / 0.49, its alpha times dot(texture(uv), mask). Otherwise as the tinted
// one: the widget shader under one clipping panel. With r = _ClipRange0 and a = _ClipArgs0 (sharpness x, y, sin, cos
// of the panel's turn): p = the vertex's panel-space xy turned by the angle, times r.zw, plus r.xy; fragment =
// texture(uv) * colour, its alpha times clamp01((1 - |p|) * a.xy) of the smaller axis.
Shader "Hidden/UI/Toolkit Packed Font 1" {
Properties {
 _MainTex ("Base (RGB), Alpha (A)", 2D) = "white" {}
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
uniform highp vec4 _ClipArgs0;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 clip0;
void main() {
 highp vec2 f = clamp((vec2(1.0) - abs(clip0)) * _ClipArgs0.xy, 0.0, 1.0);
 lowp vec4 mask = step(vec4(0.5), tint); lowp vec4 c = clamp((tint - mask * 0.51) / 0.49, 0.0, 1.0); c.a *= dot(texture2D(_MainTex, uv), mask);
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
uniform highp vec4 _ClipArgs0;
in lowp vec4 tint;
in mediump vec2 uv;
in highp vec2 clip0;
out lowp vec4 _glesFragColor;
void main() {
 highp vec2 f = clamp((vec2(1.0) - abs(clip0)) * _ClipArgs0.xy, 0.0, 1.0);
 lowp vec4 mask = step(vec4(0.5), tint); lowp vec4 c = clamp((tint - mask * 0.51) / 0.49, 0.0, 1.0); c.a *= dot(texture(_MainTex, uv), mask);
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
