/*
 * Connects animation values with a Transform hierarchy, in both directions. Creation walks the
 * hierarchy into a list of path hashes, matches these with the binding set and the avatar
 * skeleton, and stores the resolved targets together with default values. The write functions
 * later copy evaluated values into those targets, and the send functions announce the transform
 * changes that were written silently. Values carry no target of their own: position, rotation and
 * scale are each numbered by counting the bindings of that kind, so creation and write-back must
 * count alike. Destroyed targets are therefore nulled in place, not removed.
 */
#include "Runtime/Animation/AnimatorTransformBinding.h"

#include <cmath>
#include <cstring>

#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/DefaultValues.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kintra;
using namespace kintra::animation;

namespace
{
    // An absolute difference per component, the same for positions, quaternions and scales:
    // 1.000005 against 1 counts as equal, 1.00002 does not.
    constexpr float kConstantTolerance = 1e-5f;

    const Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
    {
        return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    }

    // Answering 0 for a missing avatar or skeleton lets the creators go on with empty node arrays
    // instead of treating that case apart.
    uint32_t SkeletonCount(const AvatarConstant* avatar)
    {
        const Skeleton* skeleton = AvatarSkeleton(avatar);
        return skeleton != nullptr ? skeleton->m_Count : 0;
    }

    int32_t FindNode(const AvatarConstant* avatar, uint32_t hash)
    {
        const Skeleton* skeleton = AvatarSkeleton(avatar);
        return skeleton != nullptr ? SkeletonFindNode(skeleton, hash) : -1;
    }

    // The avatar's default pose entry of a node, null when the node is outside it.
    const xform* AvatarPoseNode(const AvatarConstant* avatar, int32_t node)
    {
        const SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
        // The index may be the -1 of an unknown path, and the pose has its own count, so both ends
        // are checked before indexing.
        if (pose == nullptr || node < 0 || uint32_t(node) >= pose->m_Count)
            return nullptr;
        return &pose->m_X[uint32_t(node)];
    }

    void Subscribe(Object* object, ObjectEventCallback callback, void* record)
    {
        // One transform can be the target of several records, for instance its position and its
        // rotation. The check keeps one subscription per callback and record owner, however often
        // the target turns up.
        if (object != nullptr && !object->HasEvent(callback, record))
            object->AddEvent(callback, record);
    }

    void Unsubscribe(Object* object, ObjectEventCallback callback, void* record)
    {
        if (object != nullptr)
            object->RemoveEvent(callback, record);
    }

    // Keeps a binding from holding pointers to destroyed transforms. Slots are nulled and never
    // compacted, because the position in m_Transforms is the skeleton node index. Other event
    // types are ignored.
    void OnAvatarBindingEvent(void* userData, Object* sender, int eventType)
    {
        if (eventType != kWillDestroyEvent)
            return;
        AvatarTransformBinding& binding = *static_cast<AvatarTransformBinding*>(userData);
        for (uint32_t n = 0; n < binding.m_NodeCount; ++n)
            if (binding.m_Transforms[n] == sender)
                binding.m_Transforms[n] = nullptr;
        for (uint32_t e = 0; e < binding.m_ExposedCount; ++e)
            if (binding.m_Exposed[e].transform == sender)
                binding.m_Exposed[e].transform = nullptr;
    }

    // Resets whole records, unlike the handling of transform records. Generic and reference values
    // are found by the record's own array position, so a reset record shifts nothing. The array
    // may be null while its count is not, after a failed allocation.
    void ClearRecordsOf(BoundProperty* records, uint32_t count, const Object* target)
    {
        for (uint32_t i = 0; records != nullptr && i < count; ++i)
            if (records[i].targetObject == target)
                records[i] = BoundProperty();
    }

    void OnPropertyBindingEvent(void* userData, Object* sender, int eventType)
    {
        if (eventType != kWillDestroyEvent)
            return;
        AnimatorPropertyBinding& binding = *static_cast<AnimatorPropertyBinding*>(userData);
        // A transform record keeps its kind: the write-back numbers the values of each kind by the
        // records of that kind, and the later records' values must not shift.
        for (uint32_t i = 0; binding.m_TransformBindings != nullptr && i < binding.m_TransformCount; ++i)
        {
            BoundProperty& record = binding.m_TransformBindings[i];
            if (record.targetObject == sender)
            {
                record.targetObject = nullptr;
                record.targetPtr = nullptr;
            }
        }
        ClearRecordsOf(binding.m_GenericBindings, binding.m_GenericCount, sender);
        ClearRecordsOf(binding.m_ReferenceBindings, binding.m_ReferenceCount, sender);
    }

    // Visits every record of the three arrays, so a target with several records is visited several
    // times, and records without a target pass null. A visitor has to cope with both. Null arrays
    // are skipped because a half-allocated binding comes through here when it is destroyed.
    void ForEachRecordTarget(AnimatorPropertyBinding& binding, void (*visit)(Object*, ObjectEventCallback, void*))
    {
        const struct
        {
            BoundProperty* records;
            uint32_t count;
        } arrays[] = { { binding.m_TransformBindings, binding.m_TransformCount },
            { binding.m_GenericBindings, binding.m_GenericCount },
            { binding.m_ReferenceBindings, binding.m_ReferenceCount } };
        for (const auto& array : arrays)
            for (uint32_t i = 0; array.records != nullptr && i < array.count; ++i)
                visit(array.records[i].targetObject, &OnPropertyBindingEvent, &binding);
    }

    Vector3f ToVector3(const float4& v)
    {
        return Vector3f(v.x, v.y, v.z);
    }

    // Blending or interpolating quaternions by component does not keep their length at 1, so the
    // value is normalized before it becomes a rotation.
    Quaternionf ToRotation(const float4& q)
    {
        const float4 n = kintra::normalize(q);
        return Quaternionf(n.x, n.y, n.z, n.w);
    }

