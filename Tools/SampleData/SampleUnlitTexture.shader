Shader "Sample/UnlitTexture" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass { Cull Off Lighting Off SetTexture [_MainTex] { combine texture } } }
}
