// NerraEngine.Material: shader, property values, passes, render queue, keywords and creation.

#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/MaterialBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Log.h"

using Nerra::Material;

// Gives scripts access to native materials and remembers which pass was applied last. The calls
// convert the managed wrapper first and fall back to a neutral answer or do nothing when it gives
// null. Material_SetPass writes the shared CurrentMaterialPass record, and
// GetCurrentMaterialPassChannels reads it back later for immediate drawing. The record is a plain
// static without a lock, so its users must stay on one thread.
CurrentMaterialPass& GetCurrentMaterialPass()
{
    // The function-local static is built on the first call and then shared; callers get a
    // reference, so a write through it is seen by the next reader.
    static CurrentMaterialPass pass;
    return pass;
}

// Resolves the stored shader id afresh at each call instead of trusting the kept pointer, so
// channels belonging to a shader that has since gone are not handed out.
const Nerra::ChannelBindings* GetCurrentMaterialPassChannels()
{
    const CurrentMaterialPass& pass = GetCurrentMaterialPass();
    // Id 0 is tested first because it means that no pass was applied yet; only a real id is looked
    // up.
    if (pass.shaderInstanceID == 0 || PPtr<Shader>(pass.shaderInstanceID).IsNull())
        return nullptr;
    return pass.channels;
}

namespace
{
    NERRA_BINDING_CONVERSIONS(Material, Material)
    NERRA_BINDING_CONVERSIONS(Shader, Shader)
    NERRA_BINDING_CONVERSIONS(Texture, Texture)

    int Id(MonoString* name) { return ShaderPropertyIDFromScriptingString(name); }

    MonoObject* Material_get_shader(MonoObject* self)
    {
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        // Hands back the managed object that stands for the native shader, creating one when there
        // is none yet.
        return material ? GetOrCreateManagedWrapper(material->GetShader()) : nullptr;
    }

    void Material_set_shader(MonoObject* self, MonoObject* shader)
    {
        // The shader argument goes through the conversion without the raise, unlike the material
        // itself, so its result is passed on to SetShader as it comes.
        if (Material* material = ManagedWrapperToMaterialOrRaise(self))
            material->SetShader(ManagedWrapperToShader(shader));
    }

    // Calls with a nameID parameter expect the property id to be resolved already; those with a
    // MonoString name resolve it here through Id.
    void Material_INTERNAL_CALL_SetColor(MonoObject* self, int nameID, const ColorRGBAf* colour)
    {
        if (Material* material = ManagedWrapperToMaterialOrRaise(self))
            material->SetColor(nameID, *colour);
    }

    // The colour comes back through the out record, as the other record results do.
    void Material_GetColor(MonoObject* self, int nameID, ColorRGBAf* value)
    {
        // The out record is written in both cases: without a material it receives a
        // default-constructed colour, so the caller does not read an old value.
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        *value = material ? material->GetColor(nameID) : ColorRGBAf();
    }

    void Material_SetTexture(MonoObject* self, int nameID, MonoObject* texture)
    {
        if (Material* material = ManagedWrapperToMaterialOrRaise(self))
            material->SetTexture(nameID, ManagedWrapperToTexture(texture));
    }

    MonoObject* Material_GetTexture(MonoObject* self, int nameID)
    {
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        // Null stands for a missing material; otherwise the texture's managed wrapper is looked up
        // or created, as for the shader.
        return material ? GetOrCreateManagedWrapper(material->GetTexture(nameID)) : nullptr;
    }

    void Material_Internal_GetTextureOffset(MonoObject* self, MonoString* name, Vector2f* output)
    {
        // The name is turned into an id only when there is a material; otherwise the output
        // becomes a default vector.
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        *output = material ? material->GetTextureOffset(Id(name)) : Vector2f();
    }