    float4 ToFloat4(const Vector3f& v)
    {
        return float4(v.x, v.y, v.z, 0.0f);
    }

    float4 ToFloat4(const Quaternionf& q)
    {
        return float4(q.x, q.y, q.z, q.w);
    }

    Transform* RecordTransform(const BoundProperty& record)
    {
        return static_cast<Transform*>(record.targetObject);
    }

    // A transform value into its transform's local fields.
    void WriteTransformValue(Transform& transform, int kind, const ValueArray& values, uint32_t index)
    {
        // Each kind is checked against the count of its own value array; an index beyond it leaves
        // the transform as it was. The local setters used here are the silent ones, so the caller
        // has to announce the change afterwards.
        switch (kind)
        {
            case kBoundTransformPosition:
                if (index < values.m_PositionCount)
                    transform.SetLocalPositionSilently(ToVector3(values.m_PositionValues[index]));
                break;
            case kBoundTransformRotation:
                if (index < values.m_QuaternionCount)
                    transform.SetLocalRotationSilently(ToRotation(values.m_QuaternionValues[index]));
                break;
            case kBoundTransformScale:
                if (index < values.m_ScaleCount)
                {
                    transform.SetLocalScaleSilently(ToVector3(values.m_ScaleValues[index]));
                    // Scale is the one kind that needs this step: the transform's type depends on
                    // its scale, and the silent setter is followed by an explicit update.
                    transform.RecalculateTransformType();
                }
                break;
            default: break;
        }
    }

    // The counter of the kind (1..3), or null for other kinds.
    uint32_t* KindCounter(uint32_t counters[3], uint32_t kind)
    {
        // Kinds 1 to 3 map to counters 0 to 2, so a rotation, kind 2, uses counters[1]. Callers
        // skip a binding that gets null, and must do so in every loop that numbers values, or the
        // indices drift apart.
        return kind >= kTransformPositionCurve && kind <= kTransformScaleCurve ? &counters[kind - 1] : nullptr;
    }

    // Every kind other than position and rotation ends up at scale, so callers first filter the
    // kind through KindCounter.
    int32_t& NodeIndexOfKind(SkeletonNodeValueIndices& indices, uint32_t kind)
    {
        return kind == kTransformPositionCurve ? indices.m_PositionIndex
            : kind == kTransformRotationCurve  ? indices.m_RotationIndex
                                               : indices.m_ScaleIndex;
    }

    // Holds to the same precondition as NodeIndexOfKind: the kind has already been accepted by
    // KindCounter.
    int32_t& RootIndexOfKind(AnimatorPropertyBinding& binding, uint32_t kind)
    {
        return kind == kTransformPositionCurve ? binding.m_RootPositionIndex
            : kind == kTransformRotationCurve  ? binding.m_RootRotationIndex
                                               : binding.m_RootScaleIndex;
    }

    const ValueArrayConstant* SetValueConstant(const ControllerBindingSet& set)
    {
        return set.m_AnimationSet != nullptr ? set.m_AnimationSet->m_DynamicFullValuesConstant : nullptr;
    }

    // The parts of a property binding both variants share. Entries: the collected walk; bindingEntry
    // (hierarchy) the entry of each transform binding, or null; generic and reference bindings go to
    // the entry that entryFor answers.
    struct PropertyBindingBuilder
    {
        // The steps depend on each other: Allocate comes first, CreateControllerBinding must
        // precede FillNodeIndices and FinishDefaultValues, which write into what it made, and
        // BindProperties must precede FinishDefaultValues, which reads the bound targets. Finish
        // or Fail ends the sequence. The references are borrowed, so the builder must not outlive
        // the call that made it.
        const ControllerBindingSet& set;
        const AvatarConstant* avatar;
        const ControllerConstant* controller;
        memory::Allocator& allocator;
        AnimatorPropertyBinding* binding = nullptr;

        bool Allocate(uint32_t transformCount)
        {
            binding = AllocateRecord<AnimatorPropertyBinding>(allocator, 16);
            if (binding == nullptr)
                return false;
            // An index of -1 means that no binding animates the root's value of that kind. 0 would
            // not do, since it is the first valid value index.
            binding->m_RootPositionIndex = binding->m_RootRotationIndex = binding->m_RootScaleIndex = -1;
            binding->m_TransformCount = transformCount;
            binding->m_TransformBindings = AllocateArray<BoundProperty>(allocator, transformCount, 16);
            binding->m_GenericCount = set.m_GenericBindingCount;
            binding->m_GenericBindings = AllocateArray<BoundProperty>(allocator, set.m_GenericBindingCount, 16);
            binding->m_ReferenceCount = set.m_ReferenceBindingCount;
            binding->m_ReferenceBindings = AllocateArray<BoundProperty>(allocator, set.m_ReferenceBindingCount, 16);
            // A null array is a failure only where elements were asked for. The counts are already
            // stored at this point, so the code that tears down a failed binding checks the arrays
            // for null before walking them.
            return (transformCount == 0 || binding->m_TransformBindings != nullptr) &&
                (set.m_GenericBindingCount == 0 || binding->m_GenericBindings != nullptr) &&
                (set.m_ReferenceBindingCount == 0 || binding->m_ReferenceBindings != nullptr);
        }

