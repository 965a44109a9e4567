// Replacement for the layers the velocity blur excludes: they are drawn into its velocity buffer as standing still.
Shader "Hidden/VelocityBlurExclusion" {
SubShader {
 Pass {
  Cull Off ZWrite Off
  Fog { Mode Off }
  Color (0, 0, 0, 1)
 }
}
Fallback Off
}
