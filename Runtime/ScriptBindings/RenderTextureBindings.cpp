// NerraEngine.RenderTexture: script-made render textures, their settings, the active target and the
// temporary pool.

#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
    // Lets scripts create, configure, borrow and activate native render textures. Calls on an
    // instance unwrap it with the raising conversion and go on only with a native texture;
    // otherwise setters do nothing and getters return 0. Temporary textures come from a shared
    // pool and are given back to it by ReleaseTemporary, while textures made by
    // Internal_CreateRenderTexture are bound to the managed object that asked for them.
    // ReleaseTemporary and set_active use the plain conversion instead.
    NERRA_BINDING_CONVERSIONS(RenderTexture, RenderTexture)

    // Depth bits as a depth format: none, 16-bit, 24-bit with stencil.
    int DepthFormatFromBits(int bits)
    {
        // Zero and negative counts give 0, 1 to 16 give 1, and everything above gives 2, so 24 and
        // 32 end up as the same format.
        return bits <= 0 ? 0 : bits <= 16 ? 1 : 2;
    }

    // Gives a managed object that already exists its native texture. The steps run in order:
    // identity, script flag and defaults first, then the binding to the wrapper, and the awake
    // call last, when the object is fully set up.
    void RenderTexture_Internal_CreateRenderTexture(MonoObject* self)
    {
        RenderTexture* texture =
            static_cast<RenderTexture*>(ProduceObjectOfClass<RenderTexture>(kMemTexture, kCreateObjectDefault));
        texture->AssignNewInstanceID();
        texture->SetFromScript(true);
        texture->Reset();
        // Ties the native texture to self, so that later calls on the same managed object can
        // unwrap it.
        BindManagedWrapper(self, texture);
        texture->AwakeAfterLoad(4);
    }

    MonoObject* RenderTexture_GetTemporary(int width, int height, int depthBits, int format, int readWrite,
                                           int antiAliasing)
    {
        TempRenderTexturePool* pool = GetTempRenderTexturePool();
        // Without a pool the script gets null and no exception is raised here.
        if (pool == nullptr)
            return nullptr;
        // Only the depth argument is translated, from bits to a depth format; size, colour format,
        // read-write mode and sample count go to the pool as the script gave them. The kFromScript
        // argument marks the request as coming from a script.
        RenderTexture* texture = pool->GetTemporary(width, height, DepthFormatFromBits(depthBits), format,
                                                    TempRenderTexturePool::kFromScript, readWrite, antiAliasing);
        return GetOrCreateManagedWrapper(texture);
    }

    // A texture taken with GetTemporary is returned here. The conversion is the one that does not
    // raise, and without a pool the call does nothing.
    void RenderTexture_ReleaseTemporary(MonoObject* texture)
    {
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseTemporary(ManagedWrapperToRenderTexture(texture));
    }

    int RenderTexture_Internal_GetWidth(MonoObject* self)
    {
        // The conversion reports a bad wrapper itself; the 0 below only gives the function
        // something to return in that case.
        RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self);
        return texture ? texture->GetWidth() : 0;
    }

    void RenderTexture_Internal_SetWidth(MonoObject* self, int width)
    {
        if (RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self))
            texture->SetWidth(width);
    }

    int RenderTexture_Internal_GetHeight(MonoObject* self)
    {
        RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self);
        return texture ? texture->GetHeight() : 0;
    }

    void RenderTexture_Internal_SetHeight(MonoObject* self, int height)
    {
        if (RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self))
            texture->SetHeight(height);
    }

    void RenderTexture_Internal_SetSRGBReadWrite(MonoObject* self, MonoBoolean sRGB)
    {
        if (RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self))
            texture->SetSRGBReadWrite(sRGB != 0);
    }

    // Takes bits as GetTemporary does and stores only the resulting format, so the exact count is
    // lost: 32 is kept as the same format as 24.
    void RenderTexture_set_depth(MonoObject* self, int bits)
    {
        if (RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self))
            texture->SetDepthFormat(DepthFormatFromBits(bits));
    }

    // Accepts the call and ignores it, without even unwrapping the object. Its entry in kCalls
    // keeps the managed setter resolvable.
    void RenderTexture_set_isPowerOfTwo(MonoObject*, MonoBoolean) {}

    int RenderTexture_get_format(MonoObject* self)
    {
        RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self);
        return texture ? texture->GetColorFormat() : 0;
    }

    // The number is passed on unchecked and untranslated, unlike the depth bits in set_depth.
    void RenderTexture_set_format(MonoObject* self, int format)
    {
        if (RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self))
            texture->SetFormat(format);
    }

    void RenderTexture_set_generateMips(MonoObject* self, MonoBoolean generate)
    {
        if (RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self))
            texture->SetGenerateMips(generate != 0);
    }

    void RenderTexture_set_antiAliasing(MonoObject* self, int samples)
    {
        if (RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self))
            texture->SetAntiAliasing(samples);
    }

    void RenderTexture_INTERNAL_CALL_DiscardContents(MonoObject* self)
    {
        if (RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self))
            texture->DiscardContents();
    }

    void RenderTexture_INTERNAL_CALL_MarkRestoreExpected(MonoObject* self)
    {
        if (RenderTexture* texture = ManagedWrapperToRenderTextureOrRaise(self))
            texture->MarkRestoreExpected();
    }

    // The plain conversion is used, so clearing the active texture with null raises nothing here.
    void RenderTexture_set_active(MonoObject* value)
    {
        RenderTexture* texture = ManagedWrapperToRenderTexture(value);
        RenderTexture::SetActive(texture, 0, -1, 0);
        // Comes after the switch and gets the same texture, so the sRGB write state goes with the
        // new target. A change of target that left this out would keep the state of the previous
        // one.
        RenderTexture::SetSRGBWrite(texture);
    }

    // Each string must match the managed method's full name, including the "Internal_" and
    // "INTERNAL_CALL_" prefixes, which differ in case.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::Internal_CreateRenderTexture",
                            RenderTexture_Internal_CreateRenderTexture),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::GetTemporary", RenderTexture_GetTemporary),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::ReleaseTemporary", RenderTexture_ReleaseTemporary),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::Internal_GetWidth", RenderTexture_Internal_GetWidth),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::Internal_SetWidth", RenderTexture_Internal_SetWidth),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::Internal_GetHeight", RenderTexture_Internal_GetHeight),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::Internal_SetHeight", RenderTexture_Internal_SetHeight),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::Internal_SetSRGBReadWrite",
                            RenderTexture_Internal_SetSRGBReadWrite),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::set_depth", RenderTexture_set_depth),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::set_isPowerOfTwo", RenderTexture_set_isPowerOfTwo),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::get_format", RenderTexture_get_format),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::set_format", RenderTexture_set_format),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::set_generateMips", RenderTexture_set_generateMips),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::set_antiAliasing", RenderTexture_set_antiAliasing),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::INTERNAL_CALL_DiscardContents",
                            RenderTexture_INTERNAL_CALL_DiscardContents),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected",
                            RenderTexture_INTERNAL_CALL_MarkRestoreExpected),
        NERRA_INTERNAL_CALL("NerraEngine.RenderTexture::set_active", RenderTexture_set_active),
    };
}

// RegisterAllInternalCalls.cpp declares this name extern and lists it in kTables, so a rename has
// to be made there too.
NERRA_INTERNAL_CALL_TABLE(kRenderTextureBindings, kCalls);
