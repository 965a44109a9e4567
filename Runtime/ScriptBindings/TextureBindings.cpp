// NerraEngine.Texture, Texture2D and Texture3D: sizes, sampler settings, creation, upload, pixels and image files.

#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(Texture, Texture)
    NERRA_BINDING_CONVERSIONS(Texture2D, Texture2D)
    NERRA_BINDING_CONVERSIONS(Texture3D, Texture3D)

    constexpr const char* kInvalidCreation = "Failed to create texture because of invalid parameters.";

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

    void Texture_Internal_GetTexelSize(MonoObject* texture, Vector2f* output)
    {
        Texture* t = ManagedWrapperToTextureOrRaise(texture);
        if (t == nullptr)
            return;
        output->x = t->GetTexelSizeX();
        output->y = t->GetTexelSizeY();
    }

    // A new object for the wrapper, initialised by init, bound and woken as made by a script; raises (the
    // object deleted) when init fails.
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

    // The texture of a call that needs its CPU copy; raises when the texture is not readable.
    Texture2D* ReadableTexture2DOrRaise(MonoObject* self)
    {
        Texture2D* texture = ManagedWrapperToTexture2DOrRaise(self);
        if (texture == nullptr)
            return nullptr;
        if (!texture->IsReadable())
        {
            RaiseNerraException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                                "You can make the texture readable in the Texture Import Settings.",
                                texture->GetName());
            return nullptr;
        }
        return texture;
    }

    void Texture2D_Apply(MonoObject* self, bool updateMipmaps, bool makeNoLongerReadable)
    {
        if (Texture2D* texture = ReadableTexture2DOrRaise(self))
            texture->Apply(updateMipmaps, makeNoLongerReadable);
    }

    void Texture2D_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, const ColorRGBAf* colour)
    {
        if (Texture2D* texture = ReadableTexture2DOrRaise(self))
            texture->SetPixel(0, x, y, *colour);
    }

    void Texture2D_INTERNAL_CALL_GetPixel(MonoObject* self, ColorRGBAf* value, int x, int y)
    {
        Texture2D* texture = ReadableTexture2DOrRaise(self);
        *value = texture ? texture->GetPixel(0, x, y) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }

    MonoArray* Texture2D_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, int mipLevel)
    {
        Texture2D* texture = ReadableTexture2DOrRaise(self);
        if (texture == nullptr)
            return nullptr;
        // A rectangle no texture can hold gets an empty array; the read reports it.
        int64_t count = int64_t(blockWidth) * int64_t(blockHeight);
        if (blockWidth < 0 || blockHeight < 0 || count > INT32_MAX)
            count = 0;
        MonoArray* colours = CreateScriptingArray(GetMonoManager().GetCommonClasses().color, int(count));
        ColorRGBAf* first =
            count > 0 ? static_cast<ColorRGBAf*>(ScriptingArrayElementPtr(colours, sizeof(ColorRGBAf), 0)) : nullptr;
        texture->GetPixels(x, y, blockWidth, blockHeight, mipLevel, first, 0);
        return colours;
    }

    void Texture2D_INTERNAL_CALL_ReadPixels(MonoObject* self, const Rectf* source, int destinationX, int destinationY,
                                            bool recalculateMipMaps)
    {
        Texture2D* texture = ReadableTexture2DOrRaise(self);
        if (texture == nullptr)
            return;
        if (!Texture2D::IsScreenReadAllowed())
        {
            RaiseNerraException("Reading from the screen is not allowed when you have used a downloaded texture "
                                "without proper crossdomain.xml authorization");
            return;
        }
        const Rectf window = GetCameraRegistry().GetWindowRect();
        texture->ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destinationX,
                            destinationY, Nerra::GetGfxDevice().GetInvertProjectionMatrix(), recalculateMipMaps,
                            int(window.x), int(window.y));
    }

    MonoArray* Texture2D_EncodeToPNG(MonoObject* self)
    {
        Texture2D* texture = ReadableTexture2DOrRaise(self);
        if (texture == nullptr)
            return nullptr;
        dynamic_array<uint8_t> buffer(kMemTexture);
        if (!texture->EncodeTo(buffer, 0, 0))
            return nullptr;
        return CreateByteArray(buffer.data(), buffer.size());
    }

    bool Texture2D_LoadImage(MonoObject* self, MonoArray* data)
    {
        Texture2D* texture = ManagedWrapperToTexture2DOrRaise(self);
        if (texture == nullptr)
            return false;
        const int format = texture->GetTextureFormat();
        const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
        const int length = GetScriptingArrayLengthChecked(data);
        const uint8_t* bytes = length > 0 ? static_cast<const uint8_t*>(ScriptingArrayElementPtr(data, 1, 0)) : nullptr;
        return texture->LoadImage(bytes, size_t(length), compress, false);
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
        NERRA_INTERNAL_CALL("NerraEngine.Texture2D::INTERNAL_CALL_SetPixel", Texture2D_INTERNAL_CALL_SetPixel),
        NERRA_INTERNAL_CALL("NerraEngine.Texture2D::INTERNAL_CALL_GetPixel",
            Texture2D_INTERNAL_CALL_GetPixel),
        NERRA_INTERNAL_CALL("NerraEngine.Texture2D::GetPixels", Texture2D_GetPixels),
        NERRA_INTERNAL_CALL("NerraEngine.Texture2D::INTERNAL_CALL_ReadPixels", Texture2D_INTERNAL_CALL_ReadPixels),
        NERRA_INTERNAL_CALL("NerraEngine.Texture2D::EncodeToPNG", Texture2D_EncodeToPNG),
        NERRA_INTERNAL_CALL("NerraEngine.Texture2D::LoadImage", Texture2D_LoadImage),
        NERRA_INTERNAL_CALL("NerraEngine.Texture3D::Internal_Create", Texture3D_Internal_Create),
        NERRA_INTERNAL_CALL("NerraEngine.Texture3D::SetPixels", Texture3D_SetPixels),
        NERRA_INTERNAL_CALL("NerraEngine.Texture3D::Apply", Texture3D_Apply),
    };
}

NERRA_INTERNAL_CALL_TABLE(kTextureBindings, kCalls);
