// NerraEngine.Texture, Texture2D and Texture3D: sizes, sampler settings, creation and upload.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(Texture, Texture)
    NERRA_BINDING_CONVERSIONS(Texture2D, Texture2D)
    NERRA_BINDING_CONVERSIONS(Texture3D, Texture3D)

    constexpr const char* kInvalidCreation = "Failed to create texture because of invalid parameters.";

    struct ScriptVector2
    {
        float x, y;
    };

    int Texture_Internal_GetWidth(MonoObject* texture)
    {
        Texture* t = ManagedWrapperToTextureOrRaise(texture);
        return t ? t->GetDataWidth() : 0;
    }

    int Texture_Internal_GetHeight(MonoObject* texture)
    {
        Texture* t = ManagedWrapperToTextureOrRaise(texture);
        return t ? t->GetDataHeight() : 0;
    }

    void Texture_set_filterMode(MonoObject* self, int mode)
    {
        if (Texture* t = ManagedWrapperToTextureOrRaise(self))
            t->SetFilterMode(mode);
    }

    void Texture_set_anisoLevel(MonoObject* self, int level)
    {
        if (Texture* t = ManagedWrapperToTextureOrRaise(self))
            t->SetAnisoLevel(level);
    }

    void Texture_set_wrapMode(MonoObject* self, int mode)
    {
        if (Texture* t = ManagedWrapperToTextureOrRaise(self))
            t->SetWrapMode(mode);
    }

    void Texture_Internal_GetTexelSize(MonoObject* texture, ScriptVector2* output)
    {
        Texture* t = ManagedWrapperToTextureOrRaise(texture);
        if (t == nullptr)
            return;
        output->x = t->GetTexelSizeX();
        output->y = t->GetTexelSizeY();
    }

    // The new object for a wrapper, or null after raising (the object is gone then).
    template<class T, class Init>
    void CreateForWrapper(MonoObject* wrapper, Init&& init)
    {
        T* texture = static_cast<T*>(ProduceObjectOfClass<T>(kMemBaseObject, kCreateObjectDefault));
        texture->AssignNewInstanceID();
        texture->Reset();
        if (!init(*texture))
        {
            DeleteObject(texture);
            RaiseNerraException("%s", kInvalidCreation);
            return;
        }
        BindManagedWrapper(wrapper, texture);
        texture->AwakeAfterLoad(4);
    }

    void Texture2D_Internal_Create(MonoObject* self, int width, int height, int format, bool mipmap, bool linear,
                                   intptr_t nativeTexture)
    {
        CreateForWrapper<Texture2D>(self, [&](Texture2D& texture) {
            if (!texture.InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1, nativeTexture))
                return false;
            texture.SetStoredColorSpace(linear ? 0 : 1);
            return true;
        });
    }

    void Texture2D_Apply(MonoObject* self, bool updateMipmaps, bool makeNoLongerReadable)
    {
        Texture2D* texture = ManagedWrapperToTexture2DOrRaise(self);
        if (texture == nullptr)
            return;
        if (!texture->IsReadable())
        {
            RaiseNerraException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                                "You can make the texture readable in the Texture Import Settings.",
                                texture->GetName());
            return;
        }
        texture->Apply(updateMipmaps, makeNoLongerReadable);
    }

    void Texture3D_Internal_Create(MonoObject* self, int width, int height, int depth, int format, bool mipmap)
    {
        CreateForWrapper<Texture3D>(self, [&](Texture3D& texture) {
            return texture.InitTexture(width, height, depth, format, mipmap);
        });
    }

    void Texture3D_SetPixels(MonoObject* self, MonoArray* colours, int mipLevel)
    {
        Texture3D* texture = ManagedWrapperToTexture3DOrRaise(self);
        if (texture == nullptr)
            return;
        const int count = GetScriptingArrayLengthChecked(colours);
        const ColorRGBAf* first =
            count > 0 ? static_cast<const ColorRGBAf*>(ScriptingArrayElementPtr(colours, sizeof(ColorRGBAf), 0)) : nullptr;
        texture->SetPixels(count, first, mipLevel);
    }

    void Texture3D_Apply(MonoObject* self, bool updateMipmaps)
    {
        if (Texture3D* texture = ManagedWrapperToTexture3DOrRaise(self))
            texture->Apply(updateMipmaps);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Texture::Internal_GetWidth", Texture_Internal_GetWidth),
        NERRA_INTERNAL_CALL("NerraEngine.Texture::Internal_GetHeight", Texture_Internal_GetHeight),
        NERRA_INTERNAL_CALL("NerraEngine.Texture::set_filterMode", Texture_set_filterMode),
        NERRA_INTERNAL_CALL("NerraEngine.Texture::set_anisoLevel", Texture_set_anisoLevel),
        NERRA_INTERNAL_CALL("NerraEngine.Texture::set_wrapMode", Texture_set_wrapMode),
        NERRA_INTERNAL_CALL("NerraEngine.Texture::Internal_GetTexelSize", Texture_Internal_GetTexelSize),
        NERRA_INTERNAL_CALL("NerraEngine.Texture2D::Internal_Create", Texture2D_Internal_Create),
        NERRA_INTERNAL_CALL("NerraEngine.Texture2D::Apply", Texture2D_Apply),
        NERRA_INTERNAL_CALL("NerraEngine.Texture3D::Internal_Create", Texture3D_Internal_Create),
        NERRA_INTERNAL_CALL("NerraEngine.Texture3D::SetPixels", Texture3D_SetPixels),
        NERRA_INTERNAL_CALL("NerraEngine.Texture3D::Apply", Texture3D_Apply),
    };
}

NERRA_INTERNAL_CALL_TABLE(kTextureBindings, kCalls);
