// A soft contact shadow on a flat mesh: the union of discs of radius 0.3 (world units, on the ground
// plane) around the mesh's origin, _ShadowSpread.xy, _ShadowSpread.zw and _ShadowReach.xy (offsets from the
// origin); colour _ShadowColor, its alpha times the disc cover times clamp(_ShadowHeight - 1, 0, 1), which
// weakens as the body rises.
Shader "Game/BlobShadow" {
Properties {
 _ShadowColor ("Colour", Color) = (0, 0, 0, 1)
 _ShadowHeight ("Height term", Float) = 2
 _ShadowSpread ("Feet", Vector) = (0, 0, 0, 0)
 _ShadowReach ("Upper body", Vector) = (0, 0, 0, 0)
}
SubShader {
 Tags { "Queue"="Transparent" "RenderType"="Transparent" }
 Pass {
  Cull Off ZWrite Off
  Blend SrcAlpha OneMinusSrcAlpha
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec2 worldXZ;
varying highp vec2 centreXZ;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 worldXZ = (_Object2World * _glesVertex).xz;
 centreXZ = (_Object2World * vec4(0.0, 0.0, 0.0, 1.0)).xz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _ShadowColor;
uniform mediump float _ShadowHeight;
uniform highp vec4 _ShadowSpread;
uniform highp vec4 _ShadowReach;
varying highp vec2 worldXZ;
varying highp vec2 centreXZ;
highp float disc(highp vec2 d, highp vec2 at) { return 1.0 - smoothstep(0.0, 0.3, length(d - at)); }
void main() {
 highp vec2 d = worldXZ - centreXZ;
 highp float blob = disc(d, vec2(0.0));
 blob = max(blob, disc(d, _ShadowSpread.xy));
 blob = max(blob, disc(d, _ShadowSpread.zw));
 blob = max(blob, disc(d, _ShadowReach.xy));
 mediump float strength = clamp(_ShadowHeight - 1.0, 0.0, 1.0);
 gl_FragColor = vec4(_ShadowColor.rgb, _ShadowColor.a * blob * strength);
}
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec2 worldXZ;
out highp vec2 centreXZ;
void main() {
 gl_Position = glstate_matrix_mvp * _glesVertex;
 worldXZ = (_Object2World * _glesVertex).xz;
 centreXZ = (_Object2World * vec4(0.0, 0.0, 0.0, 1.0)).xz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _ShadowColor;
uniform mediump float _ShadowHeight;
uniform highp vec4 _ShadowSpread;
uniform highp vec4 _ShadowReach;
in highp vec2 worldXZ;
in highp vec2 centreXZ;
out lowp vec4 _glesFragColor;
highp float disc(highp vec2 d, highp vec2 at) { return 1.0 - smoothstep(0.0, 0.3, length(d - at)); }
void main() {
 highp vec2 d = worldXZ - centreXZ;
 highp float blob = disc(d, vec2(0.0));
 blob = max(blob, disc(d, _ShadowSpread.xy));
 blob = max(blob, disc(d, _ShadowSpread.zw));
 blob = max(blob, disc(d, _ShadowReach.xy));
 mediump float strength = clamp(_ShadowHeight - 1.0, 0.0, 1.0);
 _glesFragColor = vec4(_ShadowColor.rgb, _ShadowColor.a * blob * strength);
}
#endif
" }
  }
 }
}
}
