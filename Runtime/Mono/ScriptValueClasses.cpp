#include "Runtime/Mono/ScriptValueClasses.h"

#include <atomic>

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
    // The four classes derive from System.Object and declare the record's address first.
    std::atomic<int> s_PointerOffset{ -1 };

    void** PointerField(MonoObject* managed)
    {
        if (managed == nullptr)
            return nullptr;
        int offset = s_PointerOffset.load(std::memory_order_acquire);
        if (offset < 0)
        {
            void* iterator = nullptr;
            MonoClassField* first = mono_class_get_fields(mono_object_get_class(managed), &iterator);
            if (first == nullptr)
                return nullptr;
            offset = int(mono_field_get_offset(first));
            s_PointerOffset.store(offset, std::memory_order_release);
        }
        return reinterpret_cast<void**>(reinterpret_cast<char*>(managed) + offset);
    }

    template<class Native>
    void Create(MonoObject* self)
    {
        if (void** field = PointerField(self))
            *field = new Native();
    }

    template<class Native>
    void Destroy(MonoObject* self)
    {
        void** field = PointerField(self);
        if (field == nullptr || *field == nullptr)
            return;
        delete static_cast<Native*>(*field);
        *field = nullptr;
    }

    void AnimationCurve_Init(MonoObject* self, MonoArray* keys)
    {
        void** field = PointerField(self);
        if (field == nullptr)
            return;
        auto* curve = new AnimationCurveTpl<float>();
        *field = curve;
        if (keys != nullptr && GetScriptingArrayLength(keys) > 0)
        {
            const Keyframe* first = static_cast<const Keyframe*>(ScriptingArrayElementPtr(keys, sizeof(Keyframe), 0));
            curve->Assign(first, first + GetScriptingArrayLength(keys));
        }
    }

    template<class Function>
    void Register(const char* name, Function function)
    {
        mono_add_internal_call(name, reinterpret_cast<const void*>(function));
    }
}

void* ScriptValueClassNativePointer(MonoObject* managed)
{
    void** field = PointerField(managed);
    return field ? *field : nullptr;
}

void RegisterScriptValueClassInternalCalls()
{
    Register("NerraEngine.AnimationCurve::Init", &AnimationCurve_Init);
    Register("NerraEngine.AnimationCurve::Cleanup", &Destroy<AnimationCurveTpl<float>>);
    Register("NerraEngine.Gradient::Init", &Create<Gradient>);
    Register("NerraEngine.Gradient::Cleanup", &Destroy<Gradient>);
    Register("NerraEngine.RectOffset::Init", &Create<RectOffset>);
    Register("NerraEngine.RectOffset::Cleanup", &Destroy<RectOffset>);
    Register("NerraEngine.GUIStyle::Init", &Create<GUIStyle>);
    Register("NerraEngine.GUIStyle::Cleanup", &Destroy<GUIStyle>);
}
