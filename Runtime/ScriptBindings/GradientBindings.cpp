// NerraEngine.Gradient: a handle object that owns its gradient.

#include <algorithm>
#include <vector>

#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // The keys of a script array when it is valid: not null, at most 8 keys. Otherwise logs and
    // answers false; the gradient is looked up only after this.
    template<class Key>
    bool CopyValidKeys(MonoArray* array, const char* kind, std::vector<Key>& keys)
    {
        // Null is refused before the length is read. An empty array is valid: count is 0, keys
        // ends up empty and the answer is true.
        if (array == nullptr)
        {
            // kind is spliced into the text, so "Color" logs "SetKeys: Invalid input ColorKey
            // array".
            ErrorString(FormatString("SetKeys: Invalid input %sKey array", kind));
            return false;
        }
        const int count = GetScriptingArrayLength(array);
        if (count > Gradient::kMaxKeys)
        {
            // Only the first letter of kind picks the word here: a capital C means color, anything
            // else alpha. Nine color keys log "Max number of color keys is 8 (given 9)".
            ErrorString(FormatString("Max number of %s keys is %d (given %d)", kind[0] == 'C' ? "color" : "alpha",
                int(Gradient::kMaxKeys), count));
            return false;
        }
        // The resize has to come first because the loop assigns by index. The keys are copied out,
        // so the setters work on native memory and not on the script array.
        keys.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            keys[size_t(i)] = GetScriptingArrayElement<Key>(array, i);
        return true;
    }

    void Gradient_Init(MonoObject* self)
    {
        // Pairs with Gradient_Cleanup, which releases the record created here.
        CreateHandleObjectRecord<Gradient>(self);
    }

    void Gradient_Cleanup(MonoObject* self)
    {
        ReleaseHandleObjectRecord<Gradient>(self);
    }

    void Gradient_INTERNAL_CALL_Evaluate(MonoObject* self, ColorRGBAf* value, float time)
    {
        Gradient* gradient = HandleObjectToNativeOrRaise<Gradient>(self);
        // value is the caller's output slot, so it is filled with transparent black even when the
        // lookup fails and the call leaves early.
        if (gradient == nullptr)
        {
            *value = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
            return;
        }
        // Times below 0 read as 0 and times above 1 as 1. The gradient answers in bytes, so the
        // result moves in steps of 1/255: a channel of 51 becomes 0.2.
        const ColorRGBA32 colour = gradient->Evaluate(std::clamp(time, 0.0f, 1.0f));
        *value = ColorRGBAf(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    }

    MonoArray* Gradient_get_colorKeys(MonoObject* self)
    {
        Gradient* gradient = HandleObjectToNativeOrRaise<Gradient>(self);
        if (gradient == nullptr)
            return nullptr;
        // Color key i and alpha key i share one stored entry, GetKey(i): the color getter takes
        // its r, g and b, the alpha getter its a. Their counts and times are separate, which is
        // why the two loops cannot be merged.
        const int count = gradient->GetNumColorKeys();
        MonoArray* array = CreateScriptingArray(GetMonoManager().GetCommonClasses().gradientColorKey, count);
        for (int i = 0; i < count; ++i)
        {
            const ColorRGBA32& key = gradient->GetKey(i);
            // Alpha is reported as 1 here because the stored a belongs to the alpha keys. Stored
            // times are fractions of 65535, so 65535 becomes 1.0 and 13107 becomes 0.2.
            GradientColorKey out{ ColorRGBAf(key.r / 255.0f, key.g / 255.0f, key.b / 255.0f, 1.0f),
                gradient->GetColorTime(i) / 65535.0f };
            *static_cast<GradientColorKey*>(ScriptingArrayElementPtr(array, sizeof(GradientColorKey), i)) = out;
        }
        // The array is built anew on each call, so changing its elements leaves the gradient as it
        // was until the array is passed to set_colorKeys.
        return array;
    }

    MonoArray* Gradient_get_alphaKeys(MonoObject* self)
    {
        Gradient* gradient = HandleObjectToNativeOrRaise<Gradient>(self);
        if (gradient == nullptr)
            return nullptr;
        const int count = gradient->GetNumAlphaKeys();
        MonoArray* array = CreateScriptingArray(GetMonoManager().GetCommonClasses().gradientAlphaKey, count);
        for (int i = 0; i < count; ++i)
        {
            GradientAlphaKey out{ gradient->GetKey(i).a / 255.0f, gradient->GetAlphaTime(i) / 65535.0f };
            *static_cast<GradientAlphaKey*>(ScriptingArrayElementPtr(array, sizeof(GradientAlphaKey), i)) = out;
        }
        return array;
    }

    void Gradient_set_colorKeys(MonoObject* self, MonoArray* keys)
    {
        std::vector<GradientColorKey> colours;
        // An invalid array is logged, not raised, and the gradient keeps its present keys.
        if (!CopyValidKeys(keys, "Color", colours))
            return;
        if (Gradient* gradient = HandleObjectToNativeOrRaise<Gradient>(self))
            gradient->SetColorKeys(colours.data(), int(colours.size()));
    }

    void Gradient_set_alphaKeys(MonoObject* self, MonoArray* keys)
    {
        std::vector<GradientAlphaKey> alphas;
        if (!CopyValidKeys(keys, "Alpha", alphas))
            return;
        // After an empty script array the size is 0 and data() may be null, so the count alone
        // tells that there is nothing to read.
        if (Gradient* gradient = HandleObjectToNativeOrRaise<Gradient>(self))
            gradient->SetAlphaKeys(alphas.data(), int(alphas.size()));
    }

    void Gradient_SetKeys(MonoObject* self, MonoArray* colorKeys, MonoArray* alphaKeys)
    {
        std::vector<GradientColorKey> colours;
        std::vector<GradientAlphaKey> alphas;
        // Both arrays must pass before either is applied, so a bad alpha array cannot leave new
        // colors beside old alphas. The test stops at the first failure, so one call logs at most
        // one of these errors.
        if (!CopyValidKeys(colorKeys, "Color", colours) || !CopyValidKeys(alphaKeys, "Alpha", alphas))
            return;
        if (Gradient* gradient = HandleObjectToNativeOrRaise<Gradient>(self))
            gradient->SetKeys(colours.data(), int(colours.size()), alphas.data(), int(alphas.size()));
    }

    // Each entry ties a script method name to its function. A function added above stays out of
    // this table until it is listed here, and the name must match the script side exactly.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::Init", Gradient_Init),
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::Cleanup", Gradient_Cleanup),
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::INTERNAL_CALL_Evaluate", Gradient_INTERNAL_CALL_Evaluate),
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::get_colorKeys", Gradient_get_colorKeys),
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::set_colorKeys", Gradient_set_colorKeys),
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::get_alphaKeys", Gradient_get_alphaKeys),
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::set_alphaKeys", Gradient_set_alphaKeys),
        NERRA_INTERNAL_CALL("NerraEngine.Gradient::SetKeys", Gradient_SetKeys),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGradientBindings, kCalls);
