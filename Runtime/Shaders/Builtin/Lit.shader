Shader "Lit" {
Properties {
 _Color ("Main Color", Color) = (1,1,1,1)
 _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
 Tags { "RenderType"="Opaque" }
 Pass {
  Name "FORWARD"
  Tags { "LightMode"="ForwardBase" }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 mediump vec3 n = normalize(worldNormal);
 mediump vec4 n1 = vec4(n, 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 mediump float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * (ambient + _LightColor0.rgb * diffuse), albedo.a);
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
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
void main() {
 mediump vec3 n = normalize(worldNormal);
 mediump vec4 n1 = vec4(n, 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 mediump float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * (ambient + _LightColor0.rgb * diffuse), albedo.a);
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
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
mediump float Tap(highp vec3 c) {
 return texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 mediump vec4 n1 = vec4(n, 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 mediump float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz))) * ShadowAttenuation();
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * (ambient + _LightColor0.rgb * diffuse), albedo.a);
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
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
mediump float Tap(highp vec3 c) {
 return texture(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 mediump vec4 n1 = vec4(n, 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 mediump float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz))) * ShadowAttenuation();
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * (ambient + _LightColor0.rgb * diffuse), albedo.a);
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
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
mediump float Tap(highp vec3 c) {
 return mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, c));
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 mediump vec4 n1 = vec4(n, 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 mediump float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz))) * ShadowAttenuation();
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * (ambient + _LightColor0.rgb * diffuse), albedo.a);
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
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
mediump float Tap(highp vec3 c) {
 return mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c));
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 mediump vec4 n1 = vec4(n, 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 mediump float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz))) * ShadowAttenuation();
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * (ambient + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
mediump float Tap(highp vec3 c) {
 return mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c));
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz;
 mediump float atten = 0.25 * (Tap(sc + vec3(_ShadowOffsets0.xy, 0.0)) + Tap(sc + vec3(_ShadowOffsets1.xy, 0.0)) +
  Tap(sc + vec3(_ShadowOffsets2.xy, 0.0)) + Tap(sc + vec3(_ShadowOffsets3.xy, 0.0)));
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 mediump vec4 n1 = vec4(n, 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 mediump float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz))) * ShadowAttenuation();
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * (ambient + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
" }
  }
 }
 Pass {
  Name "FORWARD"
  Tags { "LightMode"="ForwardAdd" "SHADOWSUPPORT"="true" }
  ZWrite Off Blend One One Fog { Color (0,0,0,0) }
  Program "vp" {
   SubProgram "gles " { Keywords { "POINT" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec3 lc = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
 mediump float atten = texture2D(_LightTexture0, vec2(dot(lc, lc))).w;
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec3 lc = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
 mediump float atten = texture(_LightTexture0, vec2(dot(lc, lc))).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 mediump float atten = 1.0;
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 mediump float atten = 1.0;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SPOT" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec4 lc = _LightMatrix0 * vec4(worldPos, 1.0);
 // The cookie inside the cone, times the falloff over the range.
 mediump float atten = (lc.z > 0.0 ? texture2D(_LightTexture0, lc.xy / lc.w + 0.5).w : 0.0) *
  texture2D(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz))).w;
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec4 lc = _LightMatrix0 * vec4(worldPos, 1.0);
 // The cookie inside the cone, times the falloff over the range.
 mediump float atten = (lc.z > 0.0 ? texture(_LightTexture0, lc.xy / lc.w + 0.5).w : 0.0) *
  texture(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz))).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec3 lc = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
 // The falloff over the range, times the cookie along the direction from the light.
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(lc, lc))).w * textureCube(_LightTexture0, lc).w;
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec3 lc = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
 // The falloff over the range, times the cookie along the direction from the light.
 mediump float atten = texture(_LightTextureB0, vec2(dot(lc, lc))).w * texture(_LightTexture0, lc).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 mediump float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 mediump float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