        void BindProperties(const dynamic_array<TransformPathEntry>& entries, int32_t (*entryFor)(
            const dynamic_array<TransformPathEntry>&, const AvatarConstant*, uint32_t path))
        {
            GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
            // Without the cache the generic and reference records stay as allocated, and creation
            // still goes on.
            if (cache == nullptr)
                return;
            for (uint32_t i = 0; i < set.m_GenericBindingCount; ++i)
            {
                const int32_t entry = entryFor(entries, avatar, set.m_GenericBindings[i].path);
                // A path without an entry leaves its record as allocated but keeps its place, so
                // record i still belongs to value i.
                if (entry >= 0)
                    cache->BindGenericBinding(set.m_GenericBindings[i], *entries[size_t(entry)].transform,
                        binding->m_GenericBindings[i]);
            }
            for (uint32_t i = 0; i < set.m_ReferenceBindingCount; ++i)
            {
                const int32_t entry = entryFor(entries, avatar, set.m_ReferenceBindings[i].path);
                if (entry >= 0)
                    cache->BindCustomBinding(set.m_ReferenceBindings[i], *entries[size_t(entry)].transform,
                        binding->m_ReferenceBindings[i]);
            }
        }

        bool CreateControllerBinding(uint32_t keptCount)
        {
            const ValueArrayConstant* values = SetValueConstant(set);
            const uint32_t valueCount = values != nullptr ? values->m_Count : 0;
            const uint32_t dropped = set.m_TransformBindingCount - keptCount;
            // Each dropped transform binding takes one value off the count: 20 values and 10
            // transform bindings with 7 kept give 20 - 3 = 17. The comparison prevents the
            // unsigned subtraction from wrapping when there are fewer values than dropped
            // bindings.
            const uint32_t evaluated = valueCount >= dropped ? valueCount - dropped : 0;
            binding->m_ControllerAvatarBinding =
                CreateControllerAvatarBinding(controller, set.m_AnimationSet, values, evaluated, avatar, allocator);
            return binding->m_ControllerAvatarBinding != nullptr;
        }

        // Per-node value indices: node of the kept transform binding b, or -1.
        template<class NodeOf>
        void FillNodeIndices(uint32_t keptCount, NodeOf nodeOf)
        {
            ControllerAvatarBinding& controllerBinding = *binding->m_ControllerAvatarBinding;
            uint32_t counters[3] = {};
            for (uint32_t b = 0; b < keptCount; ++b)
            {
                const uint32_t kind = set.m_TransformBindings[b].attribute;
                uint32_t* counter = KindCounter(counters, kind);
                if (counter == nullptr)
                    continue;
                const int32_t node = nodeOf(b);
                // The node may be -1 for a path outside the skeleton. Should two bindings of one
                // kind name the same node, the later index replaces the earlier.
                if (node >= 0 && uint32_t(node) < controllerBinding.m_SkeletonNodeCount)
                    NodeIndexOfKind(controllerBinding.m_SkeletonNodeIndexArray[node], kind) = int32_t(*counter);
                // Advances even when the binding has no node, because its value still takes a
                // slot. With positions for a missing bone and then for node 4, node 4 gets
                // position index 1, not 0.
                ++*counter;
            }
        }

        // Generic and reference defaults, then the parameters' defaults.
        void FinishDefaultValues()
        {
            const ControllerAvatarBinding& controllerBinding = *binding->m_ControllerAvatarBinding;
            ValueArray& values = *controllerBinding.m_DynamicValuesDefault;
            // Value i belongs to record i, so the two counts are walked together and the shorter
            // one ends the loop. The default is whatever the bound property holds at this moment.
            for (uint32_t i = 0; i < binding->m_GenericCount && i < values.m_FloatCount; ++i)
                if (binding->m_GenericBindings[i].customType != kUnbound)
                    values.m_FloatValues[i] = GetBoundFloat(binding->m_GenericBindings[i]);
            for (uint32_t i = 0; i < binding->m_ReferenceCount && i < values.m_IntCount; ++i)
                if (binding->m_ReferenceBindings[i].customType != kUnbound)
                    values.m_IntValues[i] = GetBoundReference(binding->m_ReferenceBindings[i]);
            const ValueArrayConstant* parameters = controller != nullptr ? controller->m_Values.Get() : nullptr;
            const AnimationSet* animationSet = set.m_AnimationSet;
            // The index array is used to place the parameters among the dynamic values, so they
            // are copied only if it has at least one entry per parameter. With 3 entries for 4
            // parameters nothing is copied.
            if (parameters != nullptr && animationSet != nullptr && animationSet->m_AdditionalCount >= parameters->m_Count)
                CopyDefaultValues(parameters, controller->m_DefaultValues.Get(), controllerBinding.m_DynamicValuesConstant,
                    &values, animationSet->m_AdditionalIndexArray);
        }

        AnimatorPropertyBinding* Finish(bool optimiseConstants, uint32_t keptCount)
        {
            // Subscribing waits until all steps that can fail are done and all targets are known.
            // From here on the binding's address is registered with its targets, so it must stay
            // put until DestroyAnimatorPropertyBinding unsubscribes it.
            ForEachRecordTarget(*binding, &Subscribe);
            // True only when every constant transform binding was left out. If one of them
            // differed from the current pose, the kept count exceeds the animated count and the
            // flag is false.
            binding->m_ConstantTransformsSkipped = optimiseConstants && keptCount == set.m_AnimatedTransformCount;
            return binding;
        }

        AnimatorPropertyBinding* Fail()
        {
            // Also reached when the record itself could not be allocated; the destroy function
            // returns at once on null.
            DestroyAnimatorPropertyBinding(binding, allocator);
            return nullptr;
        }
    };

    // Siblings may share a name and so a path hash. The first entry in walk order wins, which
    // makes the result depend on the order of the children.
    int32_t FirstEntryWithPath(const dynamic_array<TransformPathEntry>& entries, const AvatarConstant*, uint32_t path)
    {
        for (size_t e = 0; e < entries.size(); ++e)
            if (entries[e].pathHash == path)
                return int32_t(e);
        return -1;
    }

