#include "Tests/ScriptHost/HostCalls.h"

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Tools/SampleAnimators/SampleAnimators.h"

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

    // Legacy states on a game object's Animation component (added when missing); the last state added
    // is the one the calls below act on.
    AnimationState* LastLegacyState(MonoObject* target)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(target);
        if (gameObject == nullptr)
            return nullptr;
        Animation* animation = static_cast<Animation*>(gameObject->GetComponentDerived(ClassID::Animation));
        if (animation == nullptr || animation->GetStates().empty())
            return nullptr;
        return animation->GetStates().back();
    }

    double Animation_PlayLegacy(MonoObject* target, MonoObject* clipObject, int wrapMode)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(target);
        AnimationClip* clip = ManagedWrapperToAnimationClipOrRaise(clipObject);
        if (gameObject == nullptr || clip == nullptr)
            return 0.0;
        Animation* animation = static_cast<Animation*>(gameObject->GetComponentDerived(ClassID::Animation));
        if (animation == nullptr)
            animation = static_cast<Animation*>(AddComponentUnchecked(*gameObject, ClassID::Animation, nullptr, nullptr));
        AnimationState* state = animation->AddState(clip->GetName(), clip, wrapMode);
        state->SetEnabled(true);
        state->SetWeightImmediate(1.0f, false);
        return state->GetLastUpdateTime();
    }

    // Every enabled state advances to now.
    void Animation_UpdateLegacy(MonoObject* target, double now)
    {
        Nerra::GameObject* gameObject = ManagedWrapperToGameObjectOrRaise(target);
        Animation* animation =
            gameObject != nullptr ? static_cast<Animation*>(gameObject->GetComponentDerived(ClassID::Animation)) : nullptr;
        if (animation == nullptr)
            return;
        for (size_t i = 0; i < animation->GetStates().size(); ++i)
        {
            AnimationState* state = animation->GetStates()[i];
            if (state->GetEnabled())
                state->UpdateAnimationState(now, *animation);
        }
    }

    void Animation_SetLegacyTime(MonoObject* target, double time)
    {
        if (AnimationState* state = LastLegacyState(target))
            state->SetTime(time);
    }

    void Animation_SetLegacySpeed(MonoObject* target, float speed)
    {
        if (AnimationState* state = LastLegacyState(target))
            state->SetSpeed(speed);
    }

    double Animation_GetLegacyTime(MonoObject* target)
    {
        AnimationState* state = LastLegacyState(target);
        return state != nullptr ? state->GetTime() : 0.0;
    }

    // Binds one script-field curve below root (the behaviour names the script) and writes the value
    // through it; the bound kind, 0 when nothing bound.
    int Animation_SetBoundScriptFloat(MonoObject* rootObject, MonoString* path, MonoObject* behaviourObject,
        MonoString* attribute, float value)
    {
        Nerra::GameObject* root = ManagedWrapperToGameObjectOrRaise(rootObject);
        MonoBehaviour* behaviour = ManagedWrapperTo<MonoBehaviour>(behaviourObject);
        if (root == nullptr || behaviour == nullptr || AnimationBinder::Get() == nullptr)
            return 0;
        const std::string pathText = ScriptingStringToCpp(path);
        const std::string attributeText = ScriptingStringToCpp(attribute);
        MonoScript* script = behaviour->GetScript();
        const CurveID curve(pathText.c_str(), ClassID::MonoBehaviour, attributeText.c_str(), script,
            CurveID::CalculateHash(pathText.c_str(), attributeText.c_str()));
        Transform* transform = static_cast<Transform*>(root->GetComponentDerived(ClassID::Transform));
        BoundLegacyCurve bound;
        if (transform == nullptr || !AnimationBinder::BindCurve(*AnimationBinder::Get(), curve, *transform, bound))
            return 0;
        AnimationBinder::SetFloatValue(bound, value);
        AnimationBinder::NotifyTarget(bound);
        return bound.kind;
    }

    // The component's states as scripts cannot reach them: the layer of a state, and the update list
    // the component is in (0 none, 1 the frame's, 2 the fixed step's).
    NERRA_BINDING_CONVERSIONS(AnimationComponent, Animation)

    void Animation_SetStateLayer(MonoObject* animationObject, MonoString* name, int layer)
    {
        Animation* animation = ManagedWrapperToAnimationComponentOrRaise(animationObject);
        if (animation == nullptr)
            return;
        if (AnimationState* state = animation->GetState(ScriptingStringToCpp(name)))
            state->SetLayer(layer);
    }

    int Animation_UpdateListOf(MonoObject* animationObject)
    {
        Animation* animation = ManagedWrapperToAnimationComponentOrRaise(animationObject);
        LegacyAnimationManager* manager = GetLegacyAnimationManagerPtr();
        if (animation == nullptr || manager == nullptr || !animation->IsInUpdateList())
            return 0;
        for (ListElement* node = manager->GetPhysicsList().GetNext(); node != &manager->GetPhysicsList();
             node = node->GetNext())
            if (node == &animation->GetUpdateNode())
                return 2;
        return 1;
    }

    // As the camera's culling reports a renderer that came into view.
    void Animation_RendererBecameVisible(MonoObject* rendererObject)
    {
        if (Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(rendererObject))
            renderer->RendererBecameVisible();
    }

    // The walking character's assets, made once and kept for the process.
    struct WalkerAssets
    {
        Avatar* avatar = nullptr;
        AnimatorController* controller = nullptr;
        AnimationClip* idle = nullptr;
        AnimationClip* walk = nullptr;
    };

    template<class T>
    T* ProduceAsset()
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return object;
    }

    const WalkerAssets& Walker()
    {
        static WalkerAssets assets;
        if (assets.controller != nullptr)
            return assets;
        assets.avatar = ProduceAsset<Avatar>();
        assets.controller = ProduceAsset<AnimatorController>();
        assets.idle = ProduceAsset<AnimationClip>();
        assets.walk = ProduceAsset<AnimationClip>();
        SampleAnimators::FillGenericAvatar(*assets.avatar);
        SampleAnimators::FillWalkController(*assets.controller);
        SampleAnimators::FillWalkClips(*assets.idle, *assets.walk);
        assets.controller->GetAnimationClips() = {PPtr<AnimationClip>(assets.idle), PPtr<AnimationClip>(assets.walk)};
        assets.controller->AwakeAfterLoad(0);
        return assets;
    }

    // A root with the generic avatar's hierarchy and an Animator playing the walk controller.
    MonoObject* Animation_MakeWalker(MonoString* name)
    {
        const WalkerAssets& assets = Walker();
        auto make = [](const char* objectName, Nerra::GameObject* parent) {
            Nerra::GameObject* gameObject = CreateGameObjectForScript(objectName);
            if (parent != nullptr)
                gameObject->GetTransformPtr()->SetParent(parent->GetTransformPtr());
            return gameObject;
        };
        Nerra::GameObject* root = make(ScriptingStringToCpp(name).c_str(), nullptr);
        Nerra::GameObject* body = make("Body", root);
        Nerra::GameObject* arm = make("Arm", body);
        make("Hand", arm);
        make("Head", body);
        Animator* animator = static_cast<Animator*>(AddComponentUnchecked(*root, ClassID::Animator, nullptr, nullptr));
        animator->SetAvatar(assets.avatar);
        animator->SetController(assets.controller);
        animator->AwakeAfterLoad(0);
        return GetOrCreateManagedWrapper(root);
    }

    // "Idle" or "Walk".
    MonoObject* Animation_WalkerClip(MonoString* name)
    {
        const WalkerAssets& assets = Walker();
        return GetOrCreateManagedWrapper(ScriptingStringToCpp(name) == "Walk" ? assets.walk : assets.idle);
    }

    // The layer's goto-state request: state id, normalized time; and whether its machine has one pending.
    MonoArray* Animation_GotoRequest(MonoObject* animatorObject, int layer)
    {
        Animator* animator = ManagedWrapperToOrRaise<Animator>(animatorObject);
        if (animator == nullptr)
            return nullptr;
        const AnimatorRuntime& runtime = animator->GetRuntime();
        std::vector<std::string> fields;
        if (runtime.m_AvatarInput != nullptr && runtime.m_AvatarInput->m_GotoStateRequests != nullptr)
        {
            const kintra::GotoStateRequest& request = runtime.m_AvatarInput->m_GotoStateRequests[layer];
            fields.push_back(FormatString("%d", int32_t(request.m_StateID)));
            fields.push_back(FormatString("%g", double(request.m_NormalizedTime)));
        }
        return CreateStringArray(fields);
    }

    const InternalCallEntry kAnimationCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::AddEvent", Animation_AddEvent),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::FireEvents", Animation_FireEvents),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetAnimationType", Animation_SetAnimationType),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::Describe", Animation_Describe),

        // Legacy states
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::PlayLegacy", Animation_PlayLegacy),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::UpdateLegacy", Animation_UpdateLegacy),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetLegacyTime", Animation_SetLegacyTime),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetLegacySpeed", Animation_SetLegacySpeed),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::GetLegacyTime", Animation_GetLegacyTime),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetBoundScriptFloat", Animation_SetBoundScriptFloat),

        // Legacy Animation components
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::SetStateLayer", Animation_SetStateLayer),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::UpdateListOf", Animation_UpdateListOf),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::RendererBecameVisible", Animation_RendererBecameVisible),

        // Animators
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::MakeWalker", Animation_MakeWalker),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::WalkerClip", Animation_WalkerClip),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestAnimation::GotoRequest", Animation_GotoRequest),
    };
    NERRA_INTERNAL_CALL_TABLE(kAnimationTable, kAnimationCalls);
}

void RegisterAnimationHostCalls()
{
    RegisterInternalCallTable(kAnimationTable);
}