mediump float Tap(highp vec3 c) {
 return texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz / sc4.w;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec4 lc = _LightMatrix0 * vec4(worldPos, 1.0);
 // The cookie inside the cone, times the falloff over the range.
 mediump float atten = (lc.z > 0.0 ? texture2D(_LightTexture0, lc.xy / lc.w + 0.5).w : 0.0) *
  texture2D(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz))).w;
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * ShadowAttenuation()), 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
mediump float Tap(highp vec3 c) {
 return texture(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz / sc4.w;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec4 lc = _LightMatrix0 * vec4(worldPos, 1.0);
 // The cookie inside the cone, times the falloff over the range.
 mediump float atten = (lc.z > 0.0 ? texture(_LightTexture0, lc.xy / lc.w + 0.5).w : 0.0) *
  texture(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz))).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * ShadowAttenuation()), 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
mediump float Tap(highp vec3 c) {
 return mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, c));
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz / sc4.w;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec4 lc = _LightMatrix0 * vec4(worldPos, 1.0);
 // The cookie inside the cone, times the falloff over the range.
 mediump float atten = (lc.z > 0.0 ? texture2D(_LightTexture0, lc.xy / lc.w + 0.5).w : 0.0) *
  texture2D(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz))).w;
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * ShadowAttenuation()), 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
mediump float Tap(highp vec3 c) {
 return mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c));
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz / sc4.w;
 mediump float atten = Tap(sc);
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec4 lc = _LightMatrix0 * vec4(worldPos, 1.0);
 // The cookie inside the cone, times the falloff over the range.
 mediump float atten = (lc.z > 0.0 ? texture(_LightTexture0, lc.xy / lc.w + 0.5).w : 0.0) *
  texture(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz))).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * ShadowAttenuation()), 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "SHADOWS_SOFT" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
uniform highp vec4 _ShadowOffsets0;
uniform highp vec4 _ShadowOffsets1;
uniform highp vec4 _ShadowOffsets2;
uniform highp vec4 _ShadowOffsets3;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
mediump float Tap(highp vec3 c) {
 return mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, c));
}
mediump float ShadowAttenuation() {
 highp vec4 sc4 = _World2Shadow * vec4(worldPos, 1.0);
 highp vec3 sc = sc4.xyz / sc4.w;
 mediump float atten = 0.25 * (Tap(sc + vec3(_ShadowOffsets0.xy, 0.0)) + Tap(sc + vec3(_ShadowOffsets1.xy, 0.0)) +
  Tap(sc + vec3(_ShadowOffsets2.xy, 0.0)) + Tap(sc + vec3(_ShadowOffsets3.xy, 0.0)));
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec4 lc = _LightMatrix0 * vec4(worldPos, 1.0);
 // The cookie inside the cone, times the falloff over the range.
 mediump float atten = (lc.z > 0.0 ? texture(_LightTexture0, lc.xy / lc.w + 0.5).w : 0.0) *
  texture(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz))).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * ShadowAttenuation()), 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
