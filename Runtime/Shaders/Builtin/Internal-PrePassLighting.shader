Shader "Hidden/Internal-PrePassLighting" {
SubShader {
 Pass {
  ZWrite Off
  Fog { Mode Off }
  Blend DstColor Zero
  Program "vp" {
   SubProgram "gles " { Keywords { "POINT" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
 highp float stored = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
 mediump float shadow = stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
 highp float stored = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
 mediump float shadow = stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SPOT" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture2D(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture2D(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 highp vec4 coord = _World2Shadow * vec4(worldPos, 1.0);
 mediump float shadow = texture2D(_ShadowMapTexture, coord.xy / coord.w).r < coord.z / coord.w ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 highp vec4 coord = _World2Shadow * vec4(worldPos, 1.0);
 mediump float shadow = texture(_ShadowMapTexture, coord.xy / coord.w).r < coord.z / coord.w ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture2D(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 highp vec4 coord = _World2Shadow * vec4(worldPos, 1.0);
 mediump float shadow = mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, coord.xyz / coord.w));
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 highp vec4 coord = _World2Shadow * vec4(worldPos, 1.0);
 mediump float shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, coord.xyz / coord.w));
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = 1.0;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = 1.0;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = 1.0;
 mediump float shadow = texture2D(_ShadowMapTexture, uv).r;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = 1.0;
 mediump float shadow = texture(_ShadowMapTexture, uv).r;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform samplerCube _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // The cookie is sampled along the direction from the light, in the light's frame.
 atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform samplerCube _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // The cookie is sampled along the direction from the light, in the light's frame.
 atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform samplerCube _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // The cookie is sampled along the direction from the light, in the light's frame.
 atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).w;
 highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
 highp float stored = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
 mediump float shadow = stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform samplerCube _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // The cookie is sampled along the direction from the light, in the light's frame.
 atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).w;
 highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
 highp float stored = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
 mediump float shadow = stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 mediump float shadow = texture2D(_ShadowMapTexture, uv).r;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 mediump float shadow = texture(_ShadowMapTexture, uv).r;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(exp2(-light), 1.0);
}
#endif
" }
  }
 }
 Pass {
  ZWrite Off
  Fog { Mode Off }
  Blend One One
  Program "vp" {
   SubProgram "gles " { Keywords { "POINT" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
 highp float stored = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
 mediump float shadow = stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
 highp float stored = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
 mediump float shadow = stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SPOT" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture2D(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture2D(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 highp vec4 coord = _World2Shadow * vec4(worldPos, 1.0);
 mediump float shadow = texture2D(_ShadowMapTexture, coord.xy / coord.w).r < coord.z / coord.w ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 highp vec4 coord = _World2Shadow * vec4(worldPos, 1.0);
 mediump float shadow = texture(_ShadowMapTexture, coord.xy / coord.w).r < coord.z / coord.w ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
#extension GL_EXT_shadow_samplers : require
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture2D(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 highp vec4 coord = _World2Shadow * vec4(worldPos, 1.0);
 mediump float shadow = mix(_LightShadowData.x, 1.0, shadow2DEXT(_ShadowMapTexture, coord.xyz / coord.w));
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform lowp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);
 atten *= dot(worldPos - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture(_LightTexture0, cookie.xy / cookie.w).w : 0.0;
 highp vec4 coord = _World2Shadow * vec4(worldPos, 1.0);
 mediump float shadow = mix(_LightShadowData.x, 1.0, texture(_ShadowMapTexture, coord.xyz / coord.w));
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = 1.0;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = 1.0;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = 1.0;
 mediump float shadow = texture2D(_ShadowMapTexture, uv).r;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = 1.0;
 mediump float shadow = texture(_ShadowMapTexture, uv).r;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "POINT_COOKIE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform samplerCube _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // The cookie is sampled along the direction from the light, in the light's frame.
 atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT_COOKIE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform samplerCube _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // The cookie is sampled along the direction from the light, in the light's frame.
 atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform samplerCube _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // The cookie is sampled along the direction from the light, in the light's frame.
 atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).w;
 highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
 highp float stored = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
 mediump float shadow = stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "POINT_COOKIE" "SHADOWS_CUBE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform samplerCube _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 highp vec3 toLight = _LightPos.xyz - worldPos;
 mediump vec3 towards = normalize(toLight);
 mediump float atten = texture(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).w;
 // The cookie is sampled along the direction from the light, in the light's frame.
 atten *= texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).w;
 highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
 highp float stored = dot(texture(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
 mediump float shadow = stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 highp float lightmapDistance = mix(-viewPos.z, length(worldPos - nerra_ShadowFadeCenterAndType.xyz), nerra_ShadowFadeCenterAndType.w);
 atten *= 1.0 - clamp(lightmapDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
varying highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
varying highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 mediump float shadow = texture2D(_ShadowMapTexture, uv).r;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 gl_FragColor = vec4(light, 0.0);
}
#endif
" }
   SubProgram "gles3 " { Keywords { "DIRECTIONAL_COOKIE" "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _WorldToCamera;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 highp vec3 volume = (glstate_matrix_modelview0 * _glesVertex).xyz;
 // Quads bring the world position of their corner; the view matrix is the screen's then.
 highp vec3 quad = (_WorldToCamera * vec4(_glesNormal, 1.0)).xyz * vec3(1.0, 1.0, -1.0);
 ray = mix(volume, quad, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
out lowp vec4 _glesFragColor;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform highp mat4 _LightMatrix0;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightShadowData;
uniform highp vec4 nerra_ShadowFadeCenterAndType;
uniform highp vec4 nerra_LightmapFade;
uniform highp sampler2D _ShadowMapTexture;
uniform highp mat4 _World2Shadow;
in highp vec3 ray;
void main() {
 highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
 highp float depth = 1.0 / (_ZBufferParams.x * texture(_CameraDepthTexture, uv).r + _ZBufferParams.y);
 highp vec3 onFar = ray * (_ProjectionParams.z / -ray.z);
 highp vec3 viewPos = onFar * depth;
 highp vec3 worldPos = (_CameraToWorld * vec4(viewPos.xy, -viewPos.z, 1.0)).xyz;
 mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
 mediump vec3 towards = -_LightDir.xyz;
 mediump float atten = texture(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;
 mediump float shadow = texture(_ShadowMapTexture, uv).r;
 highp float fromCentre = length(worldPos - nerra_ShadowFadeCenterAndType.xyz);
 highp float fadeDistance = mix(viewPos.z * -1.0, fromCentre, nerra_ShadowFadeCenterAndType.w);
 atten *= mix(shadow, 1.0, clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0));
 // Lightmapped pixels take the light only near the camera: beyond that the lightmap holds it.
 atten *= 1.0 - clamp(fadeDistance * nerra_LightmapFade.z + nerra_LightmapFade.w, 0.0, 1.0);
 highp vec3 light = _LightColor.rgb * (0.5 * max(0.0, dot(n, towards)) * atten);
 _glesFragColor = vec4(light, 0.0);
}
#endif
" }
  }
 }
}
Fallback Off
}
