// The batch update of a list of Animators: evaluation jobs, then events and root motion on the main
// thread; the write phase's pose, IK and skeleton job passes with the IK callbacks between them, then
// the main-thread writes. Script callbacks may destroy Animators: every main-thread step finds its
// Animator again by instance id and skips one that is gone or unbound.

#include "Runtime/Animation/Animator/Animator.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorTransformBinding.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/AvatarPosePasses.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ControllerEvaluation.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Transform/Transform.h"

using namespace kintra;

namespace
{
    typedef dynamic_array<Animator*> AnimatorList;
    typedef dynamic_array<int> InstanceList;

    // One group per pass, sized to the list, one job per Animator with a controller memory; an empty
    // list still makes and waits for its group. Without a scheduler every job runs here.
    template<class HasMemory>
    void RunPass(const AnimatorList& list, JobFunction job, HasMemory hasMemory)
    {
        // A group number below 0 means that no group was made. Every job then runs on the calling
        // thread, as does a job that AddJob turns down, so all the work is done when RunPass
        // returns.
        JobScheduler* scheduler = GetJobScheduler();
        const JobGroupID group = scheduler != nullptr ? scheduler->CreateGroup(int(list.size())) : -1;
        for (Animator* animator : list)
        {
            if (!hasMemory(*animator))
                continue;
            if (group < 0 || !scheduler->AddJob(group, job, animator))
                job(animator);
        }
        // The wait keeps the passes in order: the next pass and the main-thread steps read records
        // that these jobs write.
        if (group >= 0)
            scheduler->WaitGroup(group);
    }

    Animator* FindAnimator(int instanceID)
    {
        Object* object = Object::FindLoadedObject(instanceID);
        // The class test guards the cast below, because an id says nothing about the type of the
        // object it finds.
        if (object == nullptr || object->GetClassID() != ClassID::Animator)
            return nullptr;
        return static_cast<Animator*>(object);
    }

    // The Animator of the id while it is alive and bound with a controller memory.
    Animator* FindBound(int instanceID)
    {
        Animator* animator = FindAnimator(instanceID);
        if (animator == nullptr)
            return nullptr;
        // A non-null result is good only until the next script callback. After one, callers must
        // look the id up again instead of keeping the pointer or anything reached through it.
        const AvatarMemory* memory = animator->GetRuntime().m_AvatarMemory;
        if (memory == nullptr || memory->m_ControllerMemory.IsNull())
            return nullptr;
        return animator;
    }

    void CollectIDs(const AnimatorList& list, InstanceList& ids)
    {
        ids.resize_uninitialized(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            ids[i] = list[i]->GetInstanceID();
    }

    ControllerWorkspace* WorkspaceOf(const AnimatorRuntime& runtime)
    {
        return runtime.m_AvatarWorkspace != nullptr ? runtime.m_AvatarWorkspace->m_ControllerWorkspace : nullptr;
    }
}

bool Animator::HasControllerMemory() const
{
    return m_Runtime.m_AvatarMemory != nullptr && !m_Runtime.m_AvatarMemory->m_ControllerMemory.IsNull();
}

bool Animator::IsHumanConstant() const { return AvatarConstantIsHuman(m_Runtime.m_AvatarConstant); }

bool Animator::IsHumanAvatar() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr && avatar->IsHuman();
}

bool Animator::HasRootMotion() const
{
    const AvatarConstant* constant = m_Runtime.m_AvatarConstant;
    // A humanoid has root motion whatever its bone index. Another avatar needs a root motion bone,
    // with -1 standing for none, and an unbound Animator has no root motion.
    return constant != nullptr && (AvatarConstantIsHuman(constant) || constant->m_RootMotionBoneIndex != -1);
}

float4 Animator::GetRootPosition() const
{
    if (m_Runtime.m_AvatarMemory == nullptr)
        return float4(0.0f);
    // The translation is copied so that clearing w leaves the stored m_AvatarX as it is.
    float4 t = m_Runtime.m_AvatarMemory->m_AvatarX.t;
    t.w = 0.0f;
    return t;
}

float4 Animator::GetRootRotation() const
{
    if (m_Runtime.m_AvatarMemory == nullptr)
        return quatIdentity();
    return normalize(m_Runtime.m_AvatarMemory->m_AvatarX.q);
}

