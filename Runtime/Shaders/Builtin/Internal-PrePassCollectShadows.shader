Shader "Hidden/Internal-PrePassCollectShadows" {
SubShader {
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;

uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 nerra_ShadowSplitSpheres0;
uniform highp vec4 nerra_ShadowSplitSpheres1;
uniform highp vec4 nerra_ShadowSplitSpheres2;
uniform highp vec4 nerra_ShadowSplitSpheres3;
uniform highp vec4 nerra_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 viewPos = ray * depth;
 highp vec4 worldPos = _CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0);
 highp float viewDepth = -viewPos.z;
 highp vec4 inside = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
 highp vec4 coord = (_World2Shadow * worldPos) * inside.x + (_World2Shadow1 * worldPos) * inside.y +
  (_World2Shadow2 * worldPos) * inside.z + (_World2Shadow3 * worldPos) * inside.w;
 mediump float shadow = texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos.xyz - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 shadow = mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 highp vec2 encoded = fract(vec2(1.0, 255.0) * depth);
 encoded.x -= encoded.y / 255.0;
 gl_FragColor = vec4(shadow, encoded, 1.0);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;

uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 nerra_ShadowSplitSpheres0;
uniform highp vec4 nerra_ShadowSplitSpheres1;
uniform highp vec4 nerra_ShadowSplitSpheres2;
uniform highp vec4 nerra_ShadowSplitSpheres3;
uniform highp vec4 nerra_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
in highp vec2 uv;
in highp vec3 ray;
void main() {
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 viewPos = ray * depth;
 highp vec4 worldPos = _CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0);
 highp float viewDepth = -viewPos.z;
 highp vec4 inside = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
 highp vec4 coord = (_World2Shadow * worldPos) * inside.x + (_World2Shadow1 * worldPos) * inside.y +
  (_World2Shadow2 * worldPos) * inside.z + (_World2Shadow3 * worldPos) * inside.w;
 mediump float shadow = texture(_ShadowMapTexture, coord.xy).r < coord.z ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos.xyz - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 shadow = mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 highp vec2 encoded = fract(vec2(1.0, 255.0) * depth);
 encoded.x -= encoded.y / 255.0;
 _glesFragColor = vec4(shadow, encoded, 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_SPLIT_SPHERES" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;

uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 nerra_ShadowSplitSpheres0;
uniform highp vec4 nerra_ShadowSplitSpheres1;
uniform highp vec4 nerra_ShadowSplitSpheres2;
uniform highp vec4 nerra_ShadowSplitSpheres3;
uniform highp vec4 nerra_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 viewPos = ray * depth;
 highp vec4 worldPos = _CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0);
 highp float viewDepth = -viewPos.z;
 highp vec3 d0 = worldPos.xyz - nerra_ShadowSplitSpheres0.xyz;
 highp vec3 d1 = worldPos.xyz - nerra_ShadowSplitSpheres1.xyz;
 highp vec3 d2 = worldPos.xyz - nerra_ShadowSplitSpheres2.xyz;
 highp vec3 d3 = worldPos.xyz - nerra_ShadowSplitSpheres3.xyz;
 highp vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), nerra_ShadowSplitSqRadii));
 inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
 highp vec4 coord = (_World2Shadow * worldPos) * inside.x + (_World2Shadow1 * worldPos) * inside.y +
  (_World2Shadow2 * worldPos) * inside.z + (_World2Shadow3 * worldPos) * inside.w;
 mediump float shadow = texture2D(_ShadowMapTexture, coord.xy).r < coord.z ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos.xyz - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 shadow = mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 highp vec2 encoded = fract(vec2(1.0, 255.0) * depth);
 encoded.x -= encoded.y / 255.0;
 gl_FragColor = vec4(shadow, encoded, 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_SPLIT_SPHERES" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;

uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 nerra_ShadowSplitSpheres0;
uniform highp vec4 nerra_ShadowSplitSpheres1;
uniform highp vec4 nerra_ShadowSplitSpheres2;
uniform highp vec4 nerra_ShadowSplitSpheres3;
uniform highp vec4 nerra_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
in highp vec2 uv;
in highp vec3 ray;
void main() {
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 viewPos = ray * depth;
 highp vec4 worldPos = _CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0);
 highp float viewDepth = -viewPos.z;
 highp vec3 d0 = worldPos.xyz - nerra_ShadowSplitSpheres0.xyz;
 highp vec3 d1 = worldPos.xyz - nerra_ShadowSplitSpheres1.xyz;
 highp vec3 d2 = worldPos.xyz - nerra_ShadowSplitSpheres2.xyz;
 highp vec3 d3 = worldPos.xyz - nerra_ShadowSplitSpheres3.xyz;
 highp vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), nerra_ShadowSplitSqRadii));
 inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
 highp vec4 coord = (_World2Shadow * worldPos) * inside.x + (_World2Shadow1 * worldPos) * inside.y +
  (_World2Shadow2 * worldPos) * inside.z + (_World2Shadow3 * worldPos) * inside.w;
 mediump float shadow = texture(_ShadowMapTexture, coord.xy).r < coord.z ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos.xyz - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 shadow = mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 highp vec2 encoded = fract(vec2(1.0, 255.0) * depth);
 encoded.x -= encoded.y / 255.0;
 _glesFragColor = vec4(shadow, encoded, 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_NATIVE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2DShadow _ShadowMapTexture;

uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 nerra_ShadowSplitSpheres0;
uniform highp vec4 nerra_ShadowSplitSpheres1;
uniform highp vec4 nerra_ShadowSplitSpheres2;
uniform highp vec4 nerra_ShadowSplitSpheres3;
uniform highp vec4 nerra_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 viewPos = ray * depth;
 highp vec4 worldPos = _CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0);
 highp float viewDepth = -viewPos.z;
 highp vec4 inside = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
 highp vec4 coord = (_World2Shadow * worldPos) * inside.x + (_World2Shadow1 * worldPos) * inside.y +
  (_World2Shadow2 * worldPos) * inside.z + (_World2Shadow3 * worldPos) * inside.w;
 mediump float shadow = mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, coord.xyz));
 highp float fromCentre = length(worldPos.xyz - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 shadow = mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 highp vec2 encoded = fract(vec2(1.0, 255.0) * depth);
 encoded.x -= encoded.y / 255.0;
 gl_FragColor = vec4(shadow, encoded, 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2DShadow _ShadowMapTexture;

uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 nerra_ShadowSplitSpheres0;
uniform highp vec4 nerra_ShadowSplitSpheres1;
uniform highp vec4 nerra_ShadowSplitSpheres2;
uniform highp vec4 nerra_ShadowSplitSpheres3;
uniform highp vec4 nerra_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
in highp vec2 uv;
in highp vec3 ray;
void main() {
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 viewPos = ray * depth;
 highp vec4 worldPos = _CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0);
 highp float viewDepth = -viewPos.z;
 highp vec4 inside = vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
 highp vec4 coord = (_World2Shadow * worldPos) * inside.x + (_World2Shadow1 * worldPos) * inside.y +
  (_World2Shadow2 * worldPos) * inside.z + (_World2Shadow3 * worldPos) * inside.w;
 mediump float shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, coord.xyz));
 highp float fromCentre = length(worldPos.xyz - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 shadow = mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 highp vec2 encoded = fract(vec2(1.0, 255.0) * depth);
 encoded.x -= encoded.y / 255.0;
 _glesFragColor = vec4(shadow, encoded, 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SHADOWS_SPLIT_SPHERES" "SHADOWS_NATIVE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2DShadow _ShadowMapTexture;

uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 nerra_ShadowSplitSpheres0;
uniform highp vec4 nerra_ShadowSplitSpheres1;
uniform highp vec4 nerra_ShadowSplitSpheres2;
uniform highp vec4 nerra_ShadowSplitSpheres3;
uniform highp vec4 nerra_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
varying highp vec2 uv;
varying highp vec3 ray;
void main() {
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 viewPos = ray * depth;
 highp vec4 worldPos = _CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0);
 highp float viewDepth = -viewPos.z;
 highp vec3 d0 = worldPos.xyz - nerra_ShadowSplitSpheres0.xyz;
 highp vec3 d1 = worldPos.xyz - nerra_ShadowSplitSpheres1.xyz;
 highp vec3 d2 = worldPos.xyz - nerra_ShadowSplitSpheres2.xyz;
 highp vec3 d3 = worldPos.xyz - nerra_ShadowSplitSpheres3.xyz;
 highp vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), nerra_ShadowSplitSqRadii));
 inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
 highp vec4 coord = (_World2Shadow * worldPos) * inside.x + (_World2Shadow1 * worldPos) * inside.y +
  (_World2Shadow2 * worldPos) * inside.z + (_World2Shadow3 * worldPos) * inside.w;
 mediump float shadow = mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, coord.xyz));
 highp float fromCentre = length(worldPos.xyz - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 shadow = mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 highp vec2 encoded = fract(vec2(1.0, 255.0) * depth);
 encoded.x -= encoded.y / 255.0;
 gl_FragColor = vec4(shadow, encoded, 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SHADOWS_SPLIT_SPHERES" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 uv = _glesMultiTexCoord0.xy;
 ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform lowp sampler2DShadow _ShadowMapTexture;

uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 _World2Shadow;
uniform highp mat4 _World2Shadow1;
uniform highp mat4 _World2Shadow2;
uniform highp mat4 _World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 nerra_ShadowSplitSpheres0;
uniform highp vec4 nerra_ShadowSplitSpheres1;
uniform highp vec4 nerra_ShadowSplitSpheres2;
uniform highp vec4 nerra_ShadowSplitSpheres3;
uniform highp vec4 nerra_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
in highp vec2 uv;
in highp vec3 ray;
void main() {
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 viewPos = ray * depth;
 highp vec4 worldPos = _CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0);
 highp float viewDepth = -viewPos.z;
 highp vec3 d0 = worldPos.xyz - nerra_ShadowSplitSpheres0.xyz;
 highp vec3 d1 = worldPos.xyz - nerra_ShadowSplitSpheres1.xyz;
 highp vec3 d2 = worldPos.xyz - nerra_ShadowSplitSpheres2.xyz;
 highp vec3 d3 = worldPos.xyz - nerra_ShadowSplitSpheres3.xyz;
 highp vec4 inside = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), nerra_ShadowSplitSqRadii));
 inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
 highp vec4 coord = (_World2Shadow * worldPos) * inside.x + (_World2Shadow1 * worldPos) * inside.y +
  (_World2Shadow2 * worldPos) * inside.z + (_World2Shadow3 * worldPos) * inside.w;
 mediump float shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, coord.xyz));
 highp float fromCentre = length(worldPos.xyz - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewDepth, fromCentre, nerra_ShadowFadeCenterAndType.w);
 shadow = mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 highp vec2 encoded = fract(vec2(1.0, 255.0) * depth);
 encoded.x -= encoded.y / 255.0;
 _glesFragColor = vec4(shadow, encoded, 1.0);
}
#endif
" }
  }
 }
}
Fallback Off
}
