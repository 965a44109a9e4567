// The scaled blur: e = _MainTex_TexelSize.xy, a = _Offsets.x, b = _Offsets.y (texels).
// Pass 0: _MainTex(uv). Pass 1: (_MainTex(uv + (0, a) e) + 2 _MainTex(uv) + _MainTex(uv + (0, b) e)) / 4. Pass 2: pass 1 across, (a, 0) and (b, 0).
// Pass 3: (_MainTex(uv + (0, a) e) + _MainTex(uv) + _MainTex(uv + (0, b) e)) / 3. Pass 4: pass 3 across.
Shader "Hidden/ScaledBlur" {
Properties {
 _MainTex ("Source", 2D) = "white" {}
 _Offsets ("Offsets", Vector) = (1, -1, 0, 0)
}
SubShader {
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { gl_FragColor = TEX(_MainTex, uv); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { _glesFragColor = TEX(_MainTex, uv); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { gl_FragColor = Taps(vec2(0.0, 1.0), 2.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { _glesFragColor = Taps(vec2(0.0, 1.0), 2.0); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { gl_FragColor = Taps(vec2(1.0, 0.0), 2.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { _glesFragColor = Taps(vec2(1.0, 0.0), 2.0); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { gl_FragColor = Taps(vec2(0.0, 1.0), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { _glesFragColor = Taps(vec2(0.0, 1.0), 1.0); }
#endif
" }
  }
 }
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Program "vp" {
   SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture2D
varying highp vec2 uv;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { gl_FragColor = Taps(vec2(1.0, 0.0), 1.0); }
#endif
" }
   SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
#define TEX texture
in highp vec2 uv;
out highp vec4 _glesFragColor;
uniform highp sampler2D _MainTex;
uniform highp vec4 _MainTex_TexelSize;
uniform highp vec4 _Offsets;
highp vec4 Taps(highp vec2 axis, highp float middle) {
 highp vec2 e = _MainTex_TexelSize.xy * axis;
 return (TEX(_MainTex, uv + e * _Offsets.x) + middle * TEX(_MainTex, uv) + TEX(_MainTex, uv + e * _Offsets.y)) / (2.0 + middle);
}
void main() { _glesFragColor = Taps(vec2(1.0, 0.0), 1.0); }
#endif
" }
  }
 }
}
Fallback Off
}
