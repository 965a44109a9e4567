// The packed-font variant of this widget shader: each glyph lies in one channel of the font texture, named by the
// vertex colour (the toolkit writes colour * 0.49 and adds 0.51 to that channel): mask = step(0.5, colour), the
// colour read back as (colour - 0.51 mask) / 0.49, its alpha times dot(texture(uv), mask). Otherwise as the tinted
// one: the widget shader under 2 clipping panels. For each level k with r = _ClipRange<k> and a = _ClipArgs<k>
// (sharpness x, y, sin, cos of that panel's turn): p = the vertex's panel-space xy turned by the angle, times r.zw,
// plus r.xy; fragment = texture(uv) * colour, its alpha times the smallest clamp01((1 - |p|) * a.xy) over both axes
// and all levels.
Shader "Hidden/UI/Toolkit Packed Font 2" {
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
uniform highp vec4 _ClipRange1;
uniform highp vec4 _ClipArgs1;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 clip0;
varying highp vec2 clip1;
highp vec2 Turn(highp vec2 v, highp vec4 args) { return vec2(v.x * args.w - v.y * args.z, v.x * args.z + v.y * args.w); }
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 tint = _glesColor;
 uv = _glesMultiTexCoord0.xy;
 clip0 = Turn(_glesVertex.xy, _ClipArgs0) * _ClipRange0.zw + _ClipRange0.xy;
 clip1 = Turn(_glesVertex.xy, _ClipArgs1) * _ClipRange1.zw + _ClipRange1.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _ClipArgs0;
uniform highp vec4 _ClipArgs1;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 clip0;
varying highp vec2 clip1;
highp float Edge(highp vec2 p, highp vec4 args) { highp vec2 f = clamp((vec2(1.0) - abs(p)) * args.xy, 0.0, 1.0); return min(f.x, f.y); }
void main() {
 lowp vec4 mask = step(vec4(0.5), tint); lowp vec4 c = clamp((tint - mask * 0.51) / 0.49, 0.0, 1.0); c.a *= dot(texture2D(_MainTex, uv), mask);
 c.a *= min(Edge(clip0, _ClipArgs0), Edge(clip1, _ClipArgs1));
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
uniform highp vec4 _ClipRange1;
uniform highp vec4 _ClipArgs1;
out lowp vec4 tint;
out mediump vec2 uv;
out highp vec2 clip0;
out highp vec2 clip1;
highp vec2 Turn(highp vec2 v, highp vec4 args) { return vec2(v.x * args.w - v.y * args.z, v.x * args.z + v.y * args.w); }
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 tint = _glesColor;
 uv = _glesMultiTexCoord0.xy;
 clip0 = Turn(_glesVertex.xy, _ClipArgs0) * _ClipRange0.zw + _ClipRange0.xy;
 clip1 = Turn(_glesVertex.xy, _ClipArgs1) * _ClipRange1.zw + _ClipRange1.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _ClipArgs0;
uniform highp vec4 _ClipArgs1;
in lowp vec4 tint;
in mediump vec2 uv;
in highp vec2 clip0;
in highp vec2 clip1;
out lowp vec4 _glesFragColor;
highp float Edge(highp vec2 p, highp vec4 args) { highp vec2 f = clamp((vec2(1.0) - abs(p)) * args.xy, 0.0, 1.0); return min(f.x, f.y); }
void main() {
 lowp vec4 mask = step(vec4(0.5), tint); lowp vec4 c = clamp((tint - mask * 0.51) / 0.49, 0.0, 1.0); c.a *= dot(texture(_MainTex, uv), mask);
 c.a *= min(Edge(clip0, _ClipArgs0), Edge(clip1, _ClipArgs1));
 _glesFragColor = c;
}
#endif
" }
  }
 }
}
Fallback Off
}
