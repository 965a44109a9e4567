/*
 * Wraps the engine heap in an allocator that tracks live blocks and can be told to run out, and
 * builds small skeletons from lists of parents and ids. The skeleton helpers accept any kintra
 * allocator, so the same records can be checked for leaks or laid out in a chained block.
 */
#pragma once
// Allocators and records shared by the animation runtime's tests.

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/kintra/Memory.h"
#include "Runtime/Animation/kintra/Skeleton.h"

namespace KintraTest
{
    // The engine heap, counting the live blocks; fails every request once failAfter requests have
    // been served (negative: never).
    class CountingAllocator : public kintra::memory::Allocator
    {
    public:
        explicit CountingAllocator(int failAfter = -1) : m_FailAfter(failAfter) {}
        ~CountingAllocator() = default;

        void* Allocate(size_t size, size_t alignment) override
        {
            // The test comes before the count, so a refused request is not counted as served. With
            // failAfter 0 the first request fails; with 2, two are served and the third fails.
            if (m_FailAfter >= 0 && m_Served >= m_FailAfter)
                return nullptr;
            ++m_Served;
            void* block = m_Heap.Allocate(size, alignment);
            m_Live.insert(block);
            return block;
        }
        void Deallocate(void* pointer) override
        {
            if (pointer == nullptr)
                return;
            m_Live.erase(pointer);
            m_Heap.Deallocate(pointer);
        }

        size_t LiveBlocks() const { return m_Live.size(); }
        int Served() const { return m_Served; }

    private:
        kintra::memory::KintraAllocator m_Heap{kMemAnimation};
        std::set<void*> m_Live;
        int m_FailAfter;
        int m_Served = 0;
    };

    // A skeleton with the given parents (-1 for the root) and ids, from the allocator.
    inline kintra::Skeleton* MakeSkeleton(kintra::memory::Allocator& allocator, const std::vector<int32_t>& parents,
        const std::vector<uint32_t>& ids)
    {
        kintra::Skeleton* skeleton = kintra::AllocateRecord<kintra::Skeleton>(allocator);
        const uint32_t count = uint32_t(parents.size());
        skeleton->m_Count = count;
        skeleton->m_Node = kintra::AllocateArray<kintra::Node>(allocator, count);
        skeleton->m_ID = kintra::AllocateArray<uint32_t>(allocator, count);
        for (uint32_t i = 0; i < count; ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            // A short id list is filled up with the node's index: three parents with ids {11} give
            // 11, 1, 2.
            skeleton->m_ID[i] = i < ids.size() ? ids[i] : i;
        }
        return skeleton;
    }

    inline void DestroySkeleton(kintra::Skeleton* skeleton, kintra::memory::Allocator& allocator)
    {
        // The arrays go first because their pointers are read from the record. No other array is
        // freed, which matches what MakeSkeleton allocates.
        allocator.Deallocate(skeleton->m_Node.Get());
        allocator.Deallocate(skeleton->m_ID.Get());
        allocator.Deallocate(skeleton);
    }
}