void Animator::SetDeltaTime(float deltaTime)
{
    if (m_Runtime.m_AvatarInput != nullptr)
        m_Runtime.m_AvatarInput->m_DeltaTime = deltaTime;
}

intptr_t Animator::EvaluateJob(void* data)
{
    // RunPass admits Animators with a controller memory, so the avatar memory is there. The
    // property binding and the avatar constant are used without a test and have to be bound along
    // with it.
    Animator& animator = *static_cast<Animator*>(data);
    AnimatorRuntime& r = animator.m_Runtime;
    // Both deltas are reset before anything can return early. An Animator without root motion, or
    // whose output has no m_Motion, then reports no movement instead of that of the frame before.
    animator.m_DeltaPosition = float4(0.0f);
    animator.m_DeltaRotation = quatIdentity();
    const animation::AnimationSet* set =
        r.m_ControllerBindingSet != nullptr ? r.m_ControllerBindingSet->m_AnimationSet : nullptr;
    EvaluateStateMachines(r.m_AvatarConstant, r.m_AvatarInput, r.m_AvatarOutput, r.m_AvatarMemory,
        r.m_AvatarWorkspace, r.m_ControllerConstant, set);
    EvaluateController(r.m_PropertyBinding->m_ControllerAvatarBinding, r.m_AvatarInput, r.m_AvatarOutput,
        r.m_AvatarMemory, r.m_AvatarWorkspace, r.m_AnimationSetMemory);

    const bool human = AvatarConstantIsHuman(r.m_AvatarConstant);
    // This is the test of HasRootMotion without its null check. Without root motion, m_AvatarX is
    // not integrated here.
    if (!human && r.m_AvatarConstant->m_RootMotionBoneIndex == -1)
        return 0;
    const xform& x = r.m_AvatarMemory->m_AvatarX;
    // The rotation is copied before IntegrateAvatarX runs below, so the delta is turned by the
    // orientation the avatar had at the start of this evaluation.
    const float4 q = normalize(x.q);
    if (r.m_AvatarOutput->m_Motion != nullptr)
    {
        const xform& d = r.m_AvatarOutput->m_Motion->m_DX;
        // The delta is scaled first and rotated afterwards. A d.t of (0,0,2) with a scale of 1.5
        // gives (0,0,3), a human scale of 0.9 makes that (0,0,2.7), and a rotation of 90 degrees
        // about y turns it into (2.7,0,0).
        float4 scaled = d.t * x.s;
        if (human)
            scaled = scaled * float4(r.m_AvatarConstant->m_Human->m_Scale);
        animator.m_DeltaPosition = quatRotate(q, scaled);
        animator.m_DeltaPosition.w = 0.0f;
        animator.m_DeltaRotation = normalize(d.q);
    }
    IntegrateAvatarX(r.m_AvatarConstant, r.m_AvatarInput, r.m_AvatarOutput, r.m_AvatarMemory, r.m_AvatarWorkspace);
    return 0;
}

bool Animator::FireAnimationEvents(const RuntimeAnimatorController::Clips& clips)
{
    // The id is read up front because the object itself may be gone after the first event. The
    // loop has no end condition of its own: it stops when FindBound fails or the clip infos run
    // out.
    const int id = GetInstanceID();
    bool fired = false;
    // An event may unbind or destroy this Animator: the list is read again after each.
    for (uint32_t i = 0;; ++i)
    {
        Animator* self = FindBound(id);
        // Events that ran before the Animator went away still count, so the caller learns that
        // scripts ran and takes its clip list again.
        if (self == nullptr)
            return fired;
        const ControllerWorkspace* workspace = WorkspaceOf(self->m_Runtime);
        if (workspace == nullptr || i >= workspace->m_ClipInfoCount)
            return fired;
        // The record is copied, so nothing here points into the workspace if an event unbinds the
        // Animator.
        const ClipInfo info = workspace->m_ClipInfos[i];
        // m_ClipID is an index into the controller's clips. The sign is tested before the cast to
        // size_t, and an index past the end is skipped, which covers a list that is shorter than
        // the ids expect.
        if (info.m_ClipID < 0 || size_t(info.m_ClipID) >= clips.size())
            continue;
        AnimationClip* clip = clips[size_t(info.m_ClipID)];
        if (clip == nullptr || !clip->HasEvents())
            continue;
        fired = true;
        // The two times are swapped for reverse play, so a clip that goes back from 0.8 to 0.6
        // passes (0.6, 0.8), the same order as one that goes forward from 0.6 to 0.8.
        if (info.m_Reverse)
            clip->FireAnimationEvents(info.m_Time, info.m_PreviousTime, *self);
        else
            clip->FireAnimationEvents(info.m_PreviousTime, info.m_Time, *self);
    }
}

