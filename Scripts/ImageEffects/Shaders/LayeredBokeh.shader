// The layered depth of field's bokeh quads, one per grid cell: the cell's corner v (in -1..1) and its place p
// (0..1) from the grid mesh; the quad is centred on the cell, c = v.xy + _SpotsTex_TexelSize.xy, its corners
// c + (uv - 0.5) _QuadScale.xy; each pixel _MainTex(uv) k _BokehStrength with k = _SpotsTex(p + half a texel), the
// cell's spot (read per pixel: the ES 2 device reads no half-float texture in a vertex program), added onto the
// target.
Shader "Hidden/LayeredBokeh" {
Properties {
 _MainTex ("Sprite", 2D) = "white" {}
 _SpotsTex ("Spots", 2D) = "black" {}
 _BokehStrength ("Strength", Float) = 0.15
}
SubShader {
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Blend One One
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp vec4 _SpotsTex_TexelSize;
uniform highp vec4 _QuadScale;
varying highp vec2 uv;
varying highp vec2 place;
void main() {
 highp vec2 centre = _glesVertex.xy + _SpotsTex_TexelSize.xy;
 gl_Position = vec4(centre + (_glesMultiTexCoord0.xy - 0.5) * _QuadScale.xy, 0.0, 1.0);
 uv = _glesMultiTexCoord0.xy;
 place = _glesMultiTexCoord1.xy + _SpotsTex_TexelSize.xy * 0.5;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _SpotsTex;
uniform highp float _BokehStrength;
varying highp vec2 uv;
varying highp vec2 place;
void main() { gl_FragColor = texture2D(_MainTex, uv) * texture2D(_SpotsTex, place) * _BokehStrength; }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp vec4 _SpotsTex_TexelSize;
uniform highp vec4 _QuadScale;
out highp vec2 uv;
out highp vec2 place;
void main() {
 highp vec2 centre = _glesVertex.xy + _SpotsTex_TexelSize.xy;
 gl_Position = vec4(centre + (_glesMultiTexCoord0.xy - 0.5) * _QuadScale.xy, 0.0, 1.0);
 uv = _glesMultiTexCoord0.xy;
 place = _glesMultiTexCoord1.xy + _SpotsTex_TexelSize.xy * 0.5;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp sampler2D _SpotsTex;
uniform highp float _BokehStrength;
in highp vec2 uv;
in highp vec2 place;
out highp vec4 _glesFragColor;
void main() { _glesFragColor = texture(_MainTex, uv) * texture(_SpotsTex, place) * _BokehStrength; }
#endif
" }
  }
 }
}
Fallback Off
}
