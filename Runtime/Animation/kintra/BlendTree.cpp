/*
 * Turns a tree of blend nodes and the current parameter values into a flat list of weighted clips
 * and one blended duration. Evaluation walks the node array once from the root at index 0 and
 * passes weight down through scratch arrays in the memory record, so a parent has to come before
 * its children. A blending node's children are weighted by one of four methods, one along a line
 * and three in the plane, and clip nodes with positive weight become output entries. The remaining
 * functions count and list leaves, bound how many clips can blend at once, and create and free the
 * records used here.
 */
#include "Runtime/Animation/kintra/BlendTree.h"

#include <algorithm>
#include <cmath>

namespace kintra
{
namespace animation
{
namespace
{
    constexpr float kPi = 3.14159265358979323846f;

    // Exact comparison, because it guards divisions by the vector's length: a tiny non-zero
    // position still has a direction and is not the origin.
    bool IsOrigin(const Vector2f& v) { return v.x == 0.0f && v.y == 0.0f; }
    float Length(const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

    // Scales the weights to sum 1; weights that all vanish share the node evenly.
    void NormalizeOrShareEvenly(float* childWeights, uint32_t count, float sum)
    {
        if (sum > 0.0f)
        {
            // Weights 0.5, 1 and 0.5 sum to 2, so the scale is 0.5 and they become 0.25, 0.5 and
            // 0.25.
            const float scale = 1.0f / sum;
            for (uint32_t i = 0; i < count; ++i)
                childWeights[i] *= scale;
        }
        else
        {
            for (uint32_t i = 0; i < count; ++i)
                childWeights[i] = 1.0f / float(count);
        }
    }

    const BlendTreeNodeConstant* Node(const BlendTreeConstant* tree, uint32_t index)
    {
        return tree->m_NodeArray[index].Get();
    }

    // The float parameter with the id; 0 when the input has no such parameter or its slot lies past
    // the float values.
    float ReadParameter(const BlendTreeInput* input, uint32_t id)
    {
        const int32_t entry = FindValueIndex(input->m_ValuesConstant, id);
        if (entry < 0)
            return 0.0f;
        // The position of the parameter among the constants is not its position among the values;
        // m_Index gives the slot in the float array.
        const uint32_t slot = input->m_ValuesConstant->m_ValueArray[entry].m_Index;
        const ValueArray* values = input->m_Values;
        if (values == nullptr || slot >= values->m_FloatCount)
            return 0.0f;
        return values->m_FloatValues[slot];
    }
}

// Resets the output, evaluates the tree if it has nodes, and settles the duration. The output must
// already have its entry array, and the memory must hold at least as many nodes as the tree.
void EvaluateBlendTree(const BlendTreeConstant* tree, const BlendTreeInput* input, BlendTreeOutput* output,
    BlendTreeMemory* memory, const ControllerClip* clipTable, uint32_t firstLeafIndex)
{
    // Clip id -1 marks an entry as unused. The other fields are not reset, so past the first -1
    // they may still hold values from an earlier evaluation.
    for (uint32_t i = 0; i < output->m_MaxBlendedClip; ++i)
        output->m_OutputBlendArray[i].m_ClipID = -1;
    output->m_Duration = 0.0f;

    uint32_t written = 0;
    if (tree->m_NodeCount > 0)
        written = EvaluateBlendTreeNodes(tree, input, output, memory, clipTable, firstLeafIndex);
    // The fallback depends on whether an entry was written, not on the sum: leaves whose clip is
    // null have length 0 and can leave the duration at 0.
    if (written == 0)
        output->m_Duration = 1.0f;
}

// Single forward pass that returns the number of entries written. A node's weight is read when the
// loop reaches it, so every node but the root must be the child of an earlier one; the weight
// array is not cleared beforehand. Weights multiply on the way down: a child with 0.5 under a node
// with 0.4 gets 0.2.
uint32_t EvaluateBlendTreeNodes(const BlendTreeConstant* tree, const BlendTreeInput* input,
    BlendTreeOutput* output, BlendTreeMemory* memory, const ControllerClip* clipTable, uint32_t firstLeafIndex)
{
    float* nodeWeights = memory->m_NodeWeightArray;
    float* childWeights = memory->m_ChildWeightArray;
    nodeWeights[0] = 1.0f;
    uint32_t entries = 0;
    uint32_t leaf = 0;

    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = Node(tree, n);
        const float weight = nodeWeights[n];
        if (node->m_ClipID != -1)
        {
            // Leaves without weight take no entry, and once the output is full further leaves are
            // dropped along with their share of the duration.
            if (weight > 0.0f && entries < output->m_MaxBlendedClip)
            {
                const ClipMuscleConstant* clip = clipTable != nullptr ? clipTable[firstLeafIndex + leaf].m_Clip : nullptr;
                const float length = clip != nullptr ? ClipLength(clip) : 0.0f;
                // The node's m_Duration scales the clip length, and its sign gives the direction.
                // A 2 second clip with -0.5 gives d = -1: the entry is reversed and adds 1 second
                // times its weight.
                const float d = length * node->m_Duration;
                BlendTreeOutputEntry& entry = output->m_OutputBlendArray[entries];
                entry.m_BlendValue = weight;
                entry.m_ClipID = node->m_ClipID;
                entry.m_Reverse = d < 0.0f;
                entry.m_Mirror = node->m_Mirror;
                entry.m_CycleOffset = node->m_CycleOffset;
                // Durations average by weight: 2 seconds at 0.25 and 1 second at 0.75 make 1.25.
                output->m_Duration += std::fabs(d) * weight;
                ++entries;
            }
            // Counts skipped leaves as well, because the clip table is indexed by the leaf's place
            // in the tree, the same order GetLeafClipIDs writes, and not by output entry.
            ++leaf;
            continue;
        }
        if (node->m_ChildCount == 0)
            continue;

        // A parameter missing from the input reads as 0, so the children still share the weight.
        const float x = ReadParameter(input, node->m_BlendEventID);
        const float y = node->m_BlendType != kSimple1D ? ReadParameter(input, node->m_BlendEventYID) : 0.0f;
        // The child weights are scratch shared by all nodes and indexed by child position, so they
        // have to be moved into the node weights before the next blending node overwrites them.
        ComputeChildWeights(node, memory, childWeights, x, y);
        for (uint32_t c = 0; c < node->m_ChildCount; ++c)
            nodeWeights[node->m_ChildIndices[c]] = childWeights[c] * weight;
    }
    return entries;
}

void ComputeChildWeights(const BlendTreeNodeConstant* node, BlendTreeMemory* memory, float* childWeights, float x,
    float y)
{
    switch (node->m_BlendType)
    {
        case kSimple1D:
            GetWeights1d(node->m_Blend1dData.Get(), childWeights, x);
            break;
        case kSimpleDirectional2D:
            GetWeightsSimpleDirectional(node->m_Blend2dData.Get(), childWeights, x, y);
            break;
        case kFreeformDirectional2D:
            GetWeightsFreeformDirectional(node->m_Blend2dData.Get(), childWeights, memory->m_ChildInputVectorArray, x,
                y);
            break;
        case kFreeformCartesian2D:
            GetWeightsFreeformCartesian(node->m_Blend2dData.Get(), childWeights, memory->m_ChildInputVectorArray, x, y);
            break;
        default:
            break;
    }
}

void GetWeights1d(const Blend1dDataConstant* data, float* childWeights, float x)
{
    if (data == nullptr || data->m_ChildCount == 0)
        return;
    const uint32_t count = data->m_ChildCount;
    const float* thresholds = data->m_ChildThresholdArray.Get();
    // Clamping to the outer thresholds gives the first or last child full weight when the input
    // lies beyond them.
    if (x < thresholds[0])
        x = thresholds[0];
    if (x > thresholds[count - 1])
        x = thresholds[count - 1];
    for (uint32_t i = 0; i < count; ++i)
        childWeights[i] = Blend1dChildWeight(thresholds, count, i, x);
}

// Weight of one child, found from its own threshold and the neighbour on the side where x lies. It
// falls linearly from 1 at its own threshold to 0 at the neighbour's.
float Blend1dChildWeight(const float* thresholds, uint32_t count, uint32_t child, float x)
{
    const float own = thresholds[child];
    float neighbour;
    if (x >= own)
    {
        if (child + 1 == count)
            return 1.0f;
        // The next threshold is already below x, so x lies outside this child's span. The
        // comparison is strict; x exactly on the neighbour falls through to the formula, which
        // gives 0.
        if (thresholds[child + 1] < x)
            return 0.0f;
        neighbour = thresholds[child + 1];
    }
    else
    {
        if (child == 0)
            return 1.0f;
        if (thresholds[child - 1] > x)
            return 0.0f;
        neighbour = thresholds[child - 1];
    }
    // A neighbour at the same threshold: the child further along takes the weight, so the node's
    // weights still sum to 1.
    if (own == neighbour)
        return 0.0f;
    // Holds on both sides, since numerator and denominator change sign together. With thresholds
    // 0, 1, 1, 2 and x = 1, the second child was given 0 above and the third gets (1 - 2) / (1 -
    // 2) = 1.
    return (x - neighbour) / (own - neighbour);
}

// Picks the nearest child direction on each side of the input and solves for the input inside the
// triangle formed by those two positions and the origin. What the two do not cover goes to the
// child at the origin or, without one, to all children evenly.
void GetWeightsSimpleDirectional(const Blend2dDataConstant* data, float* childWeights, float x, float y)
{
    if (childWeights == nullptr || data == nullptr || data->m_ChildPositionArray.IsNull() || data->m_ChildCount == 0)
        return;
    const uint32_t count = data->m_ChildCount;
    const Vector2f* positions = data->m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        childWeights[i] = 0.0f;
    if (count <= 1)
    {
        childWeights[0] = 1.0f;
        return;
    }

    // An input at the origin has no direction to search by. The first child placed there takes
    // everything; otherwise the children share evenly.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (IsOrigin(positions[i]))
            {
                childWeights[i] = 1.0f;
                return;
            }
        }
        for (uint32_t i = 0; i < count; ++i)
            childWeights[i] = 1.0f / float(count);
        return;
    }

