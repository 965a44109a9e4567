#include "Tests/ScriptHost/HostCalls.h"

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(AnimationClip, AnimationClip)
    NERRA_BINDING_CONVERSIONS(GameObject, Nerra::GameObject)

    // Scripts cannot make event records: the host adds one to the clip as a loaded clip has it.
    void Animation_AddEvent(MonoObject* clipObject, float time, MonoString* functionName, MonoString* data,
        float floatParameter, int intParameter, MonoObject* objectParameter)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject);
        if (clip == nullptr)
            return;
        AnimationEvent event;
        event.time = time;
        event.functionName = ScriptingStringToCpp(functionName);
        event.data = ScriptingStringToCpp(data);
        event.floatParameter = floatParameter;
        event.intParameter = intParameter;
        event.objectReferenceParameter = PPtr<Object>(ManagedWrapperToObject(objectParameter));
        clip->AddEvent(event);
    }

    // As the animator fires the events of a clip it played from one time to another.
    void Animation_FireEvents(MonoObject* clipObject, float from, float to, MonoObject* target)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject);
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(target);
        if (clip != nullptr && gameObject != nullptr)
            clip->FireAnimationEvents(from, to, gameObject->GetComponentAtIndex(0));
    }

    void Animation_SetAnimationType(MonoObject* clipObject, int type)
    {
        if (AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject))
            clip->SetAnimationType(type);
    }

    template<class T>
    std::string Values(const T& value, int count)
    {
        std::string text = "(";
        for (int i = 0; i < count; ++i)
            text += FormatString(i ? ",%g" : "%g", double(value[i]));
        return text + ")";
    }

    // One line per record: kind, path, then each key as time=value.
    MonoArray* Animation_Describe(MonoObject* clipObject)
    {
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject);
        if (clip == nullptr)
            return nullptr;
        std::vector<std::string> lines;
        for (const QuaternionCurve& record : clip->GetRotationCurves())
        {
            std::string line = "rotation '" + record.path + "'";
            for (const auto& key : record.curve.GetKeys())
                line += FormatString(" %g=", double(key.time)) + Values(key.value, 4);
            lines.push_back(line);
        }
        auto vectors = [&](const char* kind, const std::vector<Vector3Curve>& records) {
            for (const Vector3Curve& record : records)
            {
                std::string line = std::string(kind) + " '" + record.path + "'";
                for (const auto& key : record.curve.GetKeys())
                    line += FormatString(" %g=", double(key.time)) + Values(key.value, 3);
                lines.push_back(line);
            }
        };
        vectors("position", clip->GetPositionCurves());
        vectors("scale", clip->GetScaleCurves());
        for (const FloatCurve& record : clip->GetFloatCurves())
        {
            std::string line = FormatString("float '%s' %s class %d script %s", record.path.c_str(),
                record.attribute.c_str(), int(record.classID), record.script.instanceID != 0 ? "set" : "none");
            for (const auto& key : record.curve.GetKeys())
                line += FormatString(" %g=%g", double(key.time), double(key.value));
            lines.push_back(line);
        }
        for (const AnimationEvent& event : clip->GetEvents())
            lines.push_back(FormatString("event %g %s", double(event.time), event.functionName.c_str()));
        return CreateStringArray(lines);
    }

    const InternalCallEntry kAnimationCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::AddEvent", Animation_AddEvent),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::FireEvents", Animation_FireEvents),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetAnimationType", Animation_SetAnimationType),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::Describe", Animation_Describe),
    };
    NERRA_INTERNAL_CALL_TABLE(kAnimationTable, kAnimationCalls);
}

void RegisterAnimationHostCalls()
{
    RegisterInternalCallTable(kAnimationTable);
}