    // Offset and scale have separate calls, so setting one passes nothing about the other.
    void Material_INTERNAL_CALL_SetTextureOffset(MonoObject* self, MonoString* name, const Vector2f* offset)
    {
        if (Material* material = ManagedWrapperToMaterialOrRaise(self))
            material->SetTextureOffset(Id(name), *offset);
    }

    void Material_INTERNAL_CALL_SetTextureScale(MonoObject* self, MonoString* name, const Vector2f* scale)
    {
        if (Material* material = ManagedWrapperToMaterialOrRaise(self))
            material->SetTextureScale(Id(name), *scale);
    }

    void Material_INTERNAL_CALL_SetMatrix(MonoObject* self, int nameID, const Matrix4x4f* matrix)
    {
        if (Material* material = ManagedWrapperToMaterialOrRaise(self))
            material->SetMatrix(nameID, *matrix);
    }

    void Material_SetFloat(MonoObject* self, int nameID, float value)
    {
        if (Material* material = ManagedWrapperToMaterialOrRaise(self))
            material->SetFloat(nameID, value);
    }

    // The buffer's device id; 0 for a null or released compute buffer.
    void Material_SetBuffer(MonoObject* self, MonoString* name, MonoObject* buffer)
    {
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        if (material == nullptr)
            return;
        // A compute buffer is reached through the native address its managed object holds, not
        // through one of the wrapper conversions, so a null address has to be handled here.
        const auto* native = static_cast<const Nerra::ComputeBuffer*>(GetHandleObjectAddress(buffer));
        material->SetBuffer(Id(name), native != nullptr ? native->GetBufferHandle() : 0);
    }

    int Material_get_passCount(MonoObject* self)
    {
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        return material ? material->GetPassCount() : 0;
    }

    // Applies a pass and records it as the current one. The checks run from cheap to specific:
    // material, upper bound, lower bound, then the pass's requirements. A refusal by any of them
    // leaves the previously recorded pass in place.
    MonoBoolean Material_SetPass(MonoObject* self, int pass)
    {
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        if (material == nullptr)
            return false;
        const int count = material->GetPassCount();
        // With 3 passes the valid indices are 0 to 2: pass 3 is logged here, while pass -1 gets
        // through this test and is refused below without a message.
        if (pass >= count)
        {
            ErrorStringMsg("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
                           pass, material->GetName(), count);
            return false;
        }
        // The negative test must come first, so that PassRequirementsMet is asked only about an
        // index within range.
        if (pass < 0 || !material->PassRequirementsMet(pass))
            return false;
        CurrentMaterialPass& current = GetCurrentMaterialPass();
        // Only the shader's instance id is kept, not a pointer, so the reader can later find out
        // whether the shader still exists.
        current.shaderInstanceID = PPtr<Shader>(material->GetShader()).GetInstanceID();
        // The channels are overwritten even when SetPass returns null; the script then gets false
        // and GetCurrentMaterialPassChannels also gives null, not the channels of an earlier pass.
        current.channels = material->SetPass(pass, 0);
        return current.channels != nullptr;
    }

    int Material_get_renderQueue(MonoObject* self)
    {
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        return material ? material->GetRenderQueue() : 0;
    }

    void Material_set_renderQueue(MonoObject* self, int queue)
    {
        if (Material* material = ManagedWrapperToMaterialOrRaise(self))
            material->SetCustomRenderQueue(queue);
    }

    // The managed object exists before its native half: the material is created here and then tied
    // to the wrapper that was passed in.
    void Material_Internal_CreateWithShader(MonoObject* wrapper, MonoObject* shader)
    {
        BindManagedWrapper(wrapper, Material::CreateMaterial(ManagedWrapperToShader(shader), 0));
    }

    void Material_Internal_CreateWithMaterial(MonoObject* wrapper, MonoObject* source)
    {
        // The source is converted with the raising form, because without it there is nothing to
        // copy; the new wrapper then stays unbound.
        Material* material = ManagedWrapperToMaterialOrRaise(source);
        if (material == nullptr)
            return;
        BindManagedWrapper(wrapper, Material::CreateMaterialCopy(*material, 0));
    }