void Animator::ApplyRootMotion()
{
    Nerra::GameObject& gameObject = GetGameObject();
    const int id = GetInstanceID();
    // A component that handles the move message takes over completely: neither the animated root
    // values nor the built-in motion is applied. The handler can read the deltas and set the
    // transform itself.
    if (gameObject.GetMessageMask() & Nerra::kHasAnimatorMove)
    {
        MessageData data;
        gameObject.SendMessage(Messages::kOnAnimatorMove, data);
    }
    else if (!m_ApplyRootMotion || !HasRootMotion())
    {
        // With root motion off, curves on the root transform are ordinary animated values, and
        // they are written here instead of being turned into movement.
        if (m_Runtime.m_PropertyBinding != nullptr && AnimatesRootTransform(*m_Runtime.m_PropertyBinding))
            WriteRootTransformValues(*m_Runtime.m_PropertyBinding, *m_Runtime.m_AvatarOutput->m_DynamicValues,
                *gameObject.GetTransformPtr());
    }
    else
    {
        ApplyBuiltinRootMotion();
    }
    // The script may have destroyed or unbound this Animator.
    Animator* self = FindBound(id);
    if (self == nullptr)
        return;
    // The transform is read back into m_AvatarX whichever branch ran, so the next evaluation
    // starts from where the object really is, including moves made by a script or by whatever
    // consumed the motion. The scale of m_AvatarX is left alone.
    Transform& transform = *self->GetGameObject().GetTransformPtr();
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    xform& x = self->m_Runtime.m_AvatarMemory->m_AvatarX;
    x.t = float4(position.x, position.y, position.z, 0.0f);
    x.q = float4(rotation.x, rotation.y, rotation.z, rotation.w);
}

void Animator::ApplyBuiltinRootMotion()
{
    // Position and rotation are taken before the message is sent, since a handler may unbind the
    // Animator and the getters would then answer zero and identity.
    const float4 position = GetRootPosition();
    const float4 rotation = GetRootRotation();
    AnimatorRootMotion motion;
    motion.deltaPosition = Vector3f(m_DeltaPosition.x, m_DeltaPosition.y, m_DeltaPosition.z);
    motion.rotation = Quaternionf(rotation.x, rotation.y, rotation.z, rotation.w);
    motion.gravityWeight =
        m_Runtime.m_AvatarOutput != nullptr && m_Runtime.m_AvatarOutput->m_Motion != nullptr
        ? m_Runtime.m_AvatarOutput->m_Motion->m_GravityWeight
        : 0.0f;
    motion.consumed = false;
    Nerra::GameObject& gameObject = GetGameObject();
    const int id = GetInstanceID();
    // The message carries the address of a local variable, so a receiver may use it during the
    // call but must not keep it.
    MessageData data(Messages::kOnAnimatorMoveBuiltin.parameterClassID, reinterpret_cast<intptr_t>(&motion));
    gameObject.SendMessage(Messages::kOnAnimatorMoveBuiltin, data);
    // The lookup comes before gameObject is used again, because a handler may have destroyed the
    // Animator and its object.
    if (motion.consumed || FindBound(id) == nullptr)
        return;
    // The rotation comes from the struct the handlers were given, so a handler that changes it
    // without setting consumed changes what is written. The position is the value read before the
    // message.
    gameObject.GetTransformPtr()->SetPositionAndRotation(
        Vector3f(position.x, position.y, position.z), motion.rotation);
}

