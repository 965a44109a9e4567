Shader "Nature/Tree Flat" {
Properties {
 _Color ("Main Color", Color) = (1,1,1,1)
 _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
 _Cutoff ("Alpha Cutoff", Range(0,1)) = 0.5
 _Scale ("Tree Scale", Vector) = (1,1,1,1)
 _SquashAmount ("Squash", Float) = 1
}
SubShader {
 Tags { "Queue"="Geometry" "RenderType"="Opaque" }
 // A tree mesh lit per vertex by the terrain's tree lights. The trees give their width and height scales through
 // "_Scale", their bend through "_TerrainEngineBendTree" and their fade through the squash plane:
 //   p = bend x (vertex x scale); s = n . p + w for "_SquashPlaneNormal" (n, w); p' = p - n x s x (1 - "_SquashAmount")
 //   colour = texel.rgb x "_Color".rgb x (2 x ambient + sum over i of "_TerrainTreeLightColors"i.rgb x
 //            max(0, N . "_TerrainTreeLightDirections"i.xyz)), N = bend x the vertex normal,
 // cut where the texel's alpha is below "_Cutoff". A bend never set (all zero, as on a plain mesh renderer) counts
 // as none; an unset squash plane (n = 0) leaves the tree whole.
 Pass {
  Cull Off
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _Scale;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
varying mediump vec2 uv;
varying mediump vec3 light;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec3 n = normalize(mat3(bend) * _glesNormal);
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz)) +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
uniform sampler2D _MainTex;
varying mediump vec2 uv;
varying mediump vec3 light;
void main() {
    lowp vec4 texel = texture2D(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    gl_FragColor = vec4(texel.rgb * _Color.rgb * light, 1.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _Scale;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
out mediump vec2 uv;
out mediump vec3 light;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec3 n = normalize(mat3(bend) * _glesNormal);
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz)) +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
uniform sampler2D _MainTex;
in mediump vec2 uv;
in mediump vec3 light;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 texel = texture(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    _glesFragColor = vec4(texel.rgb * _Color.rgb * light, 1.0);
}
#endif
" }
  }
 }
}
Dependency "BillboardShader" = "Hidden/Nature/Tree Imposter Render"
Fallback Off
}
