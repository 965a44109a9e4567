/*
 * Produces what a blend tree evaluation reads: the tree constant, a set of parameter values and a
 * table of clips. TreeBuilder hands out an index for each node added, Children ties nodes together
 * by those indices, and Build moves the collected nodes into a tree and empties the builder for
 * the next one. The tests add the root first, so it has index 0. 2D nodes take their pair data
 * from FillPairs, and CopyArray turns vectors into allocator blocks. A built tree belongs to the
 * caller, while Parameters frees its own records and ClipTable holds its clips in vectors.
 */
#pragma once
// Blend trees, parameters and clip tables for the animation runtime's tests. Trees are built node by
// node in array order, every node and array a separate block of the allocator, so
// DestroyBlendTreeConstant frees them.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Animation/kintra/BlendTree.h"
#include "Runtime/Animation/kintra/ValueArray.h"

namespace KintraTest
{
    using namespace kintra::animation;

    template<typename T>
    T* CopyArray(kintra::memory::Allocator& allocator, const std::vector<T>& values)
    {
        // The block comes from the given allocator and passes to the caller, normally by being
        // stored in a node or data record. An empty vector asks for zero elements and the loop
        // then writes nothing.
        T* array = kintra::AllocateArray<T>(allocator, uint32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            array[i] = values[i];
        return array;
    }

    // The pair and neighbour data a tool prepares for a 2D node: every other child is a neighbour.
    // Cartesian pairs: the vector from child i to child j and the inverse of its squared length.
    // Directional pairs: (signed angle from child i to child j, magnitude difference times the pair
    // value), the pair value the inverse of the average magnitude; angle 0 at a child at the origin.
    inline void FillPairs(Blend2dDataConstant* data, const std::vector<Vector2f>& positions, bool directional,
        kintra::memory::Allocator& allocator)
    {
        const uint32_t n = uint32_t(positions.size());
        // Distances from the origin, used below for directional pairs and stored for both forms.
        std::vector<float> magnitudes(n);
        for (uint32_t i = 0; i < n; ++i)
            magnitudes[i] = std::sqrt(positions[i].x * positions[i].x + positions[i].y * positions[i].y);
        std::vector<Vector2f> pairVectors(n * n);
        std::vector<float> pairValues(n * n);
        // The pair from child i to child j sits at i + j * n, so the first child varies fastest.
        // With two children, the pair from 0 to 1 is at index 2 and the one from 1 to 0 at index
        // 1; tests that patch single pairs rely on this layout.
        for (uint32_t j = 0; j < n; ++j)
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                const Vector2f& a = positions[i];
                const Vector2f& b = positions[j];
                if (directional)
                {
                    float angle = 0.0f;
                    if (magnitudes[i] > 0.0f && magnitudes[j] > 0.0f)
                    {
                        const float cosine = (a.x * b.x + a.y * b.y) / (magnitudes[i] * magnitudes[j]);
                        // Rounding can push the cosine of parallel vectors just past 1 or -1,
                        // where acos gives NaN, hence the clamp.
                        angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine)));
                        // acos gives no sign, so the cross product supplies it: negative when b
                        // lies clockwise from a. For exactly opposite children it is zero and the
                        // angle stays +pi in both directions.
                        if (a.x * b.y - a.y * b.x < 0.0f)
                            angle = -angle;
                    }
                    const float sum = magnitudes[i] + magnitudes[j];
                    // Worked example: children at (1, 0) and (0, 2) have magnitudes 1 and 2, so
                    // the value is 2/3 and the pair from the first to the second is (pi/2, 2/3).
                    // The reverse pair is (-pi/2, -2/3). Two children at the origin have a sum of
                    // 0 and take 0 in place of a division by zero.
                    const float value = sum > 0.0f ? 2.0f / sum : 0.0f;
                    pairVectors[i + j * n] = Vector2f(angle, (magnitudes[j] - magnitudes[i]) * value);
                    pairValues[i + j * n] = value;
                }
                else
                {
                    const Vector2f v(b.x - a.x, b.y - a.y);
                    // Coincident children, and a child paired with itself, have length zero and
                    // get an inverse of 0, which avoids infinity.
                    const float squared = v.x * v.x + v.y * v.y;
                    pairVectors[i + j * n] = v;
                    pairValues[i + j * n] = squared > 0.0f ? 1.0f / squared : 0.0f;
                }
            }
        }
        data->m_ChildMagnitudeCount = n;
        data->m_ChildMagnitudeArray = CopyArray(allocator, magnitudes);
        data->m_ChildPairVectorCount = n * n;
        data->m_ChildPairVectorArray = CopyArray(allocator, pairVectors);
        data->m_ChildPairAvgMagInvCount = n * n;
        data->m_ChildPairAvgMagInvArray = CopyArray(allocator, pairValues);
        data->m_ChildNeighborListCount = n;
        MotionNeighborList* lists = CreateMotionNeighborListArray(allocator, n, 4);
        data->m_ChildNeighborListArray = lists;
        // Each list holds n - 1 indices in rising order and leaves out the child itself; a single
        // child gets a count of 0.
        for (uint32_t i = 0; i < n; ++i)
        {
            std::vector<uint32_t> others;
            for (uint32_t j = 0; j < n; ++j)
            {
                if (j != i)
                    others.push_back(j);
            }
            lists[i].m_Count = uint32_t(others.size());
            lists[i].m_NeighborArray = CopyArray(allocator, others);
        }
    }

    // Collects raw node pointers and frees none of them, so a tree that was begun has to be
    // finished with Build and then destroyed by its new owner.
    class TreeBuilder
    {
    public:
        explicit TreeBuilder(kintra::memory::Allocator& allocator) : m_Allocator(allocator) {}

        // A leaf is a node that is never given children. A negative duration makes its clip play
        // backwards. The returned index is what Children expects.
        uint32_t Leaf(int32_t clipID, float duration = 1.0f, bool mirror = false, float cycleOffset = 0.0f)
        {
            BlendTreeNodeConstant* node = Add();
            node->m_ClipID = clipID;
            node->m_Duration = duration;
            node->m_Mirror = mirror;
            node->m_CycleOffset = cycleOffset;
            return Last();
        }

        // An inner 1D node; its children are given with Children once they are added.
        uint32_t Node1d(uint32_t parameter, const std::vector<float>& thresholds)
        {
            // The blend type is not set here: a node keeps the type it was created with, which
            // evaluates as 1D.
            BlendTreeNodeConstant* node = Add();
            node->m_BlendEventID = parameter;
            Blend1dDataConstant* data = kintra::AllocateRecord<Blend1dDataConstant>(m_Allocator);
            data->m_ChildCount = uint32_t(thresholds.size());
            data->m_ChildThresholdArray = CopyArray(m_Allocator, thresholds);
            node->m_Blend1dData = data;
            return Last();
        }

        // An inner 2D node; pairs and neighbours are filled by FillPairs unless noPairs is set.
        uint32_t Node2d(BlendTreeType type, uint32_t parameterX, uint32_t parameterY,
            const std::vector<Vector2f>& positions, bool noPairs = false)
        {
            BlendTreeNodeConstant* node = Add();
            node->m_BlendType = type;
            node->m_BlendEventID = parameterX;
            node->m_BlendEventYID = parameterY;
            Blend2dDataConstant* data = kintra::AllocateRecord<Blend2dDataConstant>(m_Allocator);
            data->m_ChildCount = uint32_t(positions.size());
            data->m_ChildPositionArray = CopyArray(m_Allocator, positions);
            // Only the freeform directional type gets angle pairs; the simple directional type
            // receives the Cartesian form along with the freeform Cartesian one.
            if (!noPairs)
                FillPairs(data, positions, type == kFreeformDirectional2D, m_Allocator);
            node->m_Blend2dData = data;
            return Last();
        }

        // Child k of the list belongs to threshold or position k of the node, so both need the
        // same length and order. Call it once per node, since a second call would replace the
        // array without freeing the first.
        void Children(uint32_t node, const std::vector<uint32_t>& children)
        {
            m_Nodes[node]->m_ChildCount = uint32_t(children.size());
            m_Nodes[node]->m_ChildIndices = CopyArray(m_Allocator, children);
        }

        // Takes indices of the tree still being built; after Build the list is empty and old
        // indices no longer apply.
        BlendTreeNodeConstant* operator[](uint32_t node) { return m_Nodes[node]; }

        BlendTreeConstant* Build()
        {
            BlendTreeConstant* tree = kintra::AllocateRecord<BlendTreeConstant>(m_Allocator);
            tree->m_NodeCount = uint32_t(m_Nodes.size());
            auto* links = kintra::AllocateArray<kintra::OffsetPtr<BlendTreeNodeConstant>>(m_Allocator,
                uint32_t(m_Nodes.size()));
            // Links keep the order of adding, so the indices stored by Children stay valid in the
            // finished tree.
            for (size_t i = 0; i < m_Nodes.size(); ++i)
                links[i] = m_Nodes[i];
            tree->m_NodeArray = links;
            // The tree now holds the nodes. Clearing lets the same builder start another tree with
            // indices from 0.
            m_Nodes.clear();
            return tree;
        }

    private:
        BlendTreeNodeConstant* Add()
        {
            m_Nodes.push_back(CreateBlendTreeNodeConstant(m_Allocator, 4));
            return m_Nodes.back();
        }
        // Meaningful only after Add, because an empty list would wrap around.
        uint32_t Last() const { return uint32_t(m_Nodes.size() - 1); }

        kintra::memory::Allocator& m_Allocator;
        std::vector<BlendTreeNodeConstant*> m_Nodes;
    };

    // Controller parameters: a constant of (id, type) entries and one value array for it.
    class Parameters
    {
    public:
        Parameters(kintra::memory::Allocator& allocator, const std::vector<std::pair<uint32_t, uint32_t>>& entries)
            : m_Allocator(allocator)
        {
            std::vector<uint32_t> types;
            for (const auto& entry : entries)
                types.push_back(entry.second);
            m_Constant = kintra::CreateValueArrayConstantFromTypes(types.data(), uint32_t(types.size()), allocator);
            // The constant is created from types alone, so the IDs are written afterwards, before
            // any lookup by ID.
            for (size_t i = 0; i < entries.size(); ++i)
                m_Constant->m_ValueArray[i].m_ID = entries[i].first;
            m_Values = kintra::CreateValueArray(m_Constant, allocator);
        }
        ~Parameters()
        {
            // Released in reverse order of creation, as the values were created from the constant.
            kintra::DestroyValueArray(m_Values, m_Allocator);
            kintra::DestroyValueArrayConstant(m_Constant, m_Allocator);
        }
        // A copy would hold the same two pointers and free them a second time.
        Parameters(const Parameters&) = delete;
        Parameters& operator=(const Parameters&) = delete;

        const kintra::ValueConstant& Entry(uint32_t id) const
        {
            // The ID has to be one given to the constructor, because the found index is used
            // unchecked.
            return m_Constant->m_ValueArray[kintra::FindValueIndex(m_Constant, id)];
        }
        // Each setter writes to the array of its own type, so it has to match the type the entry
        // was declared with.
        void SetFloat(uint32_t id, float value) { m_Values->m_FloatValues[Entry(id).m_Index] = value; }
        void SetInt(uint32_t id, int32_t value) { m_Values->m_IntValues[Entry(id).m_Index] = value; }
        void SetBool(uint32_t id, bool value) { m_Values->m_BoolValues[Entry(id).m_Index] = value ? 1 : 0; }

        // Public so that a test can hand both pointers to a blend tree input, which only borrows
        // them; this object has to outlive that use.
        kintra::ValueArrayConstant* m_Constant = nullptr;
        kintra::ValueArray* m_Values = nullptr;

    private:
        kintra::memory::Allocator& m_Allocator;
    };

    // A clip table of clips with the given lengths; a negative length gives a missing clip.
    class ClipTable
    {
    public:
        explicit ClipTable(const std::vector<float>& lengths) : m_Clips(lengths.size()), m_Table(lengths.size())
        {
            for (size_t i = 0; i < lengths.size(); ++i)
            {
                // Starting at 0.5 instead of 0 makes the length differ from the stop time: a
                // length of 2 runs from 0.5 to 2.5, so code that took the stop time for the length
                // would be noticed.
                m_Clips[i].m_StartTime = 0.5f;
                m_Clips[i].m_StopTime = 0.5f + lengths[i];
                m_Table[i].m_Clip = lengths[i] < 0.0f ? nullptr : &m_Clips[i];
            }
        }
        const ControllerClip* Get() const { return m_Table.data(); }

    private:
        // The table points into this vector, which therefore must not be resized after
        // construction. A copied ClipTable would still point to the clips of its source.
        std::vector<ClipMuscleConstant> m_Clips;
        std::vector<ControllerClip> m_Table;
    };
}
