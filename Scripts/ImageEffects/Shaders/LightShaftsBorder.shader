// The light shafts' working-buffer frame: black, so that nothing streams in from the edges.
Shader "Hidden/LightShaftsBorder" {
SubShader {
 Pass {
  ZTest Always Cull Off ZWrite Off
  Fog { Mode Off }
  Color (0, 0, 0, 0)
 }
}
Fallback Off
}
