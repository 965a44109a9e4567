// NerraEngine.Graphics: blits between textures through materials, and the render target.

#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // A destroyed source or destination counts as none (a null destination is the screen).
    Texture* SourceOf(MonoObject* source)
    {
        // The three helpers share one rule: a null reference gives null without a wrapper lookup,
        // and none of them raises. The blits below therefore pass missing objects on and leave
        // their handling to the image filter functions.
        return source != nullptr ? ManagedWrapperTo<Texture>(source) : nullptr;
    }
    RenderTexture* DestinationOf(MonoObject* dest)
    {
        return dest != nullptr ? ManagedWrapperTo<RenderTexture>(dest) : nullptr;
    }
    Nerra::Material* MaterialOf(MonoObject* material)
    {
        return material != nullptr ? ManagedWrapperTo<Nerra::Material>(material) : nullptr;
    }

    void Graphics_Blit(MonoObject* source, MonoObject* dest)
    {
        BlitTexture(SourceOf(source), DestinationOf(dest));
    }

    void Graphics_Internal_BlitMaterial(MonoObject* source, MonoObject* dest, MonoObject* material, int pass,
        MonoBoolean setRenderTarget)
    {
        // The pass number is handed on unchanged, and any nonzero setRenderTarget counts as true.
        BlitWithMaterial(SourceOf(source), DestinationOf(dest), MaterialOf(material), pass, setRenderTarget != 0);
    }

    void Graphics_Internal_BlitMultiTap(MonoObject* source, MonoObject* dest, MonoObject* material, MonoArray* offsets)
    {
        const int count = GetScriptingArrayLengthChecked(offsets);
        // Element 0 exists only when count is above 0, so an empty array gives a null pointer with
        // count 0. Otherwise values points into the script array itself, not at a copy: with four
        // offsets, values[0] to values[3] are readable.
        const Vector2f* values = count > 0 ? &GetScriptingArrayElement<Vector2f>(offsets, 0) : nullptr;
        BlitMultiTap(SourceOf(source), DestinationOf(dest), MaterialOf(material), count, values);
    }

    void Graphics_Internal_SetRT(MonoObject* texture, int mipLevel, int face)
    {
        // A null or destroyed texture arrives as null, which selects the screen. The last argument
        // is fixed at 0, so scripts cannot choose it through this call.
        RenderTexture::SetActive(DestinationOf(texture), mipLevel, face, 0);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::Blit", Graphics_Blit),
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::Internal_BlitMaterial", Graphics_Internal_BlitMaterial),
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::Internal_BlitMultiTap", Graphics_Internal_BlitMultiTap),
        NERRA_INTERNAL_CALL("NerraEngine.Graphics::Internal_SetRT", Graphics_Internal_SetRT),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGraphicsBlitBindings, kCalls);