    int32_t FirstEntryOfPathNode(const dynamic_array<TransformPathEntry>& entries, const AvatarConstant* avatar,
        uint32_t path)
    {
        const int32_t node = FindNode(avatar, path);
        for (size_t e = 0; e < entries.size(); ++e)
            if (entries[e].nodeIndex == node)
                return int32_t(e);
        return -1;
    }
}

// Appends the transform and everything below it, parents before children. pathState is the
// unfinished CRC of the path so far: each child extends its parent's state instead of hashing the
// whole path again, and a finished copy goes into the entry. The starting transform gets the hash
// of the state passed in, so its own name is not part of any path. With Hips under the root and
// Spine under Hips, the entries are the root, Hips, Spine.
void CollectTransformPaths(Transform& transform, uint32_t pathState, dynamic_array<TransformPathEntry>& list,
    const AvatarConstant* avatar, TransformPathMode mode)
{
    const uint32_t hash = CRC32Finish(pathState);
    int32_t node = -1;
    if (mode == kPathBySkeleton)
        node = FindNode(avatar, hash);
    else if (avatar != nullptr && avatar->m_SkeletonNameIDArray.Get() != nullptr)
    {
        // The condition on node ends the search at the first match, so a hash listed twice gives
        // the lower index.
        for (uint32_t i = 0; i < avatar->m_SkeletonNameIDCount && node < 0; ++i)
            if (avatar->m_SkeletonNameIDArray[i] == hash)
                node = int32_t(i);
    }
    // Transforms without a node are listed too, with -1: generic and reference bindings may aim at
    // objects that are no bones.
    list.push_back(TransformPathEntry{ hash, &transform, node });
    const int children = transform.GetChildrenCount();
    for (int i = 0; i < children; ++i)
    {
        // The child receives a new state by value, so siblings all start from the same parent
        // state.
        if (Transform* child = transform.GetChild(i))
            CollectTransformPaths(*child, CRC32AppendPathName(pathState, child->GetName()), list, avatar, mode);
    }
}

// ---- Avatar transform binding

AvatarTransformBinding* CreateAvatarTransformBinding(Transform& root, const AvatarConstant* avatar,
    memory::Allocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(root, kCRC32Start, entries, avatar, kPathBySkeleton);

    AvatarTransformBinding* binding = AllocateRecord<AvatarTransformBinding>(allocator, 16);
    if (binding == nullptr)
        return nullptr;
    const uint32_t count = SkeletonCount(avatar);
    binding->m_NodeCount = count;
    binding->m_Transforms = AllocateArray<Transform*>(allocator, count, 16);
    // With no nodes the array may be null, and the binding is still valid, just empty.
    if (count != 0 && binding->m_Transforms == nullptr)
    {
        allocator.Deallocate(binding);
        return nullptr;
    }

    // The nodes a humanoid needs: the first human bone with its ancestors, then every human bone.
    dynamic_array<uint8_t> marked(count, kMemTempAlloc);
    // The marks are cleared explicitly before use, since the loops below only ever set them to 1.
    if (!marked.empty())
        std::memset(marked.data(), 0, marked.size());
    const uint32_t humanCount = avatar != nullptr ? avatar->m_HumanSkeletonIndexCount : 0;
    const int32_t* human = avatar != nullptr ? avatar->m_HumanSkeletonIndexArray.Get() : nullptr;
    if (humanCount != 0 && human != nullptr)
    {
        const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
        // At most one step per node, whatever the parent links say.
        uint32_t steps = 0;
        // Climbs from the first human bone to the skeleton's root, which the avatar's human bone
        // list need not name. If human[0] is node 3 with parents 2, 1 and 0, the nodes 3, 2, 1 and
        // 0 are marked.
        for (int32_t n = human[0]; n >= 0 && uint32_t(n) < count && steps < count;
             n = skeleton.m_Node[uint32_t(n)].m_ParentId, ++steps)
            marked[size_t(n)] = 1;
        // The human bone list may contain entries outside the skeleton, such as a negative index
        // for an absent bone, and these are passed over.
        for (uint32_t i = 0; i < humanCount; ++i)
            if (human[i] >= 0 && uint32_t(human[i]) < count)
                marked[size_t(human[i])] = 1;
    }

    for (const TransformPathEntry& entry : entries)
    {
        // The order matters: the index is tested for -1 before it is used in the two arrays. The
        // last test keeps the first transform found for a node when several share its path.
        if (entry.nodeIndex < 0 || !marked[size_t(entry.nodeIndex)] || binding->m_Transforms[entry.nodeIndex] != nullptr)
            continue;
        binding->m_Transforms[entry.nodeIndex] = entry.transform;
        // Set only once a transform is really bound, so a binding without any announces nothing.
        // Scale is left out, as WriteSkeletonLocalPose does not write it.
        binding->m_TransformChangedMask = kTransformChangePosition | kTransformChangeRotation;
    }
    for (uint32_t n = 0; n < count; ++n)
        Subscribe(binding->m_Transforms[n], &OnAvatarBindingEvent, binding);
    return binding;
}

