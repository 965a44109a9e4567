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
 // A receiving tree takes the main light's shadow on the first tree light's term; the caster pass casts the same
 // bent, squashed and cut shape.
 Pass {
  Name "FORWARD"
  Tags { "LightMode"="ForwardBase" }
  Cull Off
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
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
varying mediump vec3 sun;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec3 n = normalize(mat3(bend) * _glesNormal);
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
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
varying mediump vec3 sun;
void main() {
    lowp vec4 texel = texture2D(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    gl_FragColor = vec4(texel.rgb * _Color.rgb * (light + sun), 1.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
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
out mediump vec3 sun;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec3 n = normalize(mat3(bend) * _glesNormal);
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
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
in mediump vec3 sun;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 texel = texture(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    _glesFragColor = vec4(texel.rgb * _Color.rgb * (light + sun), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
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
varying mediump vec3 sun;
varying highp vec3 worldPos;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec3 n = normalize(mat3(bend) * _glesNormal);
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    worldPos = (_Object2World * vec4(p, 1.0)).xyz;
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
varying mediump vec3 sun;
varying highp vec3 worldPos;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
mediump float Tap(highp vec3 c) {
 return texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
}
mediump float ShadowAttenuation() {
 highp vec3 sc = (_World2Shadow * vec4(worldPos, 1.0)).xyz;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
    lowp vec4 texel = texture2D(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    gl_FragColor = vec4(texel.rgb * _Color.rgb * (light + sun * ShadowAttenuation()), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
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
out mediump vec3 sun;
out highp vec3 worldPos;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec3 n = normalize(mat3(bend) * _glesNormal);
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    worldPos = (_Object2World * vec4(p, 1.0)).xyz;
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
in mediump vec3 sun;
in highp vec3 worldPos;
out lowp vec4 _glesFragColor;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
mediump float Tap(highp vec3 c) {
 return texture(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
}
mediump float ShadowAttenuation() {
 highp vec3 sc = (_World2Shadow * vec4(worldPos, 1.0)).xyz;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
    lowp vec4 texel = texture(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    _glesFragColor = vec4(texel.rgb * _Color.rgb * (light + sun * ShadowAttenuation()), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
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
varying mediump vec3 sun;
varying highp vec3 worldPos;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec3 n = normalize(mat3(bend) * _glesNormal);
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    worldPos = (_Object2World * vec4(p, 1.0)).xyz;
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
uniform sampler2D _MainTex;
varying mediump vec2 uv;
varying mediump vec3 light;
varying mediump vec3 sun;
varying highp vec3 worldPos;
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
mediump float Tap(highp vec3 c) {
 return mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, c));
}
mediump float ShadowAttenuation() {
 highp vec3 sc = (_World2Shadow * vec4(worldPos, 1.0)).xyz;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
    lowp vec4 texel = texture2D(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    gl_FragColor = vec4(texel.rgb * _Color.rgb * (light + sun * ShadowAttenuation()), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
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
out mediump vec3 sun;
out highp vec3 worldPos;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec3 n = normalize(mat3(bend) * _glesNormal);
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    worldPos = (_Object2World * vec4(p, 1.0)).xyz;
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
in mediump vec3 sun;
in highp vec3 worldPos;
out lowp vec4 _glesFragColor;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
mediump float Tap(highp vec3 c) {
 return mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c));
}
mediump float ShadowAttenuation() {
 highp vec3 sc = (_World2Shadow * vec4(worldPos, 1.0)).xyz;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
    lowp vec4 texel = texture(_MainTex, uv);
    if (texel.a < _Cutoff) discard;
    _glesFragColor = vec4(texel.rgb * _Color.rgb * (light + sun * ShadowAttenuation()), 1.0);
}
#endif
" }
  }
 }
 Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode"="ShadowCaster" }
  Cull Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _Scale;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform highp vec4 nerra_LightShadowBias;
varying mediump vec2 uv;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec4 c = glstate_matrix_mvp * vec4(p, 1.0);
    c.z += nerra_LightShadowBias.x;
    c.z = mix(c.z, max(c.z, -c.w), nerra_LightShadowBias.y);
    gl_Position = c;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp float _Cutoff;
uniform sampler2D _MainTex;
varying mediump vec2 uv;
void main() {
    if (texture2D(_MainTex, uv).a < _Cutoff) discard;
    gl_FragColor = vec4(0.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _Scale;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform highp vec4 nerra_LightShadowBias;
out mediump vec2 uv;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec4 c = glstate_matrix_mvp * vec4(p, 1.0);
    c.z += nerra_LightShadowBias.x;
    c.z = mix(c.z, max(c.z, -c.w), nerra_LightShadowBias.y);
    gl_Position = c;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp float _Cutoff;
uniform sampler2D _MainTex;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
    if (texture(_MainTex, uv).a < _Cutoff) discard;
    _glesFragColor = vec4(0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _Scale;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform highp vec4 nerra_LightShadowBias;
varying mediump vec2 uv;
varying highp vec3 worldPos;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec4 c = glstate_matrix_mvp * vec4(p, 1.0);
    worldPos = (_Object2World * vec4(p, 1.0)).xyz;
    gl_Position = c;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp float _Cutoff;
uniform sampler2D _MainTex;
varying mediump vec2 uv;
uniform highp vec4 _LightPositionRange;
varying highp vec3 worldPos;
highp vec4 EncodeDistance(highp float d) {
 highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
 return e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
void main() {
    if (texture2D(_MainTex, uv).a < _Cutoff) discard;
    gl_FragColor = EncodeDistance(min(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999));
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _Scale;
uniform highp mat4 _TerrainEngineBendTree;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform highp vec4 nerra_LightShadowBias;
out mediump vec2 uv;
out highp vec3 worldPos;
void main() {
    highp mat4 bend = _TerrainEngineBendTree[3][3] == 0.0 ? mat4(1.0) : _TerrainEngineBendTree;
    highp vec3 p = (bend * vec4(_glesVertex.xyz * _Scale.xyz, 1.0)).xyz;
    highp float s = dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w;
    p -= _SquashPlaneNormal.xyz * (s * (1.0 - _SquashAmount));
    highp vec4 c = glstate_matrix_mvp * vec4(p, 1.0);
    worldPos = (_Object2World * vec4(p, 1.0)).xyz;
    gl_Position = c;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp float _Cutoff;
uniform sampler2D _MainTex;
in mediump vec2 uv;
uniform highp vec4 _LightPositionRange;
in highp vec3 worldPos;
out lowp vec4 _glesFragColor;
highp vec4 EncodeDistance(highp float d) {
 highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
 return e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
void main() {
    if (texture(_MainTex, uv).a < _Cutoff) discard;
    _glesFragColor = EncodeDistance(min(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999));
}
#endif
" }
  }
 }
}
Dependency "BillboardShader" = "Hidden/Nature/Tree Imposter Render"
Fallback Off
}