varying mediump vec2 uv;
varying highp vec3 worldPos;
varying mediump vec3 worldNormal;
highp float DecodeDistance(highp vec4 rgba) { return dot(rgba, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
mediump float ShadowAttenuation() {
 highp vec3 v = worldPos - _LightPositionRange.xyz;
 highp float mine = length(v) * _LightPositionRange.w * 0.97;
 highp float stored = DecodeDistance(textureCube(_ShadowMapTexture, v));
 mediump float atten = stored < mine ? _LightShadowData.x : 1.0;
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec3 lc = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
 mediump float atten = texture2D(_LightTexture0, vec2(dot(lc, lc))).w;
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * ShadowAttenuation()), 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out highp vec3 worldPos;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldPos = (_Object2World * _glesVertex).xyz;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp mat4 nerra_MatrixV;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
highp float DecodeDistance(highp vec4 rgba) { return dot(rgba, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); }
mediump float ShadowAttenuation() {
 highp vec3 v = worldPos - _LightPositionRange.xyz;
 highp float mine = length(v) * _LightPositionRange.w * 0.97;
 highp float stored = DecodeDistance(texture(_ShadowMapTexture, v));
 mediump float atten = stored < mine ? _LightShadowData.x : 1.0;
 highp float viewDepth = -(nerra_MatrixV * vec4(worldPos, 1.0)).z;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float dist = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 return mix(atten, 1.0, clamp(dist * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
}
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec3 lc = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
 mediump float atten = texture(_LightTexture0, vec2(dot(lc, lc))).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * ShadowAttenuation()), 0.0);
}
#endif
" }
  }
 }
 Pass {
  Name "PREPASS"
  Tags { "LightMode"="PrePassBase" }
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
varying mediump vec2 uv;
varying mediump vec3 worldNormal;
void main() {
 gl_FragColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0);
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
out mediump vec2 uv;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
in mediump vec2 uv;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
void main() {
 _glesFragColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0);
}
#endif
" }
  }
 }
 Pass {
  Name "PREPASS"
  Tags { "LightMode"="PrePassFinal" }
  ZWrite Off
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
varying mediump vec2 uv;
varying mediump vec3 worldNormal;
void main() {
 mediump vec4 n1 = vec4(normalize(worldNormal), 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 highp vec3 stored = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
 // The light buffer holds exp2(-light) of every light, multiplied together.
 highp vec3 light = -log2(max(stored, vec3(1.0 / 1024.0)));
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * (ambient + light), albedo.a);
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
out mediump vec2 uv;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
in mediump vec2 uv;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
void main() {
 mediump vec4 n1 = vec4(normalize(worldNormal), 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 highp vec3 stored = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
 // The light buffer holds exp2(-light) of every light, multiplied together.
 highp vec3 light = -log2(max(stored, vec3(1.0 / 1024.0)));
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * (ambient + light), albedo.a);
}
#endif
" }
   SubProgram "gles " { Keywords { "HDR_LIGHT_PREPASS_ON" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec2 uv;
varying mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
varying mediump vec2 uv;
varying mediump vec3 worldNormal;
void main() {
 mediump vec4 n1 = vec4(normalize(worldNormal), 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 highp vec3 stored = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
 highp vec3 light = stored;
 lowp vec4 albedo = texture2D(_MainTex, uv) * _Color;
 gl_FragColor = vec4(albedo.rgb * (ambient + light), albedo.a);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "HDR_LIGHT_PREPASS_ON" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec2 uv;
out mediump vec3 worldNormal;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 worldNormal = normalize(mat3(_Object2World) * _glesNormal);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
uniform mediump vec4 nerra_SHAr;
uniform mediump vec4 nerra_SHAg;
uniform mediump vec4 nerra_SHAb;
in mediump vec2 uv;
in mediump vec3 worldNormal;
out lowp vec4 _glesFragColor;
void main() {
 mediump vec4 n1 = vec4(normalize(worldNormal), 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 highp vec3 stored = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
 highp vec3 light = stored;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 _glesFragColor = vec4(albedo.rgb * (ambient + light), albedo.a);
}
#endif
" }
  }
 }
 Pass {
  Name "SHADOWCASTER"
  Tags { "LightMode"="ShadowCaster" }
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 nerra_LightShadowBias;
void main() {
 highp vec4 p = glstate_matrix_mvp * _glesVertex;
 p.z += nerra_LightShadowBias.x;
 p.z = mix(p.z, max(p.z, -p.w), nerra_LightShadowBias.y);
 gl_Position = p;
}
#endif
#ifdef FRAGMENT
void main() {
 gl_FragColor = vec4(0.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 nerra_LightShadowBias;
void main() {
 highp vec4 p = glstate_matrix_mvp * _glesVertex;
 p.z += nerra_LightShadowBias.x;
 p.z = mix(p.z, max(p.z, -p.w), nerra_LightShadowBias.y);
 gl_Position = p;
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
void main() {
 _glesFragColor = vec4(0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 nerra_LightShadowBias;
varying highp vec3 worldPos;
void main() {
 highp vec4 p = glstate_matrix_mvp * _glesVertex;
 worldPos = (_Object2World * _glesVertex).xyz;
 gl_Position = p;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
varying highp vec3 worldPos;
highp vec4 EncodeDistance(highp float d) {
 highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
 return e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
void main() {
 gl_FragColor = EncodeDistance(min(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999));
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 nerra_LightShadowBias;
out highp vec3 worldPos;
void main() {
 highp vec4 p = glstate_matrix_mvp * _glesVertex;
 worldPos = (_Object2World * _glesVertex).xyz;
 gl_Position = p;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
in highp vec3 worldPos;
out lowp vec4 _glesFragColor;
highp vec4 EncodeDistance(highp float d) {
 highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
 return e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
void main() {
 _glesFragColor = EncodeDistance(min(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999));
}
#endif
" }
  }
 }
}
Fallback Off
}