AvatarTransformBinding* CreateExposedAvatarTransformBinding(Transform& root, const AvatarConstant* avatar,
    memory::Allocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(root, kCRC32Start, entries, avatar, kPathByNameTable);

    dynamic_array<ExposedTransform> exposed(kMemTempAlloc);
    for (const TransformPathEntry& entry : entries)
    {
        // Only direct children of the root are exposed. The walk still visits deeper transforms,
        // and they are discarded here.
        if (entry.transform->GetParent() != &root)
            continue;
        ExposedTransform candidate{ entry.transform, entry.nodeIndex, entry.nodeIndex };
        Nerra::GameObject* gameObject = entry.transform->GetGameObjectPtr();
        const uint32_t rootBone = gameObject != nullptr ? SkinnedMeshRenderer::RootBoneNameHashOf(*gameObject) : 0;
        if (rootBone != 0)
        {
            // A skinned mesh follows its root bone instead of the node of its own name. An unknown
            // root bone keeps the name match, if there was one. So an object without a node of its
            // own is still exposed when its root bone is in the skeleton.
            const int32_t node = FindNode(avatar, rootBone);
            if (node != -1)
                candidate.skeletonIndex = node;
        }
        if (candidate.skeletonIndex != -1)
            exposed.push_back(candidate);
    }

    AvatarTransformBinding* binding = AllocateRecord<AvatarTransformBinding>(allocator, 16);
    if (binding == nullptr)
        return nullptr;
    binding->m_ExposedCount = uint32_t(exposed.size());
    binding->m_Exposed = AllocateArray<ExposedTransform>(allocator, binding->m_ExposedCount, 16);
    if (binding->m_ExposedCount != 0 && binding->m_Exposed == nullptr)
    {
        allocator.Deallocate(binding);
        return nullptr;
    }
    for (uint32_t e = 0; e < binding->m_ExposedCount; ++e)
    {
        // m_TransformChangedMask is not raised in this variant, unlike in
        // CreateAvatarTransformBinding.
        binding->m_Exposed[e] = exposed[e];
        Subscribe(exposed[e].transform, &OnAvatarBindingEvent, binding);
    }
    return binding;
}

void DestroyAvatarTransformBinding(AvatarTransformBinding* binding, memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    // The targets would otherwise keep a pointer to the freed binding and pass it to the callback
    // when they are destroyed. Slots nulled by earlier destroy events are skipped in Unsubscribe.
    for (uint32_t n = 0; n < binding->m_NodeCount; ++n)
        Unsubscribe(binding->m_Transforms[n], &OnAvatarBindingEvent, binding);
    for (uint32_t e = 0; e < binding->m_ExposedCount; ++e)
        Unsubscribe(binding->m_Exposed[e].transform, &OnAvatarBindingEvent, binding);
    allocator.Deallocate(binding->m_Transforms);
    allocator.Deallocate(binding->m_Exposed);
    allocator.Deallocate(binding);
}

// ---- Controller-avatar binding

ControllerAvatarBinding* CreateControllerAvatarBinding(const ControllerConstant* controller, const AnimationSet* set,
    const ValueArrayConstant* values, uint32_t evaluatedCount, const AvatarConstant* avatar,
    memory::Allocator& allocator)
{
    ControllerAvatarBinding* binding = AllocateRecord<ControllerAvatarBinding>(allocator, 16);
    if (binding == nullptr)
        return nullptr;
    binding->m_AvatarConstant = avatar;
    binding->m_ControllerConstant = controller;
    binding->m_AnimationSet = set;
    const uint32_t available = values != nullptr ? values->m_Count : 0;
    binding->m_DynamicValuesConstant =
        CloneValueArrayConstant(values, evaluatedCount < available ? evaluatedCount : available, allocator);
    binding->m_DynamicValuesDefault =
        binding->m_DynamicValuesConstant != nullptr ? CreateValueArray(binding->m_DynamicValuesConstant, allocator) : nullptr;

    const Skeleton* skeleton = AvatarSkeleton(avatar);
    binding->m_SkeletonNodeCount = skeleton != nullptr ? skeleton->m_Count : 0;
    binding->m_SkeletonNodeIndexArray =
        AllocateArray<SkeletonNodeValueIndices>(allocator, binding->m_SkeletonNodeCount, 4);

    binding->m_LayerCount = controller != nullptr ? controller->m_LayerCount : 0;
    binding->m_RootMotionLayerMask = AllocateArray<uint8_t>(allocator, binding->m_LayerCount, 4);
    if (binding->m_DynamicValuesDefault == nullptr ||
        (binding->m_SkeletonNodeCount != 0 && binding->m_SkeletonNodeIndexArray == nullptr) ||
        (binding->m_LayerCount != 0 && binding->m_RootMotionLayerMask == nullptr))
    {
        // One check covers all allocations, so the binding may be complete in some parts and null
        // in others when it is destroyed here. New members need to be null until they are
        // allocated for this to keep working.
        DestroyControllerAvatarBinding(binding, allocator);
        return nullptr;
    }

    // The mask entries name bones by path hash, so the bone index is first turned into its ID.
    // Without a valid root motion bone, the entry with hash 0 is looked for instead.
    const int32_t rootMotionBone = avatar != nullptr ? avatar->m_RootMotionBoneIndex : -1;
    const uint32_t rootMotionID = rootMotionBone >= 0 && uint32_t(rootMotionBone) < binding->m_SkeletonNodeCount
        ? skeleton->m_ID[uint32_t(rootMotionBone)] : 0;
    for (uint32_t l = 0; l < binding->m_LayerCount; ++l)
    {
        const LayerConstant* layer = controller->m_LayerArray[l].Get();
        const SkeletonMask* mask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
        uint8_t flag = 0;
        for (uint32_t e = 0; mask != nullptr && e < mask->m_Count; ++e)
        {
            if (mask->m_Data[e].m_PathHash == rootMotionID)
            {
                // The first entry with the hash decides: weight 0.5 gives 1 and weight 0 gives 0.
                // A layer with no mask, or with a mask that does not list the hash, gets 0 as
                // well.
                flag = mask->m_Data[e].m_Weight > 0.0f ? 1 : 0;
                break;
            }
        }
        binding->m_RootMotionLayerMask[l] = flag;
    }
    return binding;
}

