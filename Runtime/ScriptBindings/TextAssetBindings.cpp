// NerraEngine.TextAsset: its text and its bytes.

#include "Runtime/Misc/TextAsset.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(TextAsset, TextAsset)

    MonoString* TextAsset_get_text(MonoObject* self)
    {
        TextAsset* asset = ManagedWrapperToTextAssetOrRaise(self);
        if (asset == nullptr)
            return nullptr;
        // Text and bytes come from the same stored string; this path converts it to a managed
        // string, while get_bytes hands it over undecoded.
        return StdStringToScriptingString(asset->GetScript());
    }

    MonoArray* TextAsset_get_bytes(MonoObject* self)
    {
        TextAsset* asset = ManagedWrapperToTextAssetOrRaise(self);
        if (asset == nullptr)
            return nullptr;
        // Bound by reference, so the asset's data isn't duplicated just to be read.
        const std::string& bytes = asset->GetScript();
        // The length is passed explicitly, so zero bytes inside the data do not cut the array
        // short.
        return CreateByteArray(bytes.data(), bytes.size());
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.TextAsset::get_text", TextAsset_get_text),
        NERRA_INTERNAL_CALL("NerraEngine.TextAsset::get_bytes", TextAsset_get_bytes),
    };
}

NERRA_INTERNAL_CALL_TABLE(kTextAssetBindings, kCalls);