    int32_t centre = -1;
    int32_t left = -1;
    int32_t right = -1;
    float bestLeft = -100000.0f;
    float bestRight = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f& position = positions[i];
        if (IsOrigin(position))
        {
            // A second child at the origin ends the function with all weights still 0.
            if (centre >= 0)
                return;
            centre = int32_t(i);
            continue;
        }
        const float length = Length(position);
        const Vector2f u(position.x / length, position.y / length);
        // With x to the right and y up, a positive cross product means the input lies
        // counter-clockwise from the child. Zero, for a child straight along or straight opposite
        // the input, falls to the other side.
        const float cross = u.x * y - u.y * x;
        // The child direction has unit length, so the dot product ranks children by angle alone;
        // how far out a child lies does not matter here.
        const float dot = u.x * x + u.y * y;
        if (cross > 0.0f)
        {
            if (dot > bestLeft)
            {
                bestLeft = dot;
                left = int32_t(i);
            }
        }
        else if (dot > bestRight)
        {
            bestRight = dot;
            right = int32_t(i);
        }
    }

    // Stays 1 when children were found on one side only, so the whole weight then goes to the
    // origin child or is shared evenly.
    float centreWeight = 1.0f;
    if (left >= 0 && right >= 0)
    {
        const Vector2f& a = positions[right];
        const Vector2f& b = positions[left];
        // Solves input = leftWeight * b + rightWeight * a by Cramer's rule. With children at (1,
        // 0) and (0, 1) and input (0.5, 0.25), b is (1, 0) and a is (0, 1), so det is 1, left 0.5,
        // right 0.25 and the centre keeps 0.25.
        const float det = b.x * a.y - b.y * a.x;
        float leftWeight = (a.y * x - a.x * y) / det;
        float rightWeight = (b.x * y - b.y * x) / det;
        centreWeight = 1.0f - leftWeight - rightWeight;
        // The input lies beyond the line joining the two children. Scaling keeps their ratio and
        // removes the centre: input (2, 1) with the same children gives 2 and 1, which become 2/3
        // and 1/3.
        if (centreWeight < 0.0f)
        {
            const float sum = leftWeight + rightWeight;
            leftWeight /= sum;
            rightWeight /= sum;
            centreWeight = 0.0f;
        }
        else if (centreWeight > 1.0f)
        {
            leftWeight = 0.0f;
            rightWeight = 0.0f;
            centreWeight = 1.0f;
        }
        childWeights[left] = leftWeight;
        childWeights[right] = rightWeight;
    }

    if (centre >= 0)
        childWeights[centre] = centreWeight;
    else
    {
        // The two chosen children also get a part of this remainder, which keeps the sum at 1.
        for (uint32_t i = 0; i < count; ++i)
            childWeights[i] += centreWeight / float(count);
    }
}