void DestroyControllerAvatarBinding(ControllerAvatarBinding* binding, memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    DestroyValueArray(binding->m_DynamicValuesDefault, allocator);
    DestroyValueArrayConstant(binding->m_DynamicValuesConstant, allocator);
    allocator.Deallocate(binding->m_SkeletonNodeIndexArray);
    allocator.Deallocate(binding->m_RootMotionLayerMask);
    allocator.Deallocate(binding);
}

// ---- Property binding

uint32_t CountEvaluatedTransformBindings(const ControllerBindingSet& set, const int32_t* entryIndices,
    const dynamic_array<TransformPathEntry>* entries, const AvatarConstant* avatar)
{
    // The result is the length of a prefix. It starts at the animated bindings, which are always
    // evaluated, and grows to include the last constant binding whose value differs from the
    // current one. With 5 animated and 4 constant bindings of which only the one at index 6
    // differs, it is 7: index 5 is kept because it comes before, 7 and 8 are dropped.
    uint32_t result = set.m_AnimatedTransformCount;
    uint32_t constant = 0;
    for (uint32_t b = set.m_AnimatedTransformCount; b < set.m_TransformBindingCount; ++b)
    {
        const uint32_t kind = set.m_TransformBindings[b].attribute;
        const uint32_t width = kind == kTransformRotationCurve ? 4 : 3;
        // The offset moves on before any continue can skip the binding, since the constants of
        // unbound paths take up room too. A position, a rotation and a scale start at 0, 4 - 1 = 3
        // and 3 + 4 = 7.
        const uint32_t first = constant;
        constant += width;
        if (constant > set.m_ConstantValueCount)
            break;
        float4 current;
        // With a list of entries the comparison uses the live transforms; without one it uses the
        // avatar's default pose. A binding without a target has nothing to differ from and does
        // not extend the prefix.
        if (entries != nullptr)
        {
            const int32_t entry = entryIndices != nullptr ? entryIndices[b] : -1;
            if (entry < 0)
                continue;
            const Transform& transform = *(*entries)[size_t(entry)].transform;
            current = kind == kTransformPositionCurve ? ToFloat4(transform.GetLocalPosition())
                : kind == kTransformRotationCurve     ? ToFloat4(transform.GetLocalRotation())
                                                      : ToFloat4(transform.GetLocalScale());
        }
        else
        {
            const xform* pose = AvatarPoseNode(avatar, FindNode(avatar, set.m_TransformBindings[b].path));
            if (pose == nullptr)
                continue;
            current = kind == kTransformPositionCurve ? pose->t : kind == kTransformRotationCurve ? pose->q : pose->s;
        }
        const float components[4] = { current.x, current.y, current.z, current.w };
        for (uint32_t c = 0; c < width; ++c)
        {
            // Written as a negated less-than so that a NaN counts as different and the binding is
            // kept. A quaternion and its negation also count as different, although they are the
            // same rotation; that costs an evaluation but changes no result.
            if (!(std::fabs(set.m_ConstantValues[first + c] - components[c]) < kConstantTolerance))
            {
                // No early exit from the outer loop: a later binding may differ too and must move
                // the end further.
                result = b + 1;
                break;
            }
        }
    }
    return result;
}

AnimatorPropertyBinding* CreateAnimatorPropertyBinding(const ControllerBindingSet& set, Transform& root,
    const AvatarConstant* avatar, const ControllerConstant* controller, bool optimiseConstants,
    memory::Allocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(root, kCRC32Start, entries, avatar, kPathBySkeleton);
    dynamic_array<int32_t> bindingEntry(set.m_TransformBindingCount, kMemTempAlloc);
    // Resolved once and used four times below: for counting, for the records, for the node indices
    // and, through the records, for the defaults. The value is -1 if no transform under the root
    // has the path.
    for (uint32_t b = 0; b < set.m_TransformBindingCount; ++b)
        bindingEntry[b] = FirstEntryWithPath(entries, avatar, set.m_TransformBindings[b].path);

    const uint32_t kept = optimiseConstants
        ? CountEvaluatedTransformBindings(set, bindingEntry.data(), &entries, avatar) : set.m_TransformBindingCount;

    PropertyBindingBuilder builder{ set, avatar, controller, allocator };
    if (!builder.Allocate(kept))
        return builder.Fail();
    // A reference into the builder's record, valid only after Allocate has succeeded.
    AnimatorPropertyBinding& binding = *builder.binding;

    uint32_t counters[3] = {};
    for (uint32_t b = 0; b < kept; ++b)
    {
        const uint32_t kind = set.m_TransformBindings[b].attribute;
        BoundProperty& record = binding.m_TransformBindings[b];
        // The curve kind is stored as the record's kind, and WriteTransformValue later switches on
        // the kBoundTransform constants. The two sets of constants must therefore have equal
        // values for position, rotation and scale. It is set even if no transform is found, so
        // that write-back counts this record.
        record.customType = int(kind);
        uint32_t* counter = KindCounter(counters, kind);
        if (counter == nullptr)
            continue;
        // Taken before the test for a missing transform, so that an unbound record uses up its
        // index. For a position, a rotation and another position the indices are 0, 0 and 1.
        const uint32_t index = (*counter)++;
        if (bindingEntry[b] < 0)
            continue;
        Transform* transform = entries[size_t(bindingEntry[b])].transform;
        record.targetObject = transform;
        record.targetPtr = transform;
        binding.m_TransformChangedMask |= kind == kTransformScaleCurve ? 11 : 3;
        if (transform == &root)
            RootIndexOfKind(binding, kind) = int32_t(index);
    }

    builder.BindProperties(entries, &FirstEntryWithPath);
    if (!builder.CreateControllerBinding(kept))
        return builder.Fail();
    // Nodes come from the entries here, so a bone counts only if its transform exists under the
    // root, even when the skeleton knows its path.
    builder.FillNodeIndices(kept, [&](uint32_t b) {
        return bindingEntry[b] >= 0 ? entries[size_t(bindingEntry[b])].nodeIndex : -1;
    });

    // The transforms' current values are the defaults of their values.
    ValueArray& defaults = *binding.m_ControllerAvatarBinding->m_DynamicValuesDefault;
    // A second count over the same bindings in the same order, which gives the same indices as the
    // loop that filled the records.
    uint32_t slots[3] = {};
    for (uint32_t b = 0; b < kept; ++b)
    {
        const BoundProperty& record = binding.m_TransformBindings[b];
        uint32_t* counter = KindCounter(slots, set.m_TransformBindings[b].attribute);
        if (counter == nullptr)
            continue;
        const uint32_t index = (*counter)++;
        const Transform* transform = RecordTransform(record);
        if (transform == nullptr)
            continue;
        if (record.customType == kBoundTransformPosition && index < defaults.m_PositionCount)
            defaults.m_PositionValues[index] = ToFloat4(transform->GetLocalPosition());
        else if (record.customType == kBoundTransformRotation && index < defaults.m_QuaternionCount)
            defaults.m_QuaternionValues[index] = ToFloat4(transform->GetLocalRotation());
        else if (record.customType == kBoundTransformScale && index < defaults.m_ScaleCount)
            defaults.m_ScaleValues[index] = ToFloat4(transform->GetLocalScale());
    }
    // Follows the transform defaults and fills in the floats, the references and the controller's
    // parameters.
    builder.FinishDefaultValues();
    return builder.Finish(optimiseConstants, kept);
}

