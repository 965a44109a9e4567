// The ground under the projected shadows: t = _MainTex at the mesh's uv, p = the world position, the
// shadow texture covers x from _ShadowRect.x - _ShadowRect.z to _ShadowRect.x and z from _ShadowRect.y -
// _ShadowRect.w to _ShadowRect.y; s = its r there (0 outside). Colour t (1 - s), alpha t's.
Shader "Shadows/BlobReceiver" {
Properties {
 _MainTex ("Base", 2D) = "white" {}
 _ShadowTex ("Shadow", 2D) = "black" {}
 _ShadowRect ("Shadow rectangle", Vector) = (0, 0, 1, 1)
 _HeightSpan ("Height span", Float) = 1
 _MinHeight ("Lowest caster", Float) = 0
}
SubShader {
 Tags { "RenderType"="Opaque" }
 Pass {
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _ShadowRect;
varying mediump vec2 uv;
varying highp vec2 shadowUv;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 highp vec4 p = _Object2World * _glesVertex;
 shadowUv = (p.xz - (_ShadowRect.xy - _ShadowRect.zw)) / _ShadowRect.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ShadowTex;
varying mediump vec2 uv;
varying highp vec2 shadowUv;
void main() {
 lowp vec4 t = texture2D(_MainTex, uv);
 bool inside = all(greaterThanEqual(shadowUv, vec2(0.0))) && all(lessThanEqual(shadowUv, vec2(1.0)));
 mediump float s = inside ? texture2D(_ShadowTex, shadowUv).r : 0.0;
 gl_FragColor = vec4(t.rgb * (1.0 - s), t.a);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _ShadowRect;
out mediump vec2 uv;
out highp vec2 shadowUv;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 highp vec4 p = _Object2World * _glesVertex;
 shadowUv = (p.xz - (_ShadowRect.xy - _ShadowRect.zw)) / _ShadowRect.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ShadowTex;
in mediump vec2 uv;
in highp vec2 shadowUv;
out lowp vec4 _glesFragColor;
void main() {
 lowp vec4 t = texture(_MainTex, uv);
 bool inside = all(greaterThanEqual(shadowUv, vec2(0.0))) && all(lessThanEqual(shadowUv, vec2(1.0)));
 mediump float s = inside ? texture(_ShadowTex, shadowUv).r : 0.0;
 _glesFragColor = vec4(t.rgb * (1.0 - s), t.a);
}
#endif
" }
  }
 }
}
}