    // The two materials are treated differently: the target uses the raising conversion, while a
    // missing source is only logged and the target keeps its properties.
    void Material_CopyPropertiesFromMaterial(MonoObject* self, MonoObject* other)
    {
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        if (material == nullptr)
            return;
        Material* source = ManagedWrapperToMaterial(other);
        if (source == nullptr)
        {
            ErrorString("Trying to copy properties from null material.");
            return;
        }
        material->CopyPropertiesFromMaterial(*source);
    }

    void Material_EnableKeyword(MonoObject* self, MonoString* keyword)
    {
        if (Material* material = ManagedWrapperToMaterialOrRaise(self))
            material->EnableKeyword(ScriptingStringToStdString(keyword));
    }

    MonoArray* Material_get_shaderKeywords(MonoObject* self)
    {
        Material* material = ManagedWrapperToMaterialOrRaise(self);
        // Without a material this gives a null array, not an empty one.
        return material ? CreateStringArray(material->GetShaderKeywords()) : nullptr;
    }

    // The macro casts each function to const void*, which drops its signature. The compiler
    // therefore cannot compare parameters with the managed declaration, and a change on one side
    // must be made on the other by hand.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Material::get_shader", Material_get_shader),
        NERRA_INTERNAL_CALL("NerraEngine.Material::set_shader", Material_set_shader),
        NERRA_INTERNAL_CALL("NerraEngine.Material::INTERNAL_CALL_SetColor", Material_INTERNAL_CALL_SetColor),
        NERRA_INTERNAL_CALL("NerraEngine.Material::GetColor", Material_GetColor),
        NERRA_INTERNAL_CALL("NerraEngine.Material::SetTexture", Material_SetTexture),
        NERRA_INTERNAL_CALL("NerraEngine.Material::GetTexture", Material_GetTexture),
        NERRA_INTERNAL_CALL("NerraEngine.Material::Internal_GetTextureOffset", Material_Internal_GetTextureOffset),
        NERRA_INTERNAL_CALL("NerraEngine.Material::INTERNAL_CALL_SetTextureOffset",
                            Material_INTERNAL_CALL_SetTextureOffset),
        NERRA_INTERNAL_CALL("NerraEngine.Material::INTERNAL_CALL_SetTextureScale", Material_INTERNAL_CALL_SetTextureScale),
        NERRA_INTERNAL_CALL("NerraEngine.Material::INTERNAL_CALL_SetMatrix", Material_INTERNAL_CALL_SetMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.Material::SetFloat", Material_SetFloat),
        NERRA_INTERNAL_CALL("NerraEngine.Material::SetBuffer", Material_SetBuffer),
        NERRA_INTERNAL_CALL("NerraEngine.Material::get_passCount", Material_get_passCount),
        NERRA_INTERNAL_CALL("NerraEngine.Material::SetPass", Material_SetPass),
        NERRA_INTERNAL_CALL("NerraEngine.Material::get_renderQueue", Material_get_renderQueue),
        NERRA_INTERNAL_CALL("NerraEngine.Material::set_renderQueue", Material_set_renderQueue),
        NERRA_INTERNAL_CALL("NerraEngine.Material::Internal_CreateWithShader", Material_Internal_CreateWithShader),
        NERRA_INTERNAL_CALL("NerraEngine.Material::Internal_CreateWithMaterial", Material_Internal_CreateWithMaterial),
        NERRA_INTERNAL_CALL("NerraEngine.Material::CopyPropertiesFromMaterial", Material_CopyPropertiesFromMaterial),
        NERRA_INTERNAL_CALL("NerraEngine.Material::EnableKeyword", Material_EnableKeyword),
        NERRA_INTERNAL_CALL("NerraEngine.Material::get_shaderKeywords", Material_get_shaderKeywords),
    };
}

NERRA_INTERNAL_CALL_TABLE(kMaterialBindings, kCalls);
