// The packed-font variant of this widget shader: each glyph lies in one channel of the font texture, named by the
// vertex colour (the toolkit writes colour * 0.49 and adds 0.51 to that channel): mask = step(0.5, colour), the
// colour read back as (colour - 0.51 mask) / 0.49, its alpha times dot(texture(uv), mask). Otherwise as the tinted
// one: the UI toolkit's widget shader: texture times vertex colour, alpha blended, drawn on both sides, no depth.
// Fragment = texture(uv) * colour.
Shader "UI/Toolkit Packed Font" {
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
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() { lowp vec4 mask = step(vec4(0.5), tint); lowp vec4 c = clamp((tint - mask * 0.51) / 0.49, 0.0, 1.0); c.a *= dot(texture2D(_MainTex, uv), mask); gl_FragColor = c; }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 tint;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; tint = _glesColor; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 tint;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() { lowp vec4 mask = step(vec4(0.5), tint); lowp vec4 c = clamp((tint - mask * 0.51) / 0.49, 0.0, 1.0); c.a *= dot(texture(_MainTex, uv), mask); _glesFragColor = c; }
#endif
" }
  }
 }
}
Fallback Off
}
