/*
 * Ties each compute buffer record to a device buffer and to a process-wide list of live records.
 * InitBuffer links the record and then creates the device buffer; DestroyBuffer undoes both. An ID
 * of 0 means there is no device buffer, and the data and counter calls then return early.
 */
#include "Runtime/GfxDevice/ComputeBuffer.h"

#include "Runtime/Threads/Mutex.h"

#include <algorithm>

namespace Nerra
{
    namespace
    {
        // The list head and its lock live for the whole process; records unlink themselves.
        struct BufferList
        {
            Mutex lock;
            ListElement head;
        };
        BufferList& GetBufferList()
        {
            // Allocated once and never deleted, so a record destroyed late in process exit still
            // finds a valid lock and head.
            static BufferList* list = new BufferList;
            return *list;
        }
    }

    void ComputeBuffer::InitBuffer(uint32_t count, uint32_t stride, uint32_t flags)
    {
        m_Count = count;
        m_Stride = stride;
        m_Flags = flags;
        m_BufferID = 0;
        m_Link.owner = this;
        {
            // The inner scope releases the lock before the device calls, so other threads are not
            // held up while the buffer is created.
            BufferList& list = GetBufferList();
            MutexAutoLock guard(list.lock);
            m_Link.InsertAfter(list.head);
        }
        GfxDevice& device = GetGfxDevice();
        m_BufferID = device.CreateComputeBufferID();
        device.CreateComputeBuffer(m_BufferID, count, stride, flags);
    }

    void ComputeBuffer::DestroyBuffer()
    {
        // If the device has already gone, only the record's own state is cleared and it is still
        // unlinked.
        if (m_BufferID != 0 && IsGfxDevice())
        {
            GfxDevice& device = GetGfxDevice();
            device.DestroyComputeBuffer(m_BufferID);
            device.FreeComputeBufferID(m_BufferID);
        }
        m_BufferID = 0;
        BufferList& list = GetBufferList();
        MutexAutoLock guard(list.lock);
        m_Link.RemoveFromList();
    }

    void ComputeBuffer::SetData(const void* data, size_t size)
    {
        if (data == nullptr || size == 0 || m_BufferID == 0)
            return;
        // With 10 elements of 16 bytes and 100 bytes offered, the limit is 100 and rounding down
        // passes 96. The zero-stride case is split off because the rounding divides by the stride.
        size_t bytes = std::min(size_t(m_Count) * m_Stride, size);
        bytes = m_Stride == 0 ? 0 : bytes / m_Stride * m_Stride;
        GetGfxDevice().SetComputeBufferData(m_BufferID, data, bytes);
    }

    void ComputeBuffer::CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, uint32_t offset)
    {
        if (source == nullptr || source->m_BufferID == 0 || destination == nullptr || destination->m_BufferID == 0)
            return;
        // A source without a counter flag leaves the destination untouched.
        if (source->m_Flags & kCounterFlags)
            GetGfxDevice().CopyComputeBufferCount(source->m_BufferID, destination->m_BufferID, offset);
    }

    size_t ComputeBuffer::GetLiveCount()
    {
        BufferList& list = GetBufferList();
        MutexAutoLock guard(list.lock);
        size_t count = 0;
        // The list is circular, so the walk ends on returning to the head, and an empty list gives
        // 0 at once.
        for (ListElement* element = list.head.GetNext(); element != &list.head; element = element->GetNext())
            ++count;
        return count;
    }
}
