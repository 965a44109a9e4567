/*
 * Merges the curve bindings of a controller's clips into one list of distinct values and records
 * which curve of each clip drives which value. Creation runs in dependent passes: collect the
 * clips, classify each binding as animated or constant, number the values, write per-clip index
 * arrays, then build the value constant, layer masks and parameter links. The binding map carries
 * state between passes, and the numbering must stay the same through the later ones. A failed
 * allocation releases the work and returns null; a finished result owns its lists and animation
 * set until DestroyControllerBindingSet.
 */
#include "Runtime/Animation/ControllerBindingSet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/kintra/AnimationSet.h"
#include "Runtime/Animation/kintra/Clip.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kintra;
using namespace kintra::animation;

namespace
{
    // Per-clip tables below this size live on the stack.
    constexpr size_t kStackTableBytes = 2000;
    // Animator curves of this custom type take a curve slot but have no value.
    constexpr uint8_t kNoValueCustomType = 8;
    constexpr uint32_t kNoValueType = 10;

    // Only bindings that pass here can be stored as constants. The attribute range also keeps
    // attribute - 1 usable as an index kind and as an offset into the three transform value types.
    bool IsTransformValue(const GenericBinding& binding)
    {
        return binding.classID == ClassID::Transform && !binding.isPPtrCurve &&
            binding.attribute >= kTransformPositionCurve &&
            binding.attribute <= kTransformScaleCurve;
    }

    uint32_t CurveCount(const GenericBinding& binding)
    {
        return uint32_t(GenericBindingCurveCount(binding));
    }

    // Transforms first by attribute then path; the rest by class (the transform as -1), reference flag,
    // custom type, path, script, attribute.
    struct BindingOrder
    {
        // This order also decides which bindings are one value: two transform bindings with equal
        // attribute and path share a map entry, whatever their script or custom type.
        bool operator()(const GenericBinding& a, const GenericBinding& b) const
        {
            const bool aTransform = a.classID == ClassID::Transform;
            const bool bTransform = b.classID == ClassID::Transform;
            if (aTransform && bTransform)
            {
                if (a.attribute != b.attribute)
                    return a.attribute < b.attribute;
                return a.path < b.path;
            }
            const int aClass = aTransform ? -1 : int(a.classID);
            const int bClass = bTransform ? -1 : int(b.classID);
            if (aClass != bClass)
                return aClass < bClass;
            if (a.isPPtrCurve != b.isPPtrCurve)
                return a.isPPtrCurve < b.isPPtrCurve;
            if (a.customType != b.customType)
                return a.customType < b.customType;
            if (a.path != b.path)
                return a.path < b.path;
            if (a.script.GetInstanceID() != b.script.GetInstanceID())
                return a.script.GetInstanceID() < b.script.GetInstanceID();
            return a.attribute < b.attribute;
        }
    };

    enum EntryState
    {
        kUnseen,
        kConstant,
        kAnimated,
    };

    // What all clips together say about one binding. The classifying pass sets state, constant and
    // curveCount; the numbering pass sets the rest.
    struct Entry
    {
        EntryState state = kUnseen;
        float constant[4] = {};
        uint32_t curveCount = 0;
        // Where the value lands: its type (10 for none), index array kind (-1 for none) and index.
        uint32_t valueType = kNoValueType;
        // Stays -1 for bindings that occupy curves in a clip but yield no value. The index pass
        // writes nothing for them yet still counts their curves.
        int indexKind = -1;
        uint32_t valueIndex = 0;
    };

    typedef std::map<GenericBinding, Entry, BindingOrder,
        STLAllocator<std::pair<const GenericBinding, Entry>, kMemTempAllocId>> WorkingMap;
    typedef WorkingMap::value_type MapNode;

