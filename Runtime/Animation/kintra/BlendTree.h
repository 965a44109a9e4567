#pragma once
// Blend trees: inner nodes mix their children by one or two float parameters, leaves are clips.
// Evaluation computes every node's weight from the root down (nodes come after their parents) and
// lists the leaves that end up with a positive weight, with the weighted length of the mix.

#include <cstdint>

#include "Runtime/Animation/kintra/ClipMuscleConstant.h"
#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/Math/Vector2.h"

namespace kintra
{
namespace animation
{
    enum BlendTreeType : uint32_t
    {
        kSimple1D = 0,
        kSimpleDirectional2D = 1,
        kFreeformDirectional2D = 2,
        kFreeformCartesian2D = 3,
    };

    // One threshold per child, ascending.
    struct Blend1dDataConstant
    {
        uint32_t m_ChildCount = 0;
        OffsetPtr<float> m_ChildThresholdArray;
    };

    // The children that can limit one child's weight; never the child itself.
    struct MotionNeighborList
    {
        uint32_t m_Count = 0;
        OffsetPtr<uint32_t> m_NeighborArray;
    };

    // With n children: positions and magnitudes per child, pair vectors and pair values per ordered
    // pair (i, j) at i + j * n, neighbour lists per child. The pair and neighbour arrays are prepared
    // when the tree is built.
    struct Blend2dDataConstant
    {
        uint32_t m_ChildCount = 0;
        OffsetPtr<Vector2f> m_ChildPositionArray;
        uint32_t m_ChildMagnitudeCount = 0;
        OffsetPtr<float> m_ChildMagnitudeArray;
        uint32_t m_ChildPairVectorCount = 0;
        OffsetPtr<Vector2f> m_ChildPairVectorArray;
        uint32_t m_ChildPairAvgMagInvCount = 0;
        OffsetPtr<float> m_ChildPairAvgMagInvArray;
        uint32_t m_ChildNeighborListCount = 0;
        OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
    };

    struct BlendTreeNodeConstant
    {
        uint32_t m_BlendType = kSimple1D;
        uint32_t m_BlendEventID = 0xFFFFFFFFu;
        uint32_t m_BlendEventYID = 0xFFFFFFFFu;
        uint32_t m_ChildCount = 0;
        OffsetPtr<uint32_t> m_ChildIndices;
        OffsetPtr<Blend1dDataConstant> m_Blend1dData;
        OffsetPtr<Blend2dDataConstant> m_Blend2dData;
        // -1 for an inner node.
        int32_t m_ClipID = -1;
        int32_t m_ClipIndex = -1;
        // Factor on the clip's length; negative plays the clip backwards.
        float m_Duration = 0.0f;
        float m_CycleOffset = 0.0f;
        bool m_Mirror = false;
    };

    // Node 0 is the root; every node comes after its parent.
    struct BlendTreeConstant
    {
        uint32_t m_NodeCount = 0;
        OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
    };

    struct BlendTreeInput
    {
        const ValueArrayConstant* m_ValuesConstant = nullptr;
        const ValueArray* m_Values = nullptr;
    };

    // m_ClipID -1 marks an entry not filled, which readers take as the end of the list.
    struct BlendTreeOutputEntry
    {
        float m_BlendValue = 0.0f;
        int32_t m_ClipID = 0;
        bool m_Reverse = false;
        bool m_Mirror = false;
        float m_CycleOffset = 0.0f;
    };

    struct BlendTreeOutput
    {
        BlendTreeOutputEntry* m_OutputBlendArray = nullptr;
        uint32_t m_MaxBlendedClip = 0;
        // Weighted length of the mix in seconds.
        float m_Duration = 0.0f;
    };

    // Scratch sized once for the largest tree: weights per node, weights and input vectors per child
    // of the node being mixed.
    struct BlendTreeMemory
    {
        uint32_t m_Count = 0;
        float* m_NodeWeightArray = nullptr;
        float* m_ChildWeightArray = nullptr;
        Vector2f* m_ChildInputVectorArray = nullptr;
    };

    // Evaluation. The clip table is indexed by firstLeafIndex plus the leaf's ordinal among the tree's
    // leaves. The output's capacity must be at least GetMaxBlendCount of the tree. Nothing allocates.
    void EvaluateBlendTree(const BlendTreeConstant* tree, const BlendTreeInput* input, BlendTreeOutput* output,
        BlendTreeMemory* memory, const ControllerClip* clipTable, uint32_t firstLeafIndex);
    // The work after the output's reset; returns the number of entries written.
    uint32_t EvaluateBlendTreeNodes(const BlendTreeConstant* tree, const BlendTreeInput* input,
        BlendTreeOutput* output, BlendTreeMemory* memory, const ControllerClip* clipTable, uint32_t firstLeafIndex);
    void ComputeChildWeights(const BlendTreeNodeConstant* node, BlendTreeMemory* memory, float* childWeights,
        float x, float y);

    void GetWeights1d(const Blend1dDataConstant* data, float* childWeights, float x);
    float Blend1dChildWeight(const float* thresholds, uint32_t count, uint32_t child, float x);
    void GetWeightsSimpleDirectional(const Blend2dDataConstant* data, float* childWeights, float x, float y);
    void GetWeightsFreeformDirectional(const Blend2dDataConstant* data, float* childWeights,
        Vector2f* inputVectors, float x, float y);
    void GetWeightsFreeformCartesian(const Blend2dDataConstant* data, float* childWeights, Vector2f* inputVectors,
        float x, float y);
    // The directional pair term of children i and j; the input vectors hold (angle, magnitude
    // difference) per child, as GetWeightsFreeformDirectional computes them.
    float FreeformDirectionalPairTerm(const Blend2dDataConstant* data, const Vector2f* inputVectors, uint32_t i,
        uint32_t j, float x, float y);

    // Queries.
    uint32_t GetLeafCount(const BlendTreeConstant* tree);
    // The clip ids of the leaves in node order.
    void GetLeafClipIDs(const BlendTreeConstant* tree, uint32_t* output);
    // The largest number of clips the tree mixes at once; 0 without nodes.
    uint32_t GetMaxBlendCount(const BlendTreeConstant* tree);
    uint32_t GetMaxBlendCountOfNode(const BlendTreeConstant* tree, uint32_t nodeIndex);

    // Construction. The create operations answer null when the allocator has no memory.
    BlendTreeNodeConstant* CreateBlendTreeNodeConstant(memory::Allocator& allocator, size_t alignment);
    // n empty lists; null for n = 0.
    MotionNeighborList* CreateMotionNeighborListArray(memory::Allocator& allocator, uint32_t n, size_t alignment);
    // A tree of one leaf playing the clip at its own length.
    BlendTreeConstant* CreateSingleClipBlendTree(int32_t clipID, memory::Allocator& allocator);
    // Frees a tree whose nodes and arrays were each allocated separately from the allocator, inner
    // arrays first; null is ignored.
    void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator);

    // Evaluation records; the destroy operations ignore null.
    BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
    void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
    BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator);
    void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
    // Arrays of nodeCount elements each, input vectors zeroed; no arrays for 0.
    BlendTreeMemory* CreateBlendTreeMemory(uint32_t nodeCount, memory::Allocator& allocator);
    void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator);
}
}
