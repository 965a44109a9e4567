// NerraEngine.RectOffset and NerraEngine.GUIStyle: handle objects that own their records.

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Liveness/Liveness.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    void RectOffset_Init(MonoObject* self)
    {
        CreateHandleObjectRecord<RectOffset>(self);
    }

    void RectOffset_Cleanup(MonoObject* self)
    {
        ReleaseHandleObjectRecord<RectOffset>(self);
    }

    void GUIStyle_Init(MonoObject* self)
    {
        CreateHandleObjectRecord<GUIStyle>(self);
    }

    void GUIStyle_Cleanup(MonoObject* self)
    {
        ReleaseHandleObjectRecord<GUIStyle>(self);
    }

    // Styles are reported to the unused-asset collector, which keeps the assets they draw with.
    void GUIStyle_RegisterObjectForAssetGarbageCollection(MonoObject* self)
    {
        if (self != nullptr)
            MarkClassForAssetGarbageCollection(mono_object_get_class(self));
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::Init", RectOffset_Init),
        NERRA_INTERNAL_CALL("NerraEngine.RectOffset::Cleanup", RectOffset_Cleanup),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Init", GUIStyle_Init),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::Cleanup", GUIStyle_Cleanup),
        NERRA_INTERNAL_CALL("NerraEngine.GUIStyle::RegisterObjectForAssetGarbageCollection",
            GUIStyle_RegisterObjectForAssetGarbageCollection),
    };
}

NERRA_INTERNAL_CALL_TABLE(kGUIStyleBindings, kCalls);