// How far the input still is from child j as seen from child i: 1 when the input vector of i is
// zero, falling to 0 once its projection covers the whole pair vector. With a = 1 and b = 0, an
// angle of 0.25 gives 0.75 and an angle of 1 gives 0.
float FreeformDirectionalPairTerm(const Blend2dDataConstant* data, const Vector2f* inputVectors, uint32_t i,
    uint32_t j, float x, float y)
{
    const uint32_t count = data->m_ChildCount;
    const Vector2f* positions = data->m_ChildPositionArray.Get();
    // The pair tables hold count * count values, with i varying fastest, and are ordered: swapping
    // i and j reads another element.
    const Vector2f& pair = data->m_ChildPairVectorArray[i + j * count];
    const float pairValue = data->m_ChildPairAvgMagInvArray[i + j * count];
    float a = pair.x;
    const float b = pair.y;
    // A child at the origin has no direction of its own, so the angle from the input to the other
    // child stands in for the pair's. With the input itself at the origin, the pair's angle
    // replaces the input's, and only the magnitude part can then tell the children apart.
    float angle = inputVectors[i].x;
    if (IsOrigin(positions[i]))
        a = inputVectors[j].x;
    else if (IsOrigin(positions[j]))
        a = inputVectors[i].x;
    else if (a == 0.0f || (x == 0.0f && y == 0.0f))
        angle = a;
    return 1.0f - (a * angle + b * pairValue * inputVectors[i].y) / (a * a + b * b);
}