void Animator::SendOnAnimatorIK(int layerIndex)
{
    Nerra::GameObject& gameObject = GetGameObject();
    // The mask test saves sending the message when no component on the object handles it.
    if ((gameObject.GetMessageMask() & Nerra::kHasAnimatorIK) == 0)
        return;
    MessageData data(Messages::kOnAnimatorIK.parameterClassID, intptr_t(layerIndex));
    gameObject.SendMessage(Messages::kOnAnimatorIK, data);
}

intptr_t Animator::HumanPoseJob(void* data)
{
    AnimatorRuntime& r = static_cast<Animator*>(data)->m_Runtime;
    BuildHumanSkeletonPose(r.m_AvatarConstant, r.m_AvatarInput, r.m_AvatarOutput, r.m_AvatarMemory,
        r.m_AvatarWorkspace, r.m_ControllerConstant);
    return 0;
}

intptr_t Animator::IKJob(void* data)
{
    AnimatorRuntime& r = static_cast<Animator*>(data)->m_Runtime;
    ControllerWorkspace* workspace = WorkspaceOf(r);
    if (workspace == nullptr || !workspace->m_IKPending)
        return 0;
    // The flag is used up here, so a later IK pass skips this Animator until the layer loop in
    // BatchUpdate sets the flag again.
    workspace->m_IKPending = false;
    // The goals are solved on the human skeleton first, and the result is then carried over to the
    // avatar pose that SkeletonJob reads.
    SolveHumanGoals(r.m_AvatarConstant, r.m_AvatarInput, r.m_AvatarOutput, r.m_AvatarMemory, r.m_AvatarWorkspace,
        r.m_ControllerConstant);
    HumanSkeletonToAvatarPose(r.m_AvatarConstant, r.m_AvatarInput, r.m_AvatarOutput, r.m_AvatarMemory,
        r.m_AvatarWorkspace, r.m_ControllerConstant);
    return 0;
}

intptr_t Animator::SkeletonJob(void* data)
{
    Animator& animator = *static_cast<Animator*>(data);
    AnimatorRuntime& r = animator.m_Runtime;
    ControllerWorkspace* workspace = WorkspaceOf(r);
    if (workspace == nullptr || !workspace->m_PosePending)
        return 0;
    // Clearing the flag stops a second write of the same pose. The last pass in BatchUpdate covers
    // all Animators, and the humanoids already posed by the earlier passes drop out here.
    workspace->m_PosePending = false;
    const bool human = AvatarConstantIsHuman(r.m_AvatarConstant);
    AvatarOutput* output = r.m_AvatarOutput;
    if (animator.m_HasTransformHierarchy)
    {
        if (human && output->m_SkeletonPose != nullptr && r.m_AvatarBinding != nullptr)
            WriteSkeletonLocalPose(*r.m_AvatarBinding, *output->m_SkeletonPose);
        WriteTransformValues(*r.m_PropertyBinding, *output->m_DynamicValues,
            animator.GetGameObject().GetTransformPtr());
        return 0;
    }
    const AvatarConstant* avatar = r.m_AvatarConstant;
    const Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
    if (skeleton == nullptr || output->m_SkeletonPose == nullptr)
        return 0;
    const ControllerAvatarBinding* binding = r.m_PropertyBinding->m_ControllerAvatarBinding;
    // For a non-human the final argument is 1 instead of 0 and goes with the assignment below,
    // which fills node 0 from m_AvatarX.
    const int32_t* reverse = human ? avatar->m_HumanSkeletonReverseIndexArray.Get() : nullptr;
    // The human nodes are already in the pose (the IK job); the rest from the values.
    CopyValuesToSkeletonPose(skeleton, avatar->m_AvatarSkeletonPose.Get(), output->m_DynamicValues,
        binding->m_SkeletonNodeIndexArray, output->m_SkeletonPose, reverse, human ? 0 : 1);
    if (!human)
        output->m_SkeletonPose->m_X[0] = r.m_AvatarMemory->m_AvatarX;
    // Input and output are the same pose, so the local transforms are replaced by global ones.
    // Code that needs local values has to read them before this call.
    SkeletonPoseComputeGlobal(skeleton, output->m_SkeletonPose, output->m_SkeletonPose);
    // BatchUpdate tests this flag before it writes the exposed transforms, so they are not written
    // from a pose that has not been computed yet.
    r.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
    return 0;
}

