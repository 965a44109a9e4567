Shader "Tests/Everything" {
Properties {
 [HideInInspector] [Header(Surface options)] _Color ("Main Color", Color) = (1,0.5,0.25,1)
 _Offsets ("Offsets", Vector) = (1,2,3,4)
 _Wobble ("Wobble", Float) = (0.5,0.25,0)
 _Gloss ("Gloss", Float) = 0.5
 [perrendererdata] _Shininess ("Shininess", Range (0.01,1)) = 0.078125
 _MainTex ("Base (RGB)", 2D) = "white" { TexGen SphereMap Matrix [_Rot] LightmapMode }
 _Cube ("Reflection", CUBE) = "" { 2D }
 _Volume ("Volume", 3D) = "gray" {}
}
// Shared state for everything below.
Category {
 Tags { "Queue"="Transparent" "IgnoreProjector"="True" }
 Lighting On
 SubShader {
  Tags { RenderType=Opaque }
  Pass {
   Name "base"
   Tags { "LightMode"="Vertex" "Queue"="Overlay" }
   ZTest LEqual ZWrite Off Cull Back
   AlphaTest Greater [_Cutoff]
   Blend SrcAlpha OneMinusSrcAlpha, One ConstantAlpha
   BlendOp RevSub, Max
   ColorMask RGB
   Offset -1, [_Units]
   /* a block comment /* with one inside */ still comment */
   Material { Diffuse [_Color] Ambient (1,1,1,1) Specular (0.5,0.5,0.5) Emission [_Emit] Shininess [_Shininess] }
   Fog { Mode Linear Color (0.1,0.2,0.3,1) Density 0.5 Range 1, 100 }
   Stencil {
    Ref 2 ReadMask 255 WriteMask [_WM] Comp Always Pass Replace Fail Keep ZFail IncrSat
    CompFront Less PassFront Zero FailFront Invert ZFailFront DecrWrap
    CompBack Greater PassBack IncrWrap FailBack DecrSat ZFailBack Keep
   }
   ColorMaterial AmbientAndDiffuse
   SeparateSpecular On
   AlphaToMask On
   GpuProgramID 42.9
   Color (1,0,0,1)
   BindChannels { Bind "vertex", vertex Bind "normal", normal Bind "texcoord", texcoord0 Bind "tangent", attr14 }
   Program "vp" {
    SubProgram "gles " {
     Keywords { "SPOT" "MY_KEYWORD" }
     Bind "vertex" Vertex
     Bind "texcoord" TexCoord
     Matrix 0 [glstate_matrix_mvp]
     Vector 4 [_Color]
     Float 5 [_Gloss]
     Vector 6 [_Offsets] 3
     ScalarInt 7 [_Count]
     VectorInt 8 [_Ints] 2
     ScalarBool 9 [_Flag]
     VectorBool 10 [_Flags] 3
     ConstBuffer "Globals" 64
     Matrix 1 [_Mat] 3
     Vector 11 [_InBuffer]
     BindCB "Globals" 0
     SetBuffer 2 [_Buffer]
     SetTexture 0 [_MainTex] 2D 1
     SetTexture 1 [_Cube] CUBE
     SetTexture [_Volume] 3D
     "!!GLES
void main() {}"
    }
    SubProgram "gles3 " {
     "#version 300 es"
    }
   }
   Program "fp" {
    SubProgram "gles gles3 " { "precision mediump float;" }
    SubProgram { "any platform" }
   }
   SetTexture [_MainTex] { ConstantColor (1,1,1,0.5) Combine texture * primary double, texture alpha * constant Matrix [_Rot] }
   SetTexture [_Cube] { combine previous lerp(texture) one - constant quad }
   SetTexture [_Volume] { Combine texture * primary + previous }
   SetTexture [_Volume] { Combine texture * primary +- previous, texture * primary - previous }
   SetTexture [_Volume] { Combine previous +- texture, previous - one - texture alpha }
   SetTexture [_Volume] { Combine texture dot3 primary, texture dot3rgba primary }
   SetTexture [_Volume] { Combine previous + texture }
   SetTexture [_Extra]
  }
  #LINE 120
  Tags { "RenderType"="Transparent" "ForceNoShadowCasting"="true" }
  LOD 300.7
  GrabPass { Name "grab" Tags { "A"="B" } "_GrabTex" }
  UsePass "Other/Shader/BASE"
 }
 SubShader {
  ZTest Off Cull Off Blend Off AlphaTest On 0.5 Fog { Mode Off }
  Pass { ZTest Always ColorMask 0 Blend DstColor Zero SetTexture [_MainTex] }
 }
}
Fallback "Diffuse", 1
Fallback Off
Dependency "BaseMap" = "Diffuse"
CustomEditor "MyEditor"
}