// Weights children by both angle and distance from the origin. Each weight is the smallest pair
// term against the child's neighbours, then all are normalized. The input vectors are scratch and
// need one element per child.
void GetWeightsFreeformDirectional(const Blend2dDataConstant* data, float* childWeights, Vector2f* inputVectors,
    float x, float y)
{
    if (data == nullptr || data->m_ChildCount == 0)
        return;
    const uint32_t count = data->m_ChildCount;
    const Vector2f* positions = data->m_ChildPositionArray.Get();
    const float* magnitudes = data->m_ChildMagnitudeArray.Get();
    const bool inputAtOrigin = x == 0.0f && y == 0.0f;
    const float inputLength = std::sqrt(x * x + y * y);

    // This pass has to finish before the weights are computed, because a pair term with a child at
    // the origin also reads the vector of the other child.
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f& position = positions[i];
        float angle = 0.0f;
        if (!inputAtOrigin && !IsOrigin(position))
        {
            float cosine = (position.x * x + position.y * y) / (Length(position) * inputLength);
            // Rounding can push the cosine of parallel vectors just past 1 or -1, where acos
            // returns NaN.
            cosine = std::min(1.0f, std::max(-1.0f, cosine));
            angle = std::acos(cosine);
            // acos loses the side; the cross product restores it, making the angle negative when
            // the input lies clockwise from the child.
            if (position.x * y - position.y * x < 0.0f)
                angle = -angle;
        }
        inputVectors[i] = Vector2f(angle, inputLength - magnitudes[i]);
    }

    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The angle alone caps the weight: 1 straight along the child, 0.5 at a right angle, 0
        // directly opposite. A child without neighbours keeps this value.
        float weight = 1.0f - std::fabs(inputVectors[i].x) / kPi;
        const MotionNeighborList& neighbours = data->m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbours.m_Count; ++k)
        {
            const float term = FreeformDirectionalPairTerm(data, inputVectors, i, neighbours.m_NeighborArray[k], x, y);
            if (term <= 0.0f)
            {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, term);
        }
        childWeights[i] = weight;
        sum += weight;
    }

    NormalizeOrShareEvenly(childWeights, count, sum);
}