void Animator::BatchUpdate(Animator* const* animators, int count, float deltaTime, bool evaluate, bool write,
    float unscaledDeltaTime)
{
    const auto hasMemory = [](Animator& animator) { return animator.HasControllerMemory(); };
    AnimatorList list(kMemTempAlloc);
    InstanceList ids(kMemTempAlloc);
    // With both phases in one call the write phase takes the Animators that outlived the callbacks.
    AnimatorList survivors(kMemTempAlloc);
    InstanceList inputIDs(kMemTempAlloc);
    // The ids are taken before any callback runs, while every pointer in the input is still good.
    // A call with one phase does not need them.
    if (evaluate && write)
    {
        inputIDs.resize_uninitialized(size_t(count));
        for (int i = 0; i < count; ++i)
            inputIDs[size_t(i)] = animators[i]->GetInstanceID();
    }
    if (evaluate)
    {
        list.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            if (animators[i]->IsInitialized())
                list.push_back(animators[i]);
        // At a time scale of 0.5, a real frame of 0.02 s gives 0.01 to a normal Animator and 0.02
        // to one in mode 2.
        for (Animator* animator : list)
            animator->SetDeltaTime(animator->GetUpdateMode() == 2 ? unscaledDeltaTime : deltaTime);
        RunPass(list, &Animator::EvaluateJob, hasMemory);
        // Callbacks start after this point, so the rest of the evaluation goes by id and no longer
        // touches the pointers in list.
        CollectIDs(list, ids);
        // The clip list of the controller last seen, taken once for the Animators that share it; taken
        // again after events ran, since a script may have changed it.
        RuntimeAnimatorController::Clips clips;
        // Zero stands for no controller seen yet. Just the last controller is remembered:
        // Animators using A, A, B take two lists, while A, B, A takes three.
        int clipsOf = 0;
        for (int id : ids)
        {
            Animator* animator = FindBound(id);
            if (animator == nullptr)
                continue;
            RuntimeAnimatorController* controller = animator->m_Controller;
            if (controller == nullptr)
                continue;
            if (controller->GetInstanceID() != clipsOf)
            {
                clips = controller->GetControllerClips();
                clipsOf = controller->GetInstanceID();
            }
            if (animator->FireAnimationEvents(clips))
                clipsOf = 0;
        }
        // Root motion has its own loop, so the events of the whole list have fired before the
        // first object is moved.
        for (int id : ids)
            if (Animator* animator = FindBound(id))
                animator->ApplyRootMotion();
    }
    if (!write)
        return;
    if (evaluate)
    {
        survivors.reserve(inputIDs.size());
        for (int id : inputIDs)
            if (Animator* animator = FindAnimator(id))
                survivors.push_back(animator);
        // animators now points into survivors, which is why that list is declared at the top of
        // the function and must not change while the loop below reads it.
        animators = survivors.data();
        count = int(survivors.size());
    }

    AnimatorList all(kMemTempAlloc);
    AnimatorList human(kMemTempAlloc);
    all.reserve(size_t(count));
    uint32_t maxLayers = 0;
    for (int i = 0; i < count; ++i)
    {
        Animator* animator = animators[i];
        // Visibility is tested in the write phase alone. An unseen Animator still runs its state
        // machines, events and root motion, but its hierarchy is not posed.
        if (!animator->IsInitialized() || !animator->m_Visible)
            continue;
        all.push_back(animator);
        const animation::ControllerConstant* controller = animator->m_Runtime.m_ControllerConstant;
        // The largest layer count bounds the shared loop below. With Animators of 1 and 3 layers
        // it runs three times, and the first Animator sits out layers 1 and 2.
        if (controller != nullptr && controller->m_LayerCount > maxLayers)
            maxLayers = controller->m_LayerCount;
        ControllerWorkspace* workspace = WorkspaceOf(animator->m_Runtime);
        if (animator->IsHumanAvatar())
        {
            human.push_back(animator);
            if (workspace != nullptr)
                workspace->m_IKPending = true;
        }
        if (workspace != nullptr)
            workspace->m_PosePending = true;
    }
    // From here on the IK callbacks may destroy any of them: the lists are only read through the ids.
    InstanceList humanIDs(kMemTempAlloc);
    CollectIDs(human, humanIDs);
    CollectIDs(all, ids);
    // Each pass ends before the next begins, so the goals are solved on a finished human pose and
    // the skeleton takes the solved result. This first round poses the humanoids before any IK
    // callback runs.
    RunPass(human, &Animator::HumanPoseJob, hasMemory);
    RunPass(human, &Animator::IKJob, hasMemory);
    RunPass(human, &Animator::SkeletonJob, hasMemory);

    AnimatorList live(kMemTempAlloc);
    for (uint32_t layer = 0; layer < maxLayers; ++layer)
    {
        for (int id : humanIDs)
        {
            Animator* animator = FindBound(id);
            if (animator == nullptr)
                continue;
            const animation::ControllerConstant* controller = animator->m_Runtime.m_ControllerConstant;
            ControllerWorkspace* workspace = WorkspaceOf(animator->m_Runtime);
            if (layer < controller->m_LayerCount && controller->m_LayerArray[layer]->m_IKPass)
            {
                animator->SendOnAnimatorIK(int(layer));
                // The callback may have destroyed it.
                animator = FindBound(id);
                if (animator == nullptr)
                    continue;
                workspace = WorkspaceOf(animator->m_Runtime);
                // The callback may have set new goals, so both flags are raised again to have the
                // jobs below solve and write this Animator once more. The workspace is fetched
                // anew, since a callback may have bound another one.
                workspace->m_IKPending = true;
                workspace->m_PosePending = true;
            }
            else
            {
                // Lowered flags make both jobs return at once for an Animator that has no IK pass
                // on this layer.
                workspace->m_IKPending = false;
                workspace->m_PosePending = false;
            }
        }
        // The list is built after all callbacks of the layer, because the callback of one Animator
        // may destroy another that was visited earlier.
        live.clear();
        for (int id : humanIDs)
            if (Animator* animator = FindBound(id))
                live.push_back(animator);
        RunPass(live, &Animator::IKJob, hasMemory);
        RunPass(live, &Animator::SkeletonJob, hasMemory);
    }

    live.clear();
    for (int id : ids)
        if (Animator* animator = FindBound(id))
            live.push_back(animator);
    // This pass poses the Animators that are not humanoid, whose m_PosePending is still set from
    // the start of the write phase.
    RunPass(live, &Animator::SkeletonJob, hasMemory);

    // A write may switch a game object off and so run scripts (OnDisable) that destroy later Animators.
    for (int id : ids)
    {
        Animator* animator = FindBound(id);
        if (animator == nullptr)
            continue;
        Nerra::GameObject& gameObject = animator->GetGameObject();
        // An object switched off by an earlier callback or write gets no further values.
        if (!gameObject.IsActive())
            continue;
        AnimatorRuntime& r = animator->m_Runtime;
        if (!animator->m_HasTransformHierarchy)
        {
            if (r.m_AvatarConstant != nullptr && r.m_AvatarMemory->m_SkeletonPoseOutputReady &&
                r.m_AvatarOutput->m_SkeletonPose != nullptr && r.m_AvatarBinding != nullptr)
                WriteExposedTransforms(*r.m_AvatarBinding, *r.m_AvatarOutput->m_SkeletonPose);
        }
        else
        {
            SendAnimatorTransformChanged(*gameObject.GetTransformPtr(), *r.m_PropertyBinding, r.m_AvatarBinding, true);
        }
        // The flag survives as long as the time step is zero. A write with a step of 0 leaves it
        // set, the first one with 0.016 clears it, and nothing here sets it again.
        r.m_AvatarMemory->m_FirstEval = r.m_AvatarMemory->m_FirstEval && deltaTime == 0.0f;
        // On false the loop moves on without touching r again, since the records it refers to may
        // have gone with the Animator.
        if (!WriteGenericValues(*r.m_PropertyBinding, *r.m_AvatarOutput->m_DynamicValues))
            continue;
        WriteReferenceValues(*r.m_PropertyBinding, *r.m_AvatarOutput->m_DynamicValues);
    }
}
