#pragma once
// What every GUI draw shares: the 16 x 16 clip texture the clip shaders sample through the clip texture
// matrix, and the blit, clip and clip-text materials. Made on first use, hidden, kept for the run.

class Object;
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

// The built-in skins: three slots, of which only slot 0 is filled, with the built-in script object
// "GameSkin/GameSkin.guiskin" (looked up again while it is not alive). Null for an empty slot, a skin that is
// gone and an index outside 0 to 2.
Object* GetBuiltinSkin(int index);
inline Object* GetDefaultSkin() { return GetBuiltinSkin(0); }
