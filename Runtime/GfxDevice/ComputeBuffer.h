#pragma once
// The engine record of a script compute buffer: its size, type flags and device ID, linked into one
// process-wide list. The managed finaliser destroys records on the runtime's finaliser thread while the
// main thread creates others, so the list is guarded by a lock.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstddef>
#include <cstdint>

namespace Nerra
{
    class ComputeBuffer
    {
    public:
        // Type flags that carry a hidden counter (CopyCount reads it).
        enum { kCounterFlags = 2 | 4 };

        ComputeBuffer() = default;
        ~ComputeBuffer() { DestroyBuffer(); }
        ComputeBuffer(const ComputeBuffer&) = delete;
        ComputeBuffer& operator=(const ComputeBuffer&) = delete;

        void InitBuffer(uint32_t count, uint32_t stride, uint32_t flags);
        // Safe on any thread: the device operations it reaches make no GL call. A second call does nothing.
        void DestroyBuffer();
        // Passes at most count × stride bytes, in whole elements.
        void SetData(const void* data, size_t size);
        static void CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t offset);

        uint32_t GetCount() const { return m_Count; }
        uint32_t GetStride() const { return m_Stride; }
        uint32_t GetFlags() const { return m_Flags; }
        ComputeBufferID GetBufferHandle() const { return m_BufferID; }
        bool IsInList() const { return m_Link.IsInList(); }

        // The number of live records (the list walked under its lock).
        static size_t GetLiveCount();

    private:
        struct Link : ListElement
        {
            ComputeBuffer* owner = nullptr;
        };

        uint32_t m_Count = 0;
        uint32_t m_Stride = 0;
        uint32_t m_Flags = 0;
        ComputeBufferID m_BufferID = 0;
        Link m_Link;
    };
}
