// The packed-font variant of this widget shader: each glyph lies in one channel of the font texture, named by the
// vertex colour (the toolkit writes colour * 0.49 and adds 0.51 to that channel): mask = step(0.5, colour), the
// colour read back as (colour - 0.51 mask) / 0.49, its alpha times dot(texture(uv), mask). Otherwise as the tinted
// one: the widget shader under one clipping panel for shaders without a one-level variant: the batch puts the clip
// region into the main texture's offset and scale. With st = _MainTex_ST (scale xy, offset zw) and s =
// _ClipSharpness: p = the vertex's panel-space xy times st.xy, plus st.zw (no turn); the texture is read at the
// plain uv; fragment = texture(uv) * colour, its alpha times clamp01((1 - |p|) * s.xy) of the smaller axis.
Shader "UI/Toolkit Packed Font (Offset Clip)" {
Properties {
 _MainTex ("Base (RGB), Alpha (A)", 2D) = "white" {}
 _ClipSharpness ("Clip sharpness", Vector) = (1000,1000,0,0)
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
uniform highp vec4 _MainTex_ST;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 clip0;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 tint = _glesColor;
 uv = _glesMultiTexCoord0.xy;
 clip0 = _glesVertex.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _ClipSharpness;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp vec2 clip0;
void main() {
 highp vec2 f = clamp((vec2(1.0) - abs(clip0)) * _ClipSharpness.xy, 0.0, 1.0);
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
uniform highp vec4 _MainTex_ST;
out lowp vec4 tint;
out mediump vec2 uv;
out highp vec2 clip0;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 tint = _glesColor;
 uv = _glesMultiTexCoord0.xy;
 clip0 = _glesVertex.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _ClipSharpness;
in lowp vec4 tint;
in mediump vec2 uv;
in highp vec2 clip0;
out lowp vec4 _glesFragColor;
void main() {
 highp vec2 f = clamp((vec2(1.0) - abs(clip0)) * _ClipSharpness.xy, 0.0, 1.0);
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
