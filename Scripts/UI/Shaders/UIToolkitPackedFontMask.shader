// The packed-font variant of this widget shader: each glyph lies in one channel of the font texture, named by the
// vertex colour (the toolkit writes colour * 0.49 and adds 0.51 to that channel): mask = step(0.5, colour), the
// colour read back as (colour - 0.51 mask) / 0.49, its alpha times dot(texture(uv), mask). Otherwise as the tinted
// one: the widget shader under a panel clipped by a mask texture. With r = _ClipRange0: m = the vertex's panel-space
// xy times r.zw plus r.xy (-1..1 over the clip region), mapped to 0..1; fragment = texture(uv) * colour, its alpha
// times the mask's alpha at m (outside the region the mask's clamped edge).
Shader "Hidden/UI/Toolkit Packed Font (Mask)" {
Properties {
 _MainTex ("Base (RGB), Alpha (A)", 2D) = "white" {}
 _ClipMask ("Mask (A)", 2D) = "white" {}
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
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 maskUv;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 tint = _glesColor;
 uv = _glesMultiTexCoord0.xy;
 maskUv = (_glesVertex.xy * _ClipRange0.zw + _ClipRange0.xy) * 0.5 + vec2(0.5);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ClipMask;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 maskUv;
void main() {
 lowp vec4 mask = step(vec4(0.5), tint); lowp vec4 c = clamp((tint - mask * 0.51) / 0.49, 0.0, 1.0); c.a *= dot(texture2D(_MainTex, uv), mask);
 c.a *= texture2D(_ClipMask, maskUv).a;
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
out lowp vec4 tint;
out mediump vec2 uv;
out highp vec2 maskUv;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 tint = _glesColor;
 uv = _glesMultiTexCoord0.xy;
 maskUv = (_glesVertex.xy * _ClipRange0.zw + _ClipRange0.xy) * 0.5 + vec2(0.5);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ClipMask;
in lowp vec4 tint;
in mediump vec2 uv;
in highp vec2 maskUv;
out lowp vec4 _glesFragColor;
void main() {
 lowp vec4 mask = step(vec4(0.5), tint); lowp vec4 c = clamp((tint - mask * 0.51) / 0.49, 0.0, 1.0); c.a *= dot(texture(_MainTex, uv), mask);
 c.a *= texture(_ClipMask, maskUv).a;
 _glesFragColor = c;
}
#endif
" }
  }
 }
}
Fallback Off
}
