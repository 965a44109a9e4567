#pragma once
// The allocators through which every record of the animation runtime is made: the engine heap under
// a memory label, one caller-supplied buffer, or a chain of large blocks released all at once.

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/kintra/VectorMath.h"

namespace kintra
{
namespace memory
{
    // Allocate answers null when no memory could be obtained; the alignment is a power of two.
    // Deallocate ignores null.
    class Allocator
    {
    public:
        virtual void* Allocate(size_t size, size_t alignment) = 0;
        virtual void Deallocate(void* pointer) = 0;

    protected:
        ~Allocator() = default;
    };

    // The engine heap, every block under one label.
    class KintraAllocator : public Allocator
    {
    public:
        explicit KintraAllocator(MemoryLabel label) : m_Label(label) {}

        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void* pointer) override;

        MemoryLabel GetLabel() const { return m_Label; }

    private:
        MemoryLabel m_Label;
    };

    // Bump allocation inside a buffer the caller owns; Deallocate does nothing.
    class InPlaceAllocator : public Allocator
    {
    public:
        InPlaceAllocator(void* buffer, size_t size)
            : m_Position(static_cast<char*>(buffer)), m_Base(static_cast<char*>(buffer)), m_Size(size)
        {
        }

        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void*) override {}

        char* GetPosition() const { return m_Position; }

    private:
        char* m_Position;
        char* m_Base;
        size_t m_Size;
    };

    // One engine block of a chain: the header, padding up to a 16-byte boundary, the usable bytes.
    struct ChainedAllocatorBlock
    {
        ChainedAllocatorBlock* next;
        char* start;
        size_t size;
    };

    // Bump allocation in a chain of blocks under the label "Animation". Nothing is returned one record
    // at a time: Reset (and the destructor) frees every block.
    class ChainedAllocator : public Allocator
    {
    public:
        // The usable bytes of a block in the header, the header itself and the padding to the
        // first 16-byte boundary after it.
        static constexpr size_t kBlockOverhead = sizeof(ChainedAllocatorBlock) + 15;
        static constexpr size_t kBlockAlignment = 16;

        explicit ChainedAllocator(size_t blockSize) : m_BlockSize(blockSize) {}
        ~ChainedAllocator() { Reset(); }
        ChainedAllocator(const ChainedAllocator&) = delete;
        ChainedAllocator& operator=(const ChainedAllocator&) = delete;

        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void*) override {}

        // Room for size bytes in a block of its own: exactly size usable bytes on an empty chain,
        // else a block of max(block size, size) after the current one. False, with the chain as it
        // was, when the engine has no memory.
        bool Reserve(size_t size);
        void Reset();

        size_t GetBlockSize() const { return m_BlockSize; }
        const ChainedAllocatorBlock* GetHead() const { return m_Head; }
        const ChainedAllocatorBlock* GetCurrentBlock() const { return m_Current; }
        const char* GetPosition() const { return m_Position; }

    private:
        // A block with the given usable size, not yet linked; null on failure.
        static ChainedAllocatorBlock* AllocateBlock(size_t usableSize);
        bool AllocateFirstBlock();
        void AppendBlock(ChainedAllocatorBlock* block);

        ChainedAllocatorBlock* m_Head = nullptr;
        ChainedAllocatorBlock* m_Current = nullptr;
        char* m_Position = nullptr;
        size_t m_BlockSize;
    };
}

    // count elements of T from the allocator at the given alignment (at least T's own), constructed
    // by value; null for a count of 0 or when the allocator has no memory.
    template<typename T>
    T* AllocateArray(memory::Allocator& allocator, uint32_t count, size_t alignment = alignof(T))
    {
        if (count == 0)
            return nullptr;
        void* block = allocator.Allocate(sizeof(T) * size_t(count), alignment < alignof(T) ? alignof(T) : alignment);
        if (block == nullptr)
            return nullptr;
        T* elements = static_cast<T*>(block);
        for (uint32_t i = 0; i < count; ++i)
            new (&elements[i]) T();
        return elements;
    }

    // One value-initialised record of T; null when the allocator has no memory.
    template<typename T>
    T* AllocateRecord(memory::Allocator& allocator, size_t alignment = alignof(T))
    {
        void* block = allocator.Allocate(sizeof(T), alignment < alignof(T) ? alignof(T) : alignment);
        return block == nullptr ? nullptr : new (block) T();
    }

    // count identity transforms at the given alignment; null for a count of 0.
    xform* CreateXformArray(memory::Allocator& allocator, uint32_t count, size_t alignment);
}