AnimatorPropertyBinding* CreateExposedAnimatorPropertyBinding(const ControllerBindingSet& set, Transform& root,
    const AvatarConstant* avatar, const ControllerConstant* controller, bool optimiseConstants,
    memory::Allocator& allocator)
{
    dynamic_array<TransformPathEntry> entries(kMemTempAlloc);
    CollectTransformPaths(root, kCRC32Start, entries, avatar, kPathByNameTable);
    // No entries are passed, so constants are compared with the avatar's default pose. That
    // matches the defaults set below, which come from the same pose.
    const uint32_t kept = optimiseConstants ? CountEvaluatedTransformBindings(set, nullptr, nullptr, avatar)
                                            : set.m_TransformBindingCount;

    PropertyBindingBuilder builder{ set, avatar, controller, allocator };
    // No transform records: the bones need not exist as objects here, and WriteTransformValues
    // does nothing for such a binding. Their values are still evaluated, which is why the kept
    // count goes to the controller binding.
    if (!builder.Allocate(0))
        return builder.Fail();
    builder.BindProperties(entries, &FirstEntryOfPathNode);
    if (!builder.CreateControllerBinding(kept))
        return builder.Fail();
    builder.FillNodeIndices(kept, [&](uint32_t b) { return FindNode(avatar, set.m_TransformBindings[b].path); });

    const ControllerAvatarBinding& controllerBinding = *builder.binding->m_ControllerAvatarBinding;
    // Has to follow FillNodeIndices, as the node indices tell the copy which value slots belong to
    // each bone.
    if (avatar != nullptr)
        CopySkeletonPoseToValues(AvatarSkeleton(avatar), avatar->m_AvatarSkeletonPose.Get(),
            controllerBinding.m_SkeletonNodeIndexArray, controllerBinding.m_DynamicValuesDefault);
    builder.FinishDefaultValues();
    return builder.Finish(optimiseConstants, kept);
}

void DestroyAnimatorPropertyBinding(AnimatorPropertyBinding* binding, memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    // Comes first, so that a WriteGenericValues call still running on this binding learns from its
    // scope that the binding is gone and stops before it touches the freed memory.
    EndBindingWrites(binding->m_Writes);
    // Reads the record arrays, so it must run before they are deallocated.
    ForEachRecordTarget(*binding, &Unsubscribe);
    DestroyControllerAvatarBinding(binding->m_ControllerAvatarBinding, allocator);
    allocator.Deallocate(binding->m_TransformBindings);
    allocator.Deallocate(binding->m_GenericBindings);
    allocator.Deallocate(binding->m_ReferenceBindings);
    allocator.Deallocate(binding);
}

// ---- Write-back

void WriteTransformValues(const AnimatorPropertyBinding& binding, const ValueArray& values, const Transform* skip)
{
    // Counts all records from the start on each call, in the way the binding was created. Missing
    // and skipped transforms still use up their index: if the skipped root has position 0, the
    // next position record reads value 1.
    uint32_t counters[3] = {};
    for (uint32_t i = 0; i < binding.m_TransformCount; ++i)
    {
        const BoundProperty& record = binding.m_TransformBindings[i];
        uint32_t* counter = KindCounter(counters, uint32_t(record.customType));
        if (counter == nullptr)
            continue;
        const uint32_t index = (*counter)++;
        Transform* transform = RecordTransform(record);
        if (transform == nullptr || transform == skip)
            continue;
        // The write is silent. SendAnimatorTransformChanged announces all of them together
        // afterwards.
        WriteTransformValue(*transform, record.customType, values, index);
    }
}

void WriteRootTransformValues(const AnimatorPropertyBinding& binding, const ValueArray& values, Transform& transform)
{
    // Collects only the kinds that are animated, so the closing notification names just those. The
    // target is a parameter and need not be the transform the binding was made with.
    uint32_t mask = 0;
    if (binding.m_RootPositionIndex != -1)
    {
        WriteTransformValue(transform, kBoundTransformPosition, values, uint32_t(binding.m_RootPositionIndex));
        mask |= kTransformChangePosition;
    }
    if (binding.m_RootRotationIndex != -1)
    {
        WriteTransformValue(transform, kBoundTransformRotation, values, uint32_t(binding.m_RootRotationIndex));
        mask |= kTransformChangeRotation;
    }
    if (binding.m_RootScaleIndex != -1)
    {
        WriteTransformValue(transform, kBoundTransformScale, values, uint32_t(binding.m_RootScaleIndex));
        mask |= kTransformChangeScale;
    }
    transform.SendTransformChanged(mask);
}

