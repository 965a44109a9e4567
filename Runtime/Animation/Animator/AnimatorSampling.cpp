// Sampling one clip onto a game object. An animator clip is evaluated through a one-state controller
// built in the Animator's sampling allocator, whose records live until the next sampling; the legacy
// curves are evaluated and written directly.

#include "Runtime/Animation/Animator/SampleAnimation.h"

#include <cmath>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/AnimatorTransformBinding.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/AvatarPosePasses.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/BlendTree.h"
#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ControllerEvaluation.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/HumanSkeletonPose.h"
#include "Runtime/Animation/kintra/MuscleClipSampling.h"
#include "Runtime/Animation/kintra/StateMachine.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kintra;

namespace
{
    // Every transform bit of the avatar's change message.
    constexpr int kAllTransformChanges = 0x7FFFFFFF;

    // The one-state controller of a clip: its constant and binding set in the allocator; null when
    // the allocator has no memory.
    animation::ControllerConstant* BuildOneClipController(AnimationClip& clip, memory::Allocator& allocator,
        ControllerBindingSet*& set)
    {
        // Cleared first, so each null return below also leaves the caller's set null.
        set = nullptr;
        const std::vector<PPtr<AnimationClip>> clips = {PPtr<AnimationClip>(&clip)};
        // The CRC32 of the clip's name is handed to the blend tree and, twice, to the state, so
        // the records built here are identified by one value and need no name table.
        const uint32_t h = ComputeCRC32(clip.GetName());
        animation::BlendTreeConstant* tree = animation::CreateSingleClipBlendTree(int32_t(h), allocator);
        if (tree == nullptr)
            return nullptr;
        statemachine::StateConstant* state =
            statemachine::CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, h, h, 0, true, allocator);
        // A missing state is turned into a missing machine here instead of an early return. The
        // failures of this and the next three records are gathered in the one test below, before
        // anything reads them.
        statemachine::StateMachineConstant* machine =
            state != nullptr ? statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator) : nullptr;
        animation::LayerConstant* layer = animation::CreateLayerConstant(0, 0, allocator);
        // No types and a count of zero: this controller declares no parameters. The empty arrays
        // are still built because the controller constant is created from them.
        ValueArrayConstant* values = CreateValueArrayConstantFromTypes(nullptr, 0, allocator);
        ValueArray* defaults = values != nullptr ? CreateValueArray(values, allocator) : nullptr;
        if (machine == nullptr || layer == nullptr || defaults == nullptr)
            return nullptr;
        // Reads the layer, so it has to stay behind the null test. With the whole body mask set,
        // the single layer holds back no part of a human pose.
        human::HumanPoseMaskSetAll(&layer->m_BodyMask);
        animation::ControllerConstant* constant =
            animation::CreateControllerConstant(1, &layer, 1, &machine, values, defaults, allocator);
        // The binding set is made from the finished constant and the one-entry clip list, so it
        // comes last. If either is missing the function returns null and abandons what it has
        // built in the allocator; SampleClip answers that with ClearSamplingBindings.
        if (constant != nullptr)
            set = CreateControllerBindingSet(constant, clips, allocator);
        return set != nullptr ? constant : nullptr;
    }

    // Scales a quaternion to length one, since curve values interpolated between keys need not
    // have that length. For example (0, 0, 0, 2) becomes (0, 0, 0, 1). Below a length of 1e-5 the
    // division would blow up or divide by zero, so (0, 0, 0, 0) gives the identity.
    Quaternionf NormalizedOrIdentity(const Quaternionf& q)
    {
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (length < 1e-5f)
            return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    }

    // The script a float curve is bound through. An ID that finds no object and one that finds an
    // object of another class both give null, so the static type of the result says less than the
    // class test guarantees.
    Object* ResolveScript(const ScriptReference& script)
    {
        Object* object = InstanceIDToObject(script.instanceID);
        return object != nullptr && object->GetClassID() == ClassID::MonoScript ? object : nullptr;
    }

    // The curve's target below root; false when it does not bind.
    bool Bind(AnimationBinder& binder, const CurveID& curve, Transform& root, BoundLegacyCurve& bound)
    {
        return AnimationBinder::BindCurve(binder, curve, root, bound) && bound.targetPtr != nullptr;
    }

    // Binds, evaluates and writes one kind of transform curve. Value must be the type the
    // attribute has in the transform, because the result is stored through an untyped pointer:
    // Quaternionf for the rotation, Vector3f for position and scale. A curve that does not bind is
    // passed over and the rest still run.
    template<class Value, class Curve>
    void SampleTransformCurves(AnimationBinder& binder, Transform& root, const std::vector<Curve>& curves,
        const char* attribute, float time)
    {
        for (const Curve& record : curves)
        {
            // A curve with no key or a single key is not applied; its property keeps the value it
            // had.
            if (record.curve.GetKeyCount() < 2)
                continue;
            BoundLegacyCurve bound;
            if (!Bind(binder, CurveID(record.path.c_str(), ClassID::Transform, attribute, nullptr, 0), root, bound))
                continue;
            Value value = record.curve.EvaluateClamp(time);
            // Decided at compile time, so the Vector3f versions contain no normalization.
            if constexpr (std::is_same_v<Value, Quaternionf>)
                value = NormalizedOrIdentity(value);
            *static_cast<Value*>(bound.targetPtr) = value;
            // The store above goes straight into the target's memory, past its own methods; this
            // call gives the object the chance to react to the new value.
            if (bound.targetObject != nullptr)
                bound.targetObject->AwakeAfterLoad(0);
        }
    }

    // Applies rotations, positions, scales and then the float curves, all bound relative to the
    // object's own transform. Without a binder or a transform nothing is written.
    void SampleLegacyCurves(Nerra::GameObject& gameObject, AnimationClip& clip, float time)
    {
        AnimationBinder* binder = AnimationBinder::Get();
        Transform* root = gameObject.GetTransformPtr();
        if (binder == nullptr || root == nullptr)
            return;
        SampleTransformCurves<Quaternionf>(*binder, *root, clip.GetRotationCurves(), "m_LocalRotation", time);
        SampleTransformCurves<Vector3f>(*binder, *root, clip.GetPositionCurves(), "m_LocalPosition", time);
        SampleTransformCurves<Vector3f>(*binder, *root, clip.GetScaleCurves(), "m_LocalScale", time);
        for (const FloatCurve& record : clip.GetFloatCurves())
        {
            if (record.curve.GetKeyCount() < 2)
                continue;
            BoundLegacyCurve bound;
            const CurveID curve(record.path.c_str(), record.classID, record.attribute.c_str(),
                ResolveScript(record.script), 0);
            // Calls BindCurve directly instead of Bind: a float binding is accepted without
            // looking at targetPtr, as SetFloatValue is given the whole binding and not just an
            // address.
            if (!AnimationBinder::BindCurve(*binder, curve, *root, bound))
                continue;
            AnimationBinder::SetFloatValue(bound, record.curve.EvaluateClamp(time));
            // Has to follow the write, so that the target is told about a value it already holds.
            AnimationBinder::NotifyTarget(bound);
        }
    }
}

