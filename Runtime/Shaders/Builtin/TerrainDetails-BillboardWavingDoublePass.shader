Shader "Hidden/TerrainEngine/Details/BillboardWavingDoublePass" {
Properties {
 _WavingTint ("Fade Color", Color) = (.7,.6,.5, 0)
 _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
 _WaveAndDistance ("Wave and distance", Vector) = (12, 3.6, 1, 1)
 _Cutoff ("Cutoff", float) = 0.5
}
SubShader {
 Tags { "Queue"="Geometry+200" "IgnoreProjector"="True" "RenderType"="Grass" }
 Pass {
  Cull Off
  ZWrite On
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesTANGENT;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
varying lowp vec4 tint;
varying mediump vec2 uv;
uniform highp vec4 _CameraRight;
uniform highp vec4 _CameraUp;
void main() {
    highp vec4 base = _glesVertex;
    base.xyz += _glesTANGENT.x * _CameraRight.xyz + _glesTANGENT.y * _CameraUp.xyz;
    highp vec4 position = base;
    highp float phase = _WaveAndDistance.x * 10.0 + position.x * 0.1 + position.z * 0.1;
    highp float sway = sin(phase * _WaveAndDistance.y) * _WaveAndDistance.z * 0.05 * _glesColor.a;
    position.xz += vec2(sway, sway * 0.5);
    highp vec3 offset = position.xyz - _CameraPosition.xyz;
    highp float fade = clamp(2.0 * (_WaveAndDistance.w - dot(offset, offset)) * _CameraPosition.w, 0.0, 1.0);
    lowp vec3 waved = mix(vec3(1.0), _WavingTint.rgb * 2.0, clamp(sway * 4.0, 0.0, 1.0));
    tint = vec4(_glesColor.rgb * waved, fade);
    uv = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
varying lowp vec4 tint;
varying mediump vec2 uv;
void main() {
    lowp vec4 texel = texture2D(_MainTex, uv);
    lowp float alpha = texel.a * tint.a;
    if (alpha < _Cutoff) discard;
    gl_FragColor = vec4(texel.rgb * tint.rgb, alpha);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesColor;
in vec4 _glesMultiTexCoord0;
in vec4 _glesTANGENT;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
out lowp vec4 tint;
out mediump vec2 uv;
uniform highp vec4 _CameraRight;
uniform highp vec4 _CameraUp;
void main() {
    highp vec4 base = _glesVertex;
    base.xyz += _glesTANGENT.x * _CameraRight.xyz + _glesTANGENT.y * _CameraUp.xyz;
    highp vec4 position = base;
    highp float phase = _WaveAndDistance.x * 10.0 + position.x * 0.1 + position.z * 0.1;
    highp float sway = sin(phase * _WaveAndDistance.y) * _WaveAndDistance.z * 0.05 * _glesColor.a;
    position.xz += vec2(sway, sway * 0.5);
    highp vec3 offset = position.xyz - _CameraPosition.xyz;
    highp float fade = clamp(2.0 * (_WaveAndDistance.w - dot(offset, offset)) * _CameraPosition.w, 0.0, 1.0);
    lowp vec3 waved = mix(vec3(1.0), _WavingTint.rgb * 2.0, clamp(sway * 4.0, 0.0, 1.0));
    tint = vec4(_glesColor.rgb * waved, fade);
    uv = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
in lowp vec4 tint;
in mediump vec2 uv;
out lowp vec4 _glesFragColor;
void main() {
    lowp vec4 texel = texture(_MainTex, uv);
    lowp float alpha = texel.a * tint.a;
    if (alpha < _Cutoff) discard;
    _glesFragColor = vec4(texel.rgb * tint.rgb, alpha);
}
#endif
" }
  }
 }
}
Fallback Off
}
