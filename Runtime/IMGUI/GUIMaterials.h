#pragma once
// What every GUI draw shares: the 16 x 16 clip texture the clip shaders sample through the clip texture
// matrix, and the blit, clip and clip-text materials. Made on first use, hidden, kept for the run.

class Texture2D;
namespace Nerra
{
    class Material;
}

// Makes the clip texture when it does not exist (border texels 0, inner 14 x 14 texels 255) and binds it
// as the global "_GUIClipTexture" with "_GUIClipTextureMatrix" as its matrix; the texture.
Texture2D* InitializeGUIClipTexture();
// Each made once from its built-in shader (a material without shader when the shader is missing); the
// first call also makes the clip texture.
Nerra::Material* GetGUIBlitMaterial();
Nerra::Material* GetGUIClipMaterial();
Nerra::Material* GetGUIClipTextMaterial();