void SampleAnimation(Nerra::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    // The wrapped time serves the legacy curves. The Animator is handed the time as it was passed
    // in.
    const float wrapped = WrapTime(time, clip.GetRange(), wrapMode);
    Object* component = gameObject.GetComponentDerived(ClassID::Animator);
    // A false answer covers a missing Animator, a clip of another kind and a failed binding alike;
    // in each case the legacy curves are sampled instead.
    if (component != nullptr && static_cast<Animator*>(component)->SampleClip(clip, time))
        return;
    SampleLegacyCurves(gameObject, clip, wrapped);
}

// Poses the object from one clip and returns true when the caller has nothing more to do. It works
// on m_SamplingRuntime and m_SamplingAllocator, not on m_Runtime, so the state machines being
// played keep their memory. The path is: bind the avatar, build and bind a one-clip controller,
// evaluate the clip, derive the human pose if there is one, then write transforms, generic values
// and references.
bool Animator::SampleClip(AnimationClip& clip, float time)
{
    if (!clip.IsAnimatorMotion())
        return false;
    // Drops the records of the previous sampling before new ones are built in the same allocator.
    // It stands after the motion test, so a clip that is not an animator motion leaves the earlier
    // bindings alone.
    ClearSamplingBindings();
    AnimatorRuntime& r = m_SamplingRuntime;
    memory::Allocator& allocator = m_SamplingAllocator;
    Avatar* avatar = GetAvatar();
    // An object without an Avatar is not turned away here: BindAvatar receives a null constant and
    // decides.
    if (!BindAvatar(avatar != nullptr ? avatar->GetAvatarConstant() : nullptr, allocator, r))
    {
        ClearSamplingBindings();
        return false;
    }
    const bool human = AvatarConstantIsHuman(r.m_AvatarConstant);
    Transform& transform = *GetGameObject().GetTransformPtr();
    animation::ClipMuscleConstant* muscle = clip.GetRuntimeClip();
    // Without a runtime clip there is nothing to evaluate. A human avatar is still put into its
    // default pose, and the false below then lets SampleAnimation apply the legacy curves on top
    // of it. Unlike the failure paths, this one keeps the avatar bindings.
    if (muscle == nullptr)
    {
        AvatarWorkspace* workspace = r.m_AvatarWorkspace;
        AvatarOutput* output = r.m_AvatarOutput;
        if (human && workspace->m_HumanSkeletonPoseA != nullptr && output->m_Pose != nullptr &&
            output->m_SkeletonPose != nullptr)
        {
            // The default human pose: root at the origin, no rotation, unit scale.
            human::HumanPose pose;
            human::HumanPoseToSkeletonPose(r.m_AvatarConstant->m_Human.Get(), &pose, nullptr, xformIdentity(),
                output->m_Pose, workspace->m_HumanSkeletonPoseA, workspace->m_HumanSkeletonPoseB);
            // The second IK stage only: sampling sets no goals to solve.
            HumanSkeletonToAvatarPose(r.m_AvatarConstant, r.m_AvatarInput, output, r.m_AvatarMemory, workspace,
                nullptr);
            WriteSkeletonLocalPose(*r.m_AvatarBinding, *output->m_SkeletonPose);
            SendAvatarTransformChanged(transform, *r.m_AvatarBinding, false, kAllTransformChanges);
        }
        return false;
    }

    ControllerBindingSet* set = nullptr;
    const animation::ControllerConstant* controller = BuildOneClipController(clip, allocator, set);
    // The set's clip 0 is used without further tests below, so its memory must exist. A controller
    // that binds but ends up with no clip memory is treated as a failure too.
    if (controller == nullptr || !BindController(controller, set, allocator, r) || r.m_AnimationSetMemory == nullptr ||
        r.m_AnimationSetMemory->m_ClipCount == 0 || r.m_AnimationSetMemory->m_ClipMemory[0] == nullptr)
    {
        ClearSamplingBindings();
        return false;
    }

    // The clip alone, without its state machine.
    animation::AnimationSetMemory& setMemory = *r.m_AnimationSetMemory;
    const animation::AnimationSet& animationSet = *set->m_AnimationSet;
    const ControllerAvatarBinding& binding = *r.m_PropertyBinding->m_ControllerAvatarBinding;
    ControllerWorkspace* workspace = r.m_AvatarWorkspace->m_ControllerWorkspace;
    AvatarOutput* output = r.m_AvatarOutput;
    animation::ClipInput input;
    input.m_Time = time;
    // The clip's raw values land in m_ClipOutput, and ValuesFromClip then places them in the
    // dynamic values the binding writes from. One clip is used directly, so no blend or layer
    // weight enters.
    animation::EvaluateClip(muscle->m_Clip.Get(), &input, setMemory.m_ClipMemory[0], setMemory.m_ClipOutput);
    ValueArrayMaskFill(workspace->m_ClipMask, 0);
    ValuesFromClip(binding.m_DynamicValuesDefault, animationSet.m_ClipConstant[0], setMemory.m_ClipOutput->m_Values,
        animationSet.m_IntegerRemapStride, output->m_DynamicValues, workspace->m_ClipMask);

    if (human && output->m_RootLayerPose != nullptr && output->m_Pose != nullptr)
    {
        // Each call reads what the one before produced: clip values to the root layer's pose, that
        // to the output pose, then to the human skeleton and finally to the avatar's skeleton. The
        // order cannot be changed.
        animation::ClipValuesToHumanPose(muscle, setMemory.m_ClipOutput->m_Values, output->m_RootLayerPose);
        human::HumanPoseCopy(output->m_Pose, output->m_RootLayerPose, false);
        BuildHumanSkeletonPose(r.m_AvatarConstant, r.m_AvatarInput, output, r.m_AvatarMemory, r.m_AvatarWorkspace,
            controller);
        HumanSkeletonToAvatarPose(r.m_AvatarConstant, r.m_AvatarInput, output, r.m_AvatarMemory, r.m_AvatarWorkspace,
            controller);
    }

    ControllerMemory* controllerMemory = r.m_AvatarMemory->m_ControllerMemory.Get();
    // Curve values that stand for controller parameters are carried into the controller's memory
    // through the additional index array, the same array SetBool consults to find curve-driven
    // parameters.
    if (controllerMemory->m_Values.Get() != nullptr && controller->m_Values.Get() != nullptr &&
        animationSet.m_AdditionalIndexArray != nullptr)
        ValueArrayCopyToMapped(binding.m_DynamicValuesConstant, output->m_DynamicValues, controller->m_Values.Get(),
            controllerMemory->m_Values.Get(), animationSet.m_AdditionalIndexArray);

    // The skeleton pose is written before the transform curves, so where both reach the same
    // transform the curve's value stays. The change message follows both writes.
    if (human && output->m_SkeletonPose != nullptr)
        WriteSkeletonLocalPose(*r.m_AvatarBinding, *output->m_SkeletonPose);
    WriteTransformValues(*r.m_PropertyBinding, *output->m_DynamicValues, nullptr);
    SendAnimatorTransformChanged(transform, *r.m_PropertyBinding, r.m_AvatarBinding, false);
    // A script run by an active-flag write may have destroyed this Animator or its sampling bindings.
    if (!WriteGenericValues(*r.m_PropertyBinding, *output->m_DynamicValues))
        return true;
    // Reached only when WriteGenericValues reported that it could go on; otherwise the runtime
    // must not be touched again. The early return still answers true, so the legacy curves are not
    // sampled after it.
    WriteReferenceValues(*r.m_PropertyBinding, *output->m_DynamicValues);
    return true;
}
