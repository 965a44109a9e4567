Shader "Hidden/TerrainEngine/BillboardTree" {
Properties {
 _MainTex ("Tree Imposter Texture", 2D) = "white" {}
}
SubShader {
 Tags { "Queue"="AlphaTest" "RenderType"="Opaque" }
 // Camera-facing tree quads. Every vertex of a quad carries the tree's foot P; uv1 is the corner's offset
 // along the pictures' camera right and up vectors: corner = P + uv1.x x "_TreeBillboardCameraRight".xyz +
 // uv1.y x "_TreeBillboardCameraUp".xyz. The picture is read at (uv0.x, 1 above the foot's line, 0 below),
 // times the vertex colour; texels with alpha below 0.5 and trees whose horizontal squared distance to
 // "_TreeBillboardCameraPos" exceeds "_TreeBillboardDistances".x are left out. The quad is lit as a surface
 // facing the pictures' camera, N = "_TreeBillboardCameraFront".xyz: colour x (2 x ambient + sum over i of
 // "_TerrainTreeLightColors"i.rgb x max(0, N . "_TerrainTreeLightDirections"i.xyz)), as the tree meshes are.
 // The shadow falls on the first tree light's term, and the caster pass casts the quad as it is drawn.
 Pass {
  Name "FORWARD"
  Tags { "LightMode"="ForwardBase" }
  Cull Off
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 _TreeBillboardCameraFront;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
varying lowp vec4 tint;
varying mediump vec3 light;
varying mediump vec3 sun;
varying mediump vec2 uv;
varying highp float beyond;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec3 n = _TreeBillboardCameraFront.xyz;
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    tint = _glesColor;
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp float beyond;
varying mediump vec3 light;
varying mediump vec3 sun;
void main() {
    lowp vec4 texel = texture2D(_MainTex, uv);
    if (texel.a < 0.5 || beyond > 0.0) discard;
    gl_FragColor = vec4(texel.rgb * tint.rgb * (light + sun), 1.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 _TreeBillboardCameraFront;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
out lowp vec4 tint;
out mediump vec3 light;
out mediump vec3 sun;
out mediump vec2 uv;
out highp float beyond;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec3 n = _TreeBillboardCameraFront.xyz;
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    tint = _glesColor;
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 tint;
in mediump vec2 uv;
in highp float beyond;
in mediump vec3 light;
in mediump vec3 sun;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 texel = texture(_MainTex, uv);
    if (texel.a < 0.5 || beyond > 0.0) discard;
    _glesFragColor = vec4(texel.rgb * tint.rgb * (light + sun), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 _TreeBillboardCameraFront;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
varying lowp vec4 tint;
varying mediump vec3 light;
varying mediump vec3 sun;
varying mediump vec2 uv;
varying highp float beyond;
varying highp vec3 worldPos;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec3 n = _TreeBillboardCameraFront.xyz;
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    tint = _glesColor;
    worldPos = corner;
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp float beyond;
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
    if (texel.a < 0.5 || beyond > 0.0) discard;
    gl_FragColor = vec4(texel.rgb * tint.rgb * (light + sun * ShadowAttenuation()), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 _TreeBillboardCameraFront;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
out lowp vec4 tint;
out mediump vec3 light;
out mediump vec3 sun;
out mediump vec2 uv;
out highp float beyond;
out highp vec3 worldPos;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec3 n = _TreeBillboardCameraFront.xyz;
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    tint = _glesColor;
    worldPos = corner;
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 tint;
in mediump vec2 uv;
in highp float beyond;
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
    if (texel.a < 0.5 || beyond > 0.0) discard;
    _glesFragColor = vec4(texel.rgb * tint.rgb * (light + sun * ShadowAttenuation()), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 _TreeBillboardCameraFront;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
varying lowp vec4 tint;
varying mediump vec3 light;
varying mediump vec3 sun;
varying mediump vec2 uv;
varying highp float beyond;
varying highp vec3 worldPos;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec3 n = _TreeBillboardCameraFront.xyz;
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    tint = _glesColor;
    worldPos = corner;
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform sampler2D _MainTex;
varying lowp vec4 tint;
varying mediump vec2 uv;
varying highp float beyond;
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
    if (texel.a < 0.5 || beyond > 0.0) discard;
    gl_FragColor = vec4(texel.rgb * tint.rgb * (light + sun * ShadowAttenuation()), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 _TreeBillboardCameraFront;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform highp vec4 _TerrainTreeLightDirections1;
uniform highp vec4 _TerrainTreeLightDirections2;
uniform highp vec4 _TerrainTreeLightDirections3;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform mediump vec4 _TerrainTreeLightColors1;
uniform mediump vec4 _TerrainTreeLightColors2;
uniform mediump vec4 _TerrainTreeLightColors3;
out lowp vec4 tint;
out mediump vec3 light;
out mediump vec3 sun;
out mediump vec2 uv;
out highp float beyond;
out highp vec3 worldPos;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec3 n = _TreeBillboardCameraFront.xyz;
    sun = _TerrainTreeLightColors0.rgb * max(0.0, dot(n, _TerrainTreeLightDirections0.xyz));
    light = 2.0 * glstate_lightmodel_ambient.rgb +
        _TerrainTreeLightColors1.rgb * max(0.0, dot(n, _TerrainTreeLightDirections1.xyz)) +
        _TerrainTreeLightColors2.rgb * max(0.0, dot(n, _TerrainTreeLightDirections2.xyz)) +
        _TerrainTreeLightColors3.rgb * max(0.0, dot(n, _TerrainTreeLightDirections3.xyz));
    tint = _glesColor;
    worldPos = corner;
    gl_Position = glstate_matrix_mvp * vec4(corner, 1.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in lowp vec4 tint;
in mediump vec2 uv;
in highp float beyond;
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
    if (texel.a < 0.5 || beyond > 0.0) discard;
    _glesFragColor = vec4(texel.rgb * tint.rgb * (light + sun * ShadowAttenuation()), 1.0);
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
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 nerra_LightShadowBias;
varying mediump vec2 uv;
varying highp float beyond;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec4 c = glstate_matrix_mvp * vec4(corner, 1.0);
    c.z += nerra_LightShadowBias.x;
    c.z = mix(c.z, max(c.z, -c.w), nerra_LightShadowBias.y);
    gl_Position = c;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 uv;
varying highp float beyond;
void main() {
    if (texture2D(_MainTex, uv).a < 0.5 || beyond > 0.0) discard;
    gl_FragColor = vec4(0.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 nerra_LightShadowBias;
out mediump vec2 uv;
out highp float beyond;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec4 c = glstate_matrix_mvp * vec4(corner, 1.0);
    c.z += nerra_LightShadowBias.x;
    c.z = mix(c.z, max(c.z, -c.w), nerra_LightShadowBias.y);
    gl_Position = c;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in mediump vec2 uv;
in highp float beyond;
out lowp vec4 _glesFragColor;
void main() {
    if (texture(_MainTex, uv).a < 0.5 || beyond > 0.0) discard;
    _glesFragColor = vec4(0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 nerra_LightShadowBias;
varying mediump vec2 uv;
varying highp float beyond;
varying highp vec3 worldPos;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec4 c = glstate_matrix_mvp * vec4(corner, 1.0);
    worldPos = corner;
    gl_Position = c;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 uv;
varying highp float beyond;
uniform highp vec4 _LightPositionRange;
varying highp vec3 worldPos;
highp vec4 EncodeDistance(highp float d) {
 highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
 return e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
void main() {
    if (texture2D(_MainTex, uv).a < 0.5 || beyond > 0.0) discard;
    gl_FragColor = EncodeDistance(min(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999));
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
in vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
uniform highp vec4 nerra_LightShadowBias;
out mediump vec2 uv;
out highp float beyond;
out highp vec3 worldPos;
void main() {
    highp vec3 corner = _glesVertex.xyz + _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
        _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    highp vec2 toTree = _glesVertex.xz - _TreeBillboardCameraPos.xz;
    beyond = dot(toTree, toTree) - _TreeBillboardDistances.x;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    highp vec4 c = glstate_matrix_mvp * vec4(corner, 1.0);
    worldPos = corner;
    gl_Position = c;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in mediump vec2 uv;
in highp float beyond;
uniform highp vec4 _LightPositionRange;
in highp vec3 worldPos;
out lowp vec4 _glesFragColor;
highp vec4 EncodeDistance(highp float d) {
 highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
 return e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
void main() {
    if (texture(_MainTex, uv).a < 0.5 || beyond > 0.0) discard;
    _glesFragColor = EncodeDistance(min(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999));
}
#endif
" }
  }
 }
}
Fallback Off
}
