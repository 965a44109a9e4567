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
out lowp vec4 color;
void main() {
 mediump vec3 n = normalize(worldNormal);
 mediump vec4 n1 = vec4(n, 1.0);
 mediump vec3 ambient = vec3(dot(nerra_SHAr, n1), dot(nerra_SHAg, n1), dot(nerra_SHAb, n1));
 mediump float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 color = vec4(albedo.rgb * (ambient + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
" }
  }
 }
 Pass {
  Name "FORWARD"
  Tags { "LightMode"="ForwardAdd" }
  ZWrite Off Blend One One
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
out lowp vec4 color;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec3 lc = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
 mediump float atten = texture(_LightTexture0, vec2(dot(lc, lc))).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 color = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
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
out lowp vec4 color;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 mediump float atten = 1.0;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 color = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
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
 mediump float atten = lc.z > 0.0 ? texture2D(_LightTexture0, lc.xy / lc.w + 0.5).w : 0.0;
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
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 color;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec4 lc = _LightMatrix0 * vec4(worldPos, 1.0);
 mediump float atten = lc.z > 0.0 ? texture(_LightTexture0, lc.xy / lc.w + 0.5).w : 0.0;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 color = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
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
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
in mediump vec2 uv;
in highp vec3 worldPos;
in mediump vec3 worldNormal;
out lowp vec4 color;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 highp vec3 lc = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
 mediump float atten = texture(_LightTexture0, vec2(dot(lc, lc))).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 color = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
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
out lowp vec4 color;
void main() {
 mediump vec3 n = normalize(worldNormal);
 highp vec3 towards = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
 mediump float diffuse = max(0.0, dot(n, normalize(towards)));
 mediump float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 lowp vec4 albedo = texture(_MainTex, uv) * _Color;
 color = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
" }
  }
 }
}
Fallback Off
}