    // The two per-clip tables, on the stack while they are small.
    class ClipTables
    {
    public:
        explicit ClipTables(size_t clipCount) : m_Count(clipCount)
        {
            // Two pointers per clip: with 8-byte pointers, 124 clips need 1984 bytes and fit on
            // the stack, while 125 need exactly 2000 and go to the heap.
            const size_t bytes = 2 * clipCount * sizeof(void*);
            m_Heap = bytes >= kStackTableBytes ? AllocateMemory(bytes, kMemTempAlloc, 16, __FILE__, __LINE__) : nullptr;
            void** base = m_Heap != nullptr ? static_cast<void**>(m_Heap) : m_Stack;
            // A null entry marks a clip without runtime data, which the later passes skip.
            std::fill_n(base, 2 * clipCount, nullptr);
            entries = reinterpret_cast<AnimationSetClip**>(base);
            bindings = reinterpret_cast<AnimationClipBindingConstant**>(base + clipCount);
        }
        ~ClipTables()
        {
            if (m_Heap != nullptr)
                FreeMemory(m_Heap, kMemTempAlloc);
        }
        ClipTables(const ClipTables&) = delete;
        ClipTables& operator=(const ClipTables&) = delete;

        AnimationSetClip** entries;
        AnimationClipBindingConstant** bindings;

    private:
        size_t m_Count;
        void* m_Heap;
        void* m_Stack[kStackTableBytes / sizeof(void*)];
    };

    template<typename T>
    T* CopyList(const std::vector<T>& list, memory::Allocator& allocator)
    {
        T* copy = AllocateArray<T>(allocator, uint32_t(list.size()), 4);
        if (copy != nullptr)
            std::copy(list.begin(), list.end(), copy);
        return copy;
    }

    // Null when the type has no mask array or the index is past its count.
    uint8_t* MaskSlot(ValueArrayMask& mask, const ValueConstant& value)
    {
        switch (value.m_Type)
        {
            case kFloatType: return value.m_Index < mask.m_FloatCount ? &mask.m_FloatValues[value.m_Index] : nullptr;
            case kIntType: return value.m_Index < mask.m_IntCount ? &mask.m_IntValues[value.m_Index] : nullptr;
            case kPositionType:
                return value.m_Index < mask.m_PositionCount ? &mask.m_PositionValues[value.m_Index] : nullptr;
            case kQuaternionType:
                return value.m_Index < mask.m_QuaternionCount ? &mask.m_QuaternionValues[value.m_Index] : nullptr;
            case kScaleType: return value.m_Index < mask.m_ScaleCount ? &mask.m_ScaleValues[value.m_Index] : nullptr;
            default: return nullptr;
        }
    }

    void FillLayerMask(ValueArrayMask& mask, const ValueArrayConstant& values, const SkeletonMask* skeleton)
    {
        if (skeleton == nullptr || skeleton->m_Count == 0)
        {
            ValueArrayMaskFill(&mask, 1);
            return;
        }
        for (uint32_t v = 0; v < values.m_Count; ++v)
        {
            const ValueConstant& value = values.m_ValueArray[v];
            uint8_t* slot = MaskSlot(mask, value);
            if (slot == nullptr)
                continue;
            // Floats are on whatever the skeleton mask says. Other types need an element whose
            // path hash equals the value's ID and whose weight is above 0; a weight of exactly 0
            // leaves the slot at 0.
            bool enabled = value.m_Type == kFloatType;
            for (uint32_t e = 0; e < skeleton->m_Count && !enabled; ++e)
                enabled = skeleton->m_Data[e].m_PathHash == value.m_ID && skeleton->m_Data[e].m_Weight > 0.0f;
            *slot = enabled ? 1 : 0;
        }
    }
}

