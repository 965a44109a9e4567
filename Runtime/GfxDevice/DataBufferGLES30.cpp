/*
 * Wraps GL buffer objects and recycles them by usage and size. Acquire hands a buffer to the
 * caller, who fills or maps it, marks it used when drawing with it and gives it back once through
 * Release; from then on the pool owns it, in the pending list or in a free map. The pool's frame
 * counter is the clock behind the buffers' stamps, so pending buffers move on only when OnEndFrame
 * runs. Buffer calls bind the object to its own target and leave that target at 0 afterwards.
 */
#include "Runtime/GfxDevice/DataBufferGLES30.h"

#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>

namespace Nerra
{
    namespace
    {
        struct UsageGL
        {
            GLenum target, usage;
        };
        // Indexed by the usage code, so the rows must stay in the order of DataBufferUsageGLES30.
        const UsageGL kUsages[kDataBufferUsageCount] = {
            {GL_ARRAY_BUFFER, GL_STATIC_DRAW},          {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
            {GL_TRANSFORM_FEEDBACK_BUFFER, GL_DYNAMIC_COPY}, {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
            {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW}, {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
            {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW}};

        bool ShouldPrune(uint32_t frame, const DataBufferGLES30& buffer)
        {
            // The unsigned difference stays right when the frame counter wraps.
            const uint32_t idle = frame - buffer.GetUsedFrame();
            // Size counts as extra idle time, one frame per 6000 bytes and at most 50. An empty
            // buffer goes after 59 idle frames, one of 60000 bytes after 49, and one of 300000
            // bytes or more after 9.
            const float sizeTerm = std::min(float(buffer.GetSize()) * 0.00016666666f, 50.0f);
            return float(idle) + sizeTerm >= 59.0f;
        }
    }

    DataBufferGLES30::DataBufferGLES30(DataBufferPoolGLES30& pool, size_t size, uint32_t usage)
        : m_Pool(pool), m_Size(size), m_Usage(usage)
    {
        // An invalid usage stays in m_Usage, which later makes Pool delete the buffer instead of
        // keeping it.
        if (usage < kDataBufferUsageCount)
        {
            m_Target = kUsages[usage].target;
            m_GLUsage = kUsages[usage].usage;
        }
        else
        {
            PrintConsole("ERROR: Invalid DataBufferGLES30 binding: %d\n", int(usage));
            PrintConsole("ERROR: Invalid DataBufferGLES30 usage: %d\n", int(usage));
            m_Target = GL_COPY_WRITE_BUFFER;
            m_GLUsage = GL_DYNAMIC_DRAW;
        }
        const uint32_t frame = pool.GetFrame();
        // The used stamp starts at the current frame, so a new buffer counts as in use for two
        // frames even if nothing draws with it.
        m_CreatedFrame = m_UpdatedFrame = m_UsedFrame = frame;
        gGL.GenBuffers(1, &m_Name);
    }

    DataBufferGLES30::~DataBufferGLES30() { Destroy(); }

    // Replaces the whole storage, so the former contents are lost; with null data the new contents
    // are undefined until written.
    void DataBufferGLES30::SetData(size_t size, const void* data)
    {
        gGL.BindBuffer(m_Target, m_Name);
        gGL.BufferData(m_Target, GLsizeiptr(size), data, m_GLUsage);
        gGL.BindBuffer(m_Target, 0);
        m_Size = size;
        m_CreatedFrame = m_Pool.GetFrame();
        m_HasStorage = true;
        // The name may still be registered with its former size, so that record goes before the
        // new one is made.
        UnregisterGLBufferAllocation(m_Name);
        RegisterGLBufferAllocation(m_Name, size, this, __FILE__, __LINE__);
    }

    // Grows but never shrinks. Growing discards the contents, while a large enough buffer is left
    // untouched.
    void DataBufferGLES30::EnsureStorage(size_t size)
    {
        if (!m_HasStorage || m_Size < size)
            SetData(size, nullptr);
    }

    void DataBufferGLES30::Upload(size_t offset, size_t length, const void* data)
    {
        if (!m_HasStorage)
        {
            if (offset == 0 && length == m_Size)
            {
                SetData(length, data);
                return;
            }
            // BufferSubData writes only into existing storage, so a partial first upload allocates
            // all m_Size bytes beforehand.
            SetData(m_Size, nullptr);
        }
        gGL.BindBuffer(m_Target, m_Name);
        gGL.BufferSubData(m_Target, GLintptr(offset), GLsizeiptr(length), data);
        gGL.BindBuffer(m_Target, 0);
        MarkUpdated();
    }

    // The mapping belongs to the buffer object, not to the binding, so the pointer outlives the
    // unbind and is valid until Unmap. Callers must handle null.
    void* DataBufferGLES30::MapRange(size_t offset, size_t length, GLbitfield access)
    {
        if (!m_HasStorage)
            SetData(m_Size, nullptr);
        if (gGLExt->MapBufferRange == nullptr)
            return nullptr;
        gGL.BindBuffer(m_Target, m_Name);
        void* pointer = gGLExt->MapBufferRange(m_Target, GLintptr(offset), GLsizeiptr(length), access);
        gGL.BindBuffer(m_Target, 0);
        return pointer;
    }

    // GL counts the offset from the start of the mapped range: with a range mapped at 256, bytes
    // written at buffer offset 300 are flushed with offset 44.
    void DataBufferGLES30::FlushRange(size_t offset, size_t length)
    {
        if (gGLExt->FlushMappedBufferRange == nullptr)
            return;
        gGL.BindBuffer(m_Target, m_Name);
        gGLExt->FlushMappedBufferRange(m_Target, GLintptr(offset), GLsizeiptr(length));
        gGL.BindBuffer(m_Target, 0);
    }

    void DataBufferGLES30::Unmap()
    {
        if (gGLExt->UnmapBuffer)
        {
            gGL.BindBuffer(m_Target, m_Name);
            gGLExt->UnmapBuffer(m_Target);
            gGL.BindBuffer(m_Target, 0);
        }
        MarkUpdated();
    }

    void DataBufferGLES30::MarkUpdated() { m_UpdatedFrame = m_Pool.GetFrame(); }

    void DataBufferGLES30::MarkUsed() { m_UsedFrame = m_Pool.GetFrame(); }

    // A buffer used in frame 10 is in use in frames 10 and 11 and free from 12 on.
    bool DataBufferGLES30::IsInUse() const { return m_Pool.GetFrame() - m_UsedFrame < 2u; }

    void DataBufferGLES30::Release() { m_Pool.Release(this); }

    // Zeroing the name makes a second call, or the destructor after Forget, do nothing.
    void DataBufferGLES30::Destroy()
    {
        if (m_Name == 0)
            return;
        UnregisterGLBufferAllocation(m_Name);
        gGL.DeleteBuffers(1, &m_Name);
        m_Name = 0;
    }

    DataBufferPoolGLES30::~DataBufferPoolGLES30() { Clear(); }

    DataBufferGLES30* DataBufferPoolGLES30::Acquire(size_t size, uint32_t usage)
    {
        if (usage < kDataBufferUsageCount)
        {
            std::multimap<size_t, DataBufferGLES30*>& free = m_Free[usage];
            auto found = free.lower_bound(size);
            // For a request of 100 bytes, sizes 100 to 199 pass (199 / 2 is 99) and 200 does not.
            // A request of 0 never passes and gets a new buffer.
            if (found != free.end() && found->first / 2 < size)
            {
                DataBufferGLES30* buffer = found->second;
                m_SpareEntries.push_back(free.extract(found));
                return buffer;
            }
        }
        return new DataBufferGLES30(*this, size, usage);
    }

    void DataBufferPoolGLES30::Pool(DataBufferGLES30* buffer)
    {
        if (buffer->GetUsage() >= kDataBufferUsageCount)
        {
            delete buffer;
            return;
        }
        FreeMap& free = m_Free[buffer->GetUsage()];
        if (m_SpareEntries.empty())
        {
            free.emplace(buffer->GetSize(), buffer);
            return;
        }
        FreeMap::node_type entry = std::move(m_SpareEntries.back());
        m_SpareEntries.pop_back();
        // A map key can be changed while its node is outside the map, which lets one node serve a
        // buffer of another size or usage.
        entry.key() = buffer->GetSize();
        entry.mapped() = buffer;
        free.insert(std::move(entry));
    }

    void DataBufferPoolGLES30::Release(DataBufferGLES30* buffer)
    {
        if (buffer == nullptr)
            return;
        if (buffer->IsInUse())
            m_Pending.push_back(buffer);
        else
            Pool(buffer);
    }

    void DataBufferPoolGLES30::OnEndFrame()
    {
        ++m_Frame;
        for (size_t i = 0; i < m_Pending.size();)
        {
            if (m_Pending[i]->IsInUse())
            {
                ++i;
                continue;
            }
            Pool(m_Pending[i]);
            // The last entry fills the gap, and i stays put so that the moved entry is tested too.
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
        }
        if (m_Frame % 10 != 0)
            return;
        for (std::multimap<size_t, DataBufferGLES30*>& free : m_Free)
        {
            for (auto it = free.begin(); it != free.end();)
            {
                if (ShouldPrune(m_Frame, *it->second))
                {
                    delete it->second;
                    it = free.erase(it);
                }
                else
                    ++it;
            }
        }
    }

    // Buffers still held by callers are in neither container, so their holders have to drop them
    // separately.
    void DataBufferPoolGLES30::Clear()
    {
        for (DataBufferGLES30*& buffer : m_Pending)
            DropLostBufferGLES30(buffer);
        m_Pending.clear();
        for (std::multimap<size_t, DataBufferGLES30*>& free : m_Free)
        {
            for (auto& entry : free)
                DropLostBufferGLES30(entry.second);
            free.clear();
        }
    }

    void DropLostBufferGLES30(DataBufferGLES30*& buffer)
    {
        if (buffer == nullptr)
            return;
        // The name is needed to unregister, so this precedes Forget; with the name at 0, the
        // destructor then makes no GL call.
        UnregisterGLBufferAllocation(buffer->GetName());
        buffer->Forget();
        delete buffer;
        buffer = nullptr;
    }

    DataBufferPoolGLES30& GetDataBufferPoolGLES30()
    {
        static DataBufferPoolGLES30* pool = new DataBufferPoolGLES30();
        return *pool;
    }
}