// Like the directional form, but works on plain offsets from each child to the input, with no
// angles and no special case for the origin.
void GetWeightsFreeformCartesian(const Blend2dDataConstant* data, float* childWeights, Vector2f* inputVectors,
    float x, float y)
{
    if (data == nullptr || data->m_ChildCount == 0)
        return;
    const uint32_t count = data->m_ChildCount;
    const Vector2f* positions = data->m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        inputVectors[i] = Vector2f(x - positions[i].x, y - positions[i].y);

    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        float weight = 1.0f;
        const MotionNeighborList& neighbours = data->m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbours.m_Count; ++k)
        {
            const uint32_t j = neighbours.m_NeighborArray[k];
            if (j == i)
                continue;
            const Vector2f& pair = data->m_ChildPairVectorArray[i + j * count];
            const float pairValue = data->m_ChildPairAvgMagInvArray[i + j * count];
            // The fraction of the way from child i towards j that the input has gone, taken from
            // 1. With pair (2, 0), pair value 0.25 and the input 1 to the right of child i, the
            // term is 1 - 0.25 * 2 = 0.5.
            const float term = 1.0f - pairValue * (inputVectors[i].x * pair.x + inputVectors[i].y * pair.y);
            // Past the neighbour, child i has no influence, and no later neighbour could raise the
            // minimum again.
            if (term < 0.0f)
            {
                weight = 0.0f;
                break;
            }
            weight = std::min(weight, term);
        }
        childWeights[i] = weight;
        sum += weight;
    }

    // Weights that all vanish share the node evenly, as in the directional form.
    NormalizeOrShareEvenly(childWeights, count, sum);
}

uint32_t GetLeafCount(const BlendTreeConstant* tree)
{
    uint32_t count = 0;
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
        count += Node(tree, n)->m_ClipID != -1 ? 1 : 0;
    return count;
}

// Writes one id per clip node in node order, duplicates included, so the output needs room for
// GetLeafCount ids.
void GetLeafClipIDs(const BlendTreeConstant* tree, uint32_t* output)
{
    uint32_t leaf = 0;
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = Node(tree, n);
        if (node->m_ClipID != -1)
            output[leaf++] = uint32_t(node->m_ClipID);
    }
}

// Upper bound on the leaves below a node that can have weight at the same time. Recurses through
// the children, so the tree must have no cycles.
uint32_t GetMaxBlendCountOfNode(const BlendTreeConstant* tree, uint32_t nodeIndex)
{
    const BlendTreeNodeConstant* node = Node(tree, nodeIndex);
    uint32_t result = node->m_ClipID != -1 ? 1 : 0;
    if (node->m_BlendType == kSimple1D)
    {
        // Only adjacent children blend in one dimension, so the bound is the largest sum of two
        // neighbours. Children with counts 1, 3 and 2 give 1, 4 and 5, hence 5.
        uint32_t previous = 0;
        for (uint32_t c = 0; c < node->m_ChildCount; ++c)
        {
            const uint32_t count = GetMaxBlendCountOfNode(tree, node->m_ChildIndices[c]);
            result = std::max(result, previous + count);
            previous = count;
        }
        return result;
    }
    // In the plane all children may have weight at once, so their counts add up.
    for (uint32_t c = 0; c < node->m_ChildCount; ++c)
        result += GetMaxBlendCountOfNode(tree, node->m_ChildIndices[c]);
    return result;
}

uint32_t GetMaxBlendCount(const BlendTreeConstant* tree)
{
    return tree->m_NodeCount == 0 ? 0 : GetMaxBlendCountOfNode(tree, 0);
}

BlendTreeNodeConstant* CreateBlendTreeNodeConstant(memory::Allocator& allocator, size_t alignment)
{
    return AllocateRecord<BlendTreeNodeConstant>(allocator, alignment);
}

MotionNeighborList* CreateMotionNeighborListArray(memory::Allocator& allocator, uint32_t n, size_t alignment)
{
    return AllocateArray<MotionNeighborList>(allocator, n, alignment);
}