bool AnimatesRootTransform(const AnimatorPropertyBinding& binding)
{
    return binding.m_RootPositionIndex != -1 || binding.m_RootRotationIndex != -1 || binding.m_RootScaleIndex != -1;
}

void WriteSkeletonLocalPose(const AvatarTransformBinding& binding, const SkeletonPose& localPose)
{
    // The binding and the pose may come from skeletons of different size, so only the nodes both
    // have are written.
    const uint32_t count = binding.m_NodeCount < localPose.m_Count ? binding.m_NodeCount : localPose.m_Count;
    // Starts at 1: node 0, the skeleton's root, is left to other code.
    for (uint32_t n = 1; n < count; ++n)
    {
        Transform* transform = binding.m_Transforms[n];
        if (transform == nullptr)
            continue;
        const xform& x = localPose.m_X[n];
        // Position and rotation only; the bone keeps its local scale, in line with the change mask
        // set at creation.
        transform->SetLocalPositionSilently(ToVector3(x.t));
        transform->SetLocalRotationSilently(ToRotation(x.q));
    }
}

void WriteExposedTransforms(const AvatarTransformBinding& binding, const SkeletonPose& globalPose)
{
    for (uint32_t e = 0; e < binding.m_ExposedCount; ++e)
    {
        const ExposedTransform& exposed = binding.m_Exposed[e];
        // The pose may have fewer nodes than the skeleton the index was found in, and the
        // transform is null once it has been destroyed.
        if (exposed.transform == nullptr || exposed.skeletonIndex < 0 || uint32_t(exposed.skeletonIndex) >= globalPose.m_Count)
            continue;
        const xform& x = globalPose.m_X[uint32_t(exposed.skeletonIndex)];
        // The pose is global, so the setter for position and rotation as a whole is used, not the
        // local ones. The result does not depend on where the parent stands.
        exposed.transform->SetPositionAndRotation(ToVector3(x.t), ToRotation(x.q));
    }
}

bool WriteGenericValues(AnimatorPropertyBinding& binding, const ValueArray& values)
{
    // Field writes are announced once per run of records on one target. A write of an active or enabled
    // flag runs scripts (OnEnable, OnDisable) that may destroy anything: the loop stops when the binding
    // itself went.
    BindingWriteScope write(binding.m_Writes);
    BoundFieldRun run;
    for (uint32_t i = 0; i < binding.m_GenericCount && i < values.m_FloatCount; ++i)
    {
        const BoundProperty& record = binding.m_GenericBindings[i];
        if (record.customType == kUnbound)
            continue;
        // Notifications are sent when the target changes. For the fields A.x, A.y and B.x, A is
        // notified on reaching B.x and B after the loop. A record that is no field does not end
        // the run.
        if (IsBoundField(record) && record.targetObject != run.target)
        {
            if (Object* ended = run.End())
            {
                NotifyBoundTarget(*ended);
                // The notified object may react by destroying the binding, so the scope is asked
                // before record is used again.
                if (!write.Alive())
                    return false;
            }
            run.target = record.targetObject;
            // The ID is kept beside the pointer, as the target may be destroyed before its run
            // ends.
            run.targetID = run.target->GetInstanceID();
        }
        SetBoundFloat(record, values.m_FloatValues[i]);
        // Must come before the loop condition, which reads the binding again.
        if (!write.Alive())
            return false;
    }
    if (Object* ended = run.End())
        NotifyBoundTarget(*ended);
    // The last notification can end the binding too. On false the caller must not use the binding
    // any more.
    return write.Alive();
}

void WriteReferenceValues(const AnimatorPropertyBinding& binding, const ValueArray& values)
{
    for (uint32_t i = 0; i < binding.m_ReferenceCount && i < values.m_IntCount; ++i)
    {
        const BoundProperty& record = binding.m_ReferenceBindings[i];
        if (record.customType != kUnbound)
            SetBoundReference(record, values.m_IntValues[i]);
    }
}

namespace
{
    void SendChanged(Transform& root, bool toChildren, uint32_t mask)
    {
        // With toChildren the root itself gets no notification, only its direct children do.
        if (!toChildren)
        {
            root.SendTransformChanged(mask);
            return;
        }
        const int children = root.GetChildrenCount();
        for (int i = 0; i < children; ++i)
            if (Transform* child = root.GetChild(i))
                child->SendTransformChanged(mask);
    }
}

void SendAnimatorTransformChanged(Transform& root, const AnimatorPropertyBinding& binding,
    const AvatarTransformBinding* avatarBinding, bool toChildren)
{
    const int mask = binding.m_TransformChangedMask;
    if (mask != 0)
        SendChanged(root, toChildren, uint32_t(mask));
    // The complement leaves only the bits not sent yet. If the property binding has already
    // announced all of the avatar binding's bits, nothing is left and no second notification goes
    // out; if its mask is 0, all of them are sent.
    if (avatarBinding != nullptr)
        SendAvatarTransformChanged(root, *avatarBinding, toChildren, ~mask);
}

void SendAvatarTransformChanged(Transform& root, const AvatarTransformBinding& binding, bool toChildren, int mask)
{
    // The parameter limits what may be sent and the binding's own mask says what it writes; only
    // the bits in both remain.
    mask &= binding.m_TransformChangedMask;
    if (mask != 0)
        SendChanged(root, toChildren, uint32_t(mask));
}
