/*
 * Makes the shared GUI clip texture, three materials and the default skin on first request and
 * keeps them in static slots. Every material request that has to create one also makes sure the
 * clip texture exists, so the global texture is bound before that material draws.
 */
#include "Runtime/IMGUI/GUIMaterials.h"

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    const uint32_t kHideAndDontSave = 13;
    const int kWrapClamp = 1;

    PPtr<Texture2D> s_ClipTexture;
    PPtr<Nerra::Material> s_BlitMaterial;
    PPtr<Nerra::Material> s_ClipMaterial;
    PPtr<Nerra::Material> s_ClipTextMaterial;
    int s_BuiltinSkinIDs[3] = { 0, 0, 0 };

    void FillBorder(uint8_t* texel, int x, int y, int width, int height)
    {
        const bool border = x == 0 || x == width - 1 || y == 0 || y == height - 1;
        *texel = border ? 0 : 255;
    }

    // The slot converts to null until a material has been made, and then to that material, so the
    // shader lookup is not repeated.
    Nerra::Material* GetMaterial(PPtr<Nerra::Material>& slot, const char* shaderName)
    {
        if (Nerra::Material* made = slot)
            return made;
        Shader* shader = static_cast<Shader*>(GetBuiltinResources().GetResource(ClassID::Shader, shaderName));
        Nerra::Material* material = Nerra::Material::CreateMaterial(shader, kHideAndDontSave);
        slot = material;
        InitializeGUIClipTexture();
        return material;
    }
}

Texture2D* InitializeGUIClipTexture()
{
    if (Texture2D* made = s_ClipTexture)
        return made;
    Texture2D* texture = CreateBuiltinTexture2D(16, 16, kTexFormatAlpha8, FillBorder, false);
    // The slot stays empty after a failure, so the next call tries again.
    if (texture == nullptr)
        return nullptr;
    // The clip matrix maps the rectangle to 1/16 to 15/16, exactly the inner 14 texels. Nearest
    // filtering keeps the cut sharp, and clamping repeats the zero border for points further out.
    texture->SetFilterMode(Nerra::kTexFilterNearest);
    texture->SetWrapMode(kWrapClamp);
    texture->ApplySettings();
    s_ClipTexture = texture;
    // Names are interned at each use: the name table restarts with the shader system.
    Prismal::PropertySheet* globals = Prismal::GetGlobalProperties();
    // Binding happens only in the call that creates the texture; later calls return early above.
    Prismal::TexEnv* env = globals != nullptr
        ? globals->SetTextureWithPlacement(texture, InternPropertyName("_GUIClipTexture"))
        : nullptr;
    if (env != nullptr)
    {
        env->m_MatrixName = InternPropertyName("_GUIClipTextureMatrix");
        env->m_Identity = false;
    }
    return texture;
}

Nerra::Material* GetGUIBlitMaterial()
{
    return GetMaterial(s_BlitMaterial, "Internal-GUITextureBlit.shader");
}

Nerra::Material* GetGUIClipMaterial()
{
    return GetMaterial(s_ClipMaterial, "Internal-GUITextureClip.shader");
}

Nerra::Material* GetGUIClipTextMaterial()
{
    return GetMaterial(s_ClipTextMaterial, "Internal-GUITextureClipText.shader");
}

Object* GetBuiltinSkin(int index)
{
    // Slot 0 is refreshed whatever the index. Holding IDs means a destroyed skin is looked up as
    // null instead of leaving a dangling pointer.
    if (InstanceIDToObject(s_BuiltinSkinIDs[0]) == nullptr)
    {
        Object* skin = GetBuiltinResources().GetResource(ClassID::MonoBehaviour, "GameSkin/GameSkin.guiskin");
        s_BuiltinSkinIDs[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    // The range is tested before the array is read. Index 2 passes it but finds ID 0, so the
    // result is null.
    if (index < 0 || index > 2 || s_BuiltinSkinIDs[index] == 0)
        return nullptr;
    return InstanceIDToObject(s_BuiltinSkinIDs[index]);
}