// Builds a tree whose root is its only leaf, which evaluates to one entry of weight 1. Returns
// null if an allocation fails, and DestroyBlendTreeConstant frees the result.
BlendTreeConstant* CreateSingleClipBlendTree(int32_t clipID, memory::Allocator& allocator)
{
    BlendTreeConstant* tree = AllocateRecord<BlendTreeConstant>(allocator);
    OffsetPtr<BlendTreeNodeConstant>* nodes = AllocateArray<OffsetPtr<BlendTreeNodeConstant>>(allocator, 1);
    BlendTreeNodeConstant* node = CreateBlendTreeNodeConstant(allocator, alignof(BlendTreeNodeConstant));
    if (tree == nullptr || nodes == nullptr || node == nullptr)
    {
        // Any of the three may be null here, so this relies on Deallocate accepting null.
        allocator.Deallocate(node);
        allocator.Deallocate(nodes);
        allocator.Deallocate(tree);
        return nullptr;
    }
    node->m_ClipID = clipID;
    // A factor of 1 plays the clip forward at its own length.
    node->m_Duration = 1.0f;
    nodes[0] = node;
    tree->m_NodeCount = 1;
    tree->m_NodeArray = nodes;
    return tree;
}

// Frees from the inside out, since each record holds the pointers to its arrays. A node must
// appear only once in the array, or it would be freed twice.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator)
{
    if (tree == nullptr)
        return;
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
    {
        BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
        if (node == nullptr)
            continue;
        if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
        {
            allocator.Deallocate(data->m_ChildThresholdArray.Get());
            allocator.Deallocate(data);
        }
        if (Blend2dDataConstant* data = node->m_Blend2dData.Get())
        {
            // Each neighbour list owns its own index array, which has to go before the array of
            // lists.
            for (uint32_t i = 0; i < data->m_ChildNeighborListCount; ++i)
                allocator.Deallocate(data->m_ChildNeighborListArray[i].m_NeighborArray.Get());
            allocator.Deallocate(data->m_ChildNeighborListArray.Get());
            allocator.Deallocate(data->m_ChildPairAvgMagInvArray.Get());
            allocator.Deallocate(data->m_ChildPairVectorArray.Get());
            allocator.Deallocate(data->m_ChildMagnitudeArray.Get());
            allocator.Deallocate(data->m_ChildPositionArray.Get());
            allocator.Deallocate(data);
        }
        allocator.Deallocate(node->m_ChildIndices.Get());
        allocator.Deallocate(node);
    }
    allocator.Deallocate(tree->m_NodeArray.Get());
    allocator.Deallocate(tree);
}

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    return AllocateRecord<BlendTreeInput>(allocator, 4);
}

// Frees the record alone; the values and their constant that it points to are left untouched.
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    allocator.Deallocate(input);
}

// Returns null on failure with nothing left allocated. Capacity 0 is valid: the entry array stays
// null and evaluation writes no entry.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = AllocateRecord<BlendTreeOutput>(allocator, 4);
    if (output == nullptr)
        return nullptr;
    if (capacity > 0)
    {
        output->m_OutputBlendArray = AllocateArray<BlendTreeOutputEntry>(allocator, capacity, 4);
        if (output->m_OutputBlendArray == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    output->m_MaxBlendedClip = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_OutputBlendArray);
    allocator.Deallocate(output);
}

// A node's children are nodes of the same tree, so the node count is also enough for the two
// arrays indexed by child. For 0 nodes the record comes back with no arrays, which suffices
// because an empty tree is never walked.
BlendTreeMemory* CreateBlendTreeMemory(uint32_t nodeCount, memory::Allocator& allocator)
{
    BlendTreeMemory* memory = AllocateRecord<BlendTreeMemory>(allocator, 4);
    if (memory == nullptr || nodeCount == 0)
        return memory;
    // The two float arrays are left uninitialized; evaluation has to write each weight before
    // reading it.
    memory->m_NodeWeightArray = static_cast<float*>(allocator.Allocate(sizeof(float) * nodeCount, 4));
    memory->m_ChildWeightArray = static_cast<float*>(allocator.Allocate(sizeof(float) * nodeCount, 4));
    memory->m_ChildInputVectorArray = AllocateArray<Vector2f>(allocator, nodeCount, 4);
    if (memory->m_NodeWeightArray == nullptr || memory->m_ChildWeightArray == nullptr ||
        memory->m_ChildInputVectorArray == nullptr)
    {
        // Some arrays may exist and others be null; the destroy function handles both.
        DestroyBlendTreeMemory(memory, allocator);
        return nullptr;
    }
    memory->m_Count = nodeCount;
    return memory;
}

void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_ChildInputVectorArray);
    allocator.Deallocate(memory->m_ChildWeightArray);
    allocator.Deallocate(memory->m_NodeWeightArray);
    allocator.Deallocate(memory);
}
}
}
