#pragma once
// The table that ties a controller to the clips it plays: one entry per clip of the controller's list
// with the clip's curve index for every animated value, the constant of those values, a value mask per
// layer and the curve-driven parameters. Its memory companion holds one evaluation cache per clip and
// one buffer for the curve values of any clip.

#include <cstdint>

#include "Runtime/Animation/kintra/Memory.h"

namespace kintra
{
struct ValueArrayConstant;
struct ValueArrayMask;

namespace animation
{
    struct ClipMuscleConstant;
    struct ClipMemory;
    struct ClipOutput;
    struct ControllerConstant;

    // The five kinds of animated values an entry indexes.
    enum AnimationSetIndexKind
    {
        kSetPositions = 0,
        kSetRotations = 1,
        kSetScales = 2,
        kSetFloats = 3,
        kSetReferences = 4,
        kSetIndexKindCount = 5,
    };

    struct AnimationSetClip
    {
        const ClipMuscleConstant* m_Clip = nullptr;
        int32_t m_ClipIndex = -1;
        uint32_t m_TotalUsedCurves = 0;
        // Per value of the kind, the clip's curve index or -1.
        int16_t* m_PositionIndex = nullptr;
        int16_t* m_RotationIndex = nullptr;
        int16_t* m_ScaleIndex = nullptr;
        int16_t* m_FloatIndex = nullptr;
        int16_t* m_ReferenceIndex = nullptr;
        // The clip's object-reference curve mapping (m_ReferenceTableCount entries of the set's
        // integer stride); the clip owns it.
        const void* m_ReferenceTable = nullptr;
        uint32_t m_ReferenceTableCount = 0;

        int16_t*& IndexArray(int kind)
        {
            int16_t** arrays[kSetIndexKindCount] = { &m_PositionIndex, &m_RotationIndex, &m_ScaleIndex, &m_FloatIndex,
                &m_ReferenceIndex };
            return *arrays[kind];
        }
    };

    struct AnimationSet
    {
        uint32_t m_MaxBlendState = 0;
        uint32_t m_LayerCount = 0;
        uint32_t m_ClipCount = 0;
        AnimationSetClip* m_ClipConstant = nullptr;
        uint32_t m_AdditionalCount = 0;
        int32_t* m_AdditionalIndexArray = nullptr;
        ValueArrayConstant* m_DynamicFullValuesConstant = nullptr;
        ValueArrayMask** m_DynamicValuesMaskArray = nullptr;
        int32_t m_GravityWeightIndex = -1;
        int32_t m_IntegerRemapStride = -1;
    };

    struct AnimationSetMemory
    {
        uint32_t m_ClipCount = 0;
        ClipMemory** m_ClipMemory = nullptr;
        ClipOutput* m_ClipOutput = nullptr;
    };

    // Empty for the controller: clip entries, -1 parameter indices, null layer masks, and the clip slot
    // count: twice the largest number of clips any blend tree mixes at once, 2 when none mixes any.
    // Null when the allocator has no memory.
    AnimationSet* CreateAnimationSet(const ControllerConstant* controller, uint32_t clipCount,
        memory::Allocator& allocator);
    // Frees the set with its entries' index arrays, masks and value constant; null is ignored.
    void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);

    // One cache per clip entry (null without a clip), sized by the curves evaluation needs when constant
    // curves are skipped, else by all curves; the buffer holds the largest of them.
    AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool skipConstantCurves,
        memory::Allocator& allocator);
    void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);
}
}
