Shader "Hidden/FighterHighlight" {
Properties {
 _Color ("Main Color", Color) = (1,1,1,1)
 _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
 Tags { "Queue"="Geometry" "RenderType"="Opaque" }
 // A fighter drawn in the menus' highlight style: unlit, the texel times "_Color" lifted halfway to white.
 Pass {
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
varying mediump vec2 uv;
void main() {
    lowp vec3 base = texture2D(_MainTex, uv).rgb * _Color.rgb;
    gl_FragColor = vec4(mix(base, vec3(1.0), 0.5), 1.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec3 base = texture(_MainTex, uv).rgb * _Color.rgb;
    _glesFragColor = vec4(mix(base, vec3(1.0), 0.5), 1.0);
}
#endif
" }
  }
 }
}
Fallback Off
}