ControllerBindingSet* CreateControllerBindingSet(const ControllerConstant* controller,
    const std::vector<PPtr<AnimationClip>>& clips, memory::Allocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    const uint32_t clipCount = uint32_t(clips.size());
    AnimationSet* set = CreateAnimationSet(controller, clipCount, allocator);
    if (set == nullptr)
        return nullptr;
    static_assert(sizeof(PPtr<Object>) == 4, "reference table entries are the integer stride apart");
    set->m_IntegerRemapStride = 4;

    ClipTables tables(clipCount);
    for (uint32_t j = 0; j < clipCount; ++j)
    {
        AnimationClip* clip = clips[j];
        ClipMuscleConstant* runtime = clip != nullptr ? clip->GetRuntimeClip() : nullptr;
        AnimationSetClip& entry = set->m_ClipConstant[j];
        entry.m_Clip = runtime;
        entry.m_ClipIndex = int32_t(j);
        if (clip != nullptr)
        {
            // Borrowed from the clip's own vector, so the pointer dangles if that vector is
            // resized or the clip is destroyed before the set.
            entry.m_ReferenceTable = clip->GetBindingConstant().pptrCurveMapping.data();
            entry.m_ReferenceTableCount = uint32_t(clip->GetBindingConstant().pptrCurveMapping.size());
        }
        // Such a clip keeps its slot and index in the set but takes no part in the passes below.
        if (runtime == nullptr)
            continue;
        tables.entries[j] = &entry;
        tables.bindings[j] = &clip->GetBindingConstant();
    }

    // Every distinct binding, with whether some clip animates it.
    WorkingMap map;
    for (uint32_t j = 0; j < clipCount; ++j)
    {
        if (tables.entries[j] == nullptr)
            continue;
        const Clip* curves = tables.entries[j]->m_Clip->m_Clip.Get();
        // Curve indices run through the streamed and dense curves first and the constant ones
        // after them, so an index below varying is never a constant.
        const uint32_t varying = curves ? curves->m_StreamedClip.curveCount + curves->m_DenseClip.m_CurveCount : 0;
        const uint32_t constantCount = curves ? curves->m_ConstantClip.dataSize : 0;
        uint32_t curve = 0;
        for (const GenericBinding& binding : tables.bindings[j]->genericBindings)
        {
            const uint32_t count = CurveCount(binding);
            Entry& entry = map[binding];
            entry.curveCount = count;
            // With 10 varying curves and 7 constant floats, a 3-curve binding at curve 10 reads
            // from offset 0 and a 4-curve one at 13 from offset 3, ending exactly at 7. A binding
            // that starts at curve 9 or runs past the 7 floats counts as animated.
            const bool constantHere = IsTransformValue(binding) && curve >= varying &&
                curve - varying + count <= constantCount;
            // One clip that animates the value is enough, and no later clip can undo it.
            if (!constantHere)
                entry.state = kAnimated;
            else
            {
                const float* values = curves->m_ConstantClip.data.Get() + (curve - varying);
                // The first clip supplies the constant and later ones must match it bit for bit:
                // 0.0 in one and -0.0 in another makes the value animated. Clips that lack the
                // binding have no say.
                if (entry.state == kUnseen)
                {
                    entry.state = kConstant;
                    std::memcpy(entry.constant, values, count * sizeof(float));
                }
                else if (entry.state == kConstant && std::memcmp(entry.constant, values, count * sizeof(float)) != 0)
                    entry.state = kAnimated;
            }
            curve += count;
        }
    }

    // Animated values first, then constant ones, each in map order.
    std::vector<MapNode*> list;
    // Only transforms can be constant. Putting them last lets m_AnimatedTransformCount split the
    // transform list: the bindings before it are animated, and those from it on match
    // m_ConstantValues in order.
    list.reserve(map.size());
    for (MapNode& node : map)
        if (node.second.state != kConstant)
            list.push_back(&node);
    for (MapNode& node : map)
        if (node.second.state == kConstant)
            list.push_back(&node);

    std::vector<GenericBinding> generics, references;
    std::vector<TransformCurveBinding> transforms;
    std::vector<float> constants;
    uint32_t kindCounts[kSetIndexKindCount] = {};
    uint32_t animatedTransforms = 0;
    for (MapNode* node : list)
    {
        const GenericBinding& binding = node->first;
        Entry& entry = node->second;
        if (binding.classID == ClassID::Transform)
        {
            if (!IsTransformValue(binding))
                continue;
            entry.indexKind = int(binding.attribute) - 1;
            entry.valueType = binding.attribute == kTransformPositionCurve ? kPositionType
                : binding.attribute == kTransformRotationCurve                 ? kQuaternionType
                                                                               : kScaleType;
            transforms.push_back({ binding.path, binding.attribute });
            // Constants are packed without gaps, so a consumer steps by each binding's curve
            // count: after a value of 3 floats the next starts at offset 3.
            if (entry.state == kConstant)
                constants.insert(constants.end(), entry.constant, entry.constant + entry.curveCount);
            else
                ++animatedTransforms;
        }
        else if (binding.isPPtrCurve)
        {
            entry.indexKind = kSetReferences;
            entry.valueType = kIntType;
            references.push_back(binding);
        }
        else if (binding.classID == ClassID::Animator && binding.customType == kNoValueCustomType)
            continue;
        else
        {
            entry.indexKind = kSetFloats;
            entry.valueType = kFloatType;
            generics.push_back(binding);
        }
        // Numbered per kind in list order. The value constant is filled in the same order, so this
        // index equals the m_Index given there: two animated positions and a constant one get 0, 1
        // and 2.
        entry.valueIndex = kindCounts[entry.indexKind]++;
    }

    // Each clip's curve index for every value.
    bool failed = false;
    for (uint32_t j = 0; j < clipCount && !failed; ++j)
    {
        AnimationSetClip* clipEntry = tables.entries[j];
        if (clipEntry == nullptr)
            continue;
        for (int kind = 0; kind < kSetIndexKindCount; ++kind)
        {
            int16_t*& indices = clipEntry->IndexArray(kind);
            indices = AllocateArray<int16_t>(allocator, kindCounts[kind], 4);
            // A null array is a failure only for a kind that has values.
            failed |= kindCounts[kind] != 0 && indices == nullptr;
            // -1 means that this clip does not drive the value.
            std::fill_n(indices, indices ? kindCounts[kind] : 0, int16_t(-1));
        }
        if (failed)
            break;
        uint32_t curve = 0;
        uint32_t afterAnimated = 0;
        for (const GenericBinding& binding : tables.bindings[j]->genericBindings)
        {
            // The lookup cannot miss, since the classifying pass inserted each binding of these
            // same clips.
            const Entry& entry = map.find(binding)->second;
            // Curves past the 16-bit range cannot be addressed: the clip does not drive them.
            if (entry.indexKind >= 0 && curve <= uint32_t(INT16_MAX))
                clipEntry->IndexArray(entry.indexKind)[entry.valueIndex] = int16_t(curve);
            curve += entry.curveCount;
            // The state covers all clips, so a value constant here but animated elsewhere still
            // counts. For 3 animated curves, 4 constant, 1 animated and 2 constant the result is
            // 8: constants in between are included, trailing ones are not.
            if (entry.state == kAnimated)
                afterAnimated = curve;
        }
        uint32_t humanNeeded = 0;
        // Curves that the clip's own index array refers to must be covered too: entries -1, 4 and
        // 12 need 13 curves.
        for (int32_t index : clipEntry->m_Clip->m_IndexArray)
            humanNeeded = std::max(humanNeeded, uint32_t(std::max(index, 0)) + 1);
        clipEntry->m_TotalUsedCurves = std::max(afterAnimated, humanNeeded);
    }

    // The value constant: floats, references, then transforms numbered per type.
    const uint32_t valueCount = uint32_t(generics.size() + references.size() + transforms.size());
    ValueArrayConstant* values = failed ? nullptr : CreateValueArrayConstant(kFloatType, valueCount, allocator);
    set->m_DynamicFullValuesConstant = values;
    failed |= values == nullptr;
    if (!failed)
    {
        uint32_t v = 0;
        // Floats come first, so a float's position in m_ValueArray equals its m_Index; the gravity
        // and parameter lookups below work with these indices.
        for (uint32_t i = 0; i < generics.size(); ++i, ++v)
            values->m_ValueArray[v] = ValueConstant{ generics[i].attribute, 0, kFloatType, i };
        for (uint32_t i = 0; i < references.size(); ++i, ++v)
            values->m_ValueArray[v] = ValueConstant{ references[i].attribute, 0, kIntType, i };
        uint32_t perType[3] = {};
        for (const TransformCurveBinding& transform : transforms)
        {
            // Transforms are identified by path, so the position, rotation and scale of one path
            // share an ID and differ only in type. The sum relies on those three type constants
            // being consecutive, in attribute order.
            const uint32_t t = transform.attribute - 1;
            values->m_ValueArray[v++] = ValueConstant{ transform.path, 0, kPositionType + t, perType[t]++ };
        }
    }

    for (uint32_t l = 0; l < controller->m_LayerCount && !failed; ++l)
    {
        ValueArrayMask* mask = CreateValueArrayMask(values, allocator);
        // Stored before the check, so the set already refers to each mask made if a later one
        // fails.
        set->m_DynamicValuesMaskArray[l] = mask;
        failed |= mask == nullptr;
        if (mask != nullptr)
            FillLayerMask(*mask, *values, controller->m_LayerArray[l]->m_SkeletonMask.Get());
    }

    if (!failed)
    {
        const ValueArrayConstant* parameters = controller->m_Values.Get();
        for (uint32_t g = 0; g < generics.size(); ++g)
        {
            if (generics[g].classID != ClassID::Animator)
                continue;
            // Links an Animator float curve to the controller parameter with the same ID. g serves
            // as the float's value index because generics are numbered in this order; parameters
            // at or past m_AdditionalCount are left out.
            const int32_t parameter = FindValueIndex(parameters, generics[g].attribute);
            if (parameter >= 0 && uint32_t(parameter) < set->m_AdditionalCount)
                set->m_AdditionalIndexArray[parameter] = int32_t(g);
        }
        // The search gives a position in the whole array, which is then turned into the index
        // within the value's type; -1 means that no value has this ID.
        const int32_t gravity = FindValueIndex(values, ComputeCRC32("GravityWeight"));
        set->m_GravityWeightIndex = gravity >= 0 ? int32_t(values->m_ValueArray[gravity].m_Index) : -1;
    }

    ControllerBindingSet* result = failed ? nullptr : AllocateRecord<ControllerBindingSet>(allocator, 4);
    if (result == nullptr)
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    result->m_GenericBindingCount = uint32_t(generics.size());
    result->m_GenericBindings = CopyList(generics, allocator);
    result->m_ReferenceBindingCount = uint32_t(references.size());
    result->m_ReferenceBindings = CopyList(references, allocator);
    result->m_AnimatedTransformCount = animatedTransforms;
    result->m_TransformBindingCount = uint32_t(transforms.size());
    result->m_TransformBindings = CopyList(transforms, allocator);
    result->m_ConstantValueCount = uint32_t(constants.size());
    result->m_ConstantValues = CopyList(constants, allocator);
    result->m_AnimationSet = set;
    // Checked only after every field is assigned, so DestroyControllerBindingSet reads no unset
    // pointer when one copy failed. An empty list may have a null copy.
    const bool copied = (generics.empty() || result->m_GenericBindings) &&
        (references.empty() || result->m_ReferenceBindings) && (transforms.empty() || result->m_TransformBindings) &&
        (constants.empty() || result->m_ConstantValues);
    if (!copied)
    {
        DestroyControllerBindingSet(result, allocator);
        return nullptr;
    }
    return result;
}

// The allocator must be the one that was passed to CreateControllerBindingSet. The record itself
// goes last because its fields are read until then.
void DestroyControllerBindingSet(ControllerBindingSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    allocator.Deallocate(set->m_GenericBindings);
    allocator.Deallocate(set->m_ReferenceBindings);
    allocator.Deallocate(set->m_TransformBindings);
    allocator.Deallocate(set->m_ConstantValues);
    DestroyAnimationSet(set->m_AnimationSet, allocator);
    allocator.Deallocate(set);
}
