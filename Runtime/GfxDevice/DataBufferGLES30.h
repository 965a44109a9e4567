#pragma once
// GL buffer objects of the OpenGL ES 3 device and the one pool they are recycled through: a released
// buffer waits while the GPU may still read it (two frames), pooled buffers are reused for requests
// between half and all of their size, and idle ones are deleted, sooner when big. Main thread only.

#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace Nerra
{
    class DataBufferPoolGLES30;

    // Usage codes: static / dynamic vertices, transform feedback, static / dynamic indices, static /
    // dynamic uniforms.
    enum DataBufferUsageGLES30
    {
        kDataBufferStaticVertices = 0,
        kDataBufferDynamicVertices,
        kDataBufferTransformFeedback,
        kDataBufferStaticIndices,
        kDataBufferDynamicIndices,
        kDataBufferStaticUniforms,
        kDataBufferDynamicUniforms,
        kDataBufferUsageCount
    };

    class DataBufferGLES30
    {
    public:
        // Generates the GL name; no storage yet. An invalid usage is reported and binds as a copy buffer.
        DataBufferGLES30(DataBufferPoolGLES30& pool, size_t size, uint32_t usage);
        ~DataBufferGLES30();
        DataBufferGLES30(const DataBufferGLES30&) = delete;
        DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

        // (Re)creates the storage with the data (or none).
        void SetData(size_t size, const void* data);
        void EnsureStorage(size_t size);
        // A whole-buffer upload into a buffer without storage creates it with the data in one call.
        void Upload(size_t offset, size_t length, const void* data);
        void* MapRange(size_t offset, size_t length, GLbitfield access);
        void FlushRange(size_t offset, size_t length);
        void Unmap();
        void MarkUpdated();
        void MarkUsed();
        // Whether a draw of the last two frames may still read it.
        bool IsInUse() const;
        // Back to the pool (pending while in use).
        void Release();
        void Destroy();
        // The name becomes 0 without a GL call.
        void Forget() { m_Name = 0; }

        GLuint GetName() const { return m_Name; }
        size_t GetSize() const { return m_Size; }
        uint32_t GetUsage() const { return m_Usage; }
        GLenum GetTarget() const { return m_Target; }
        GLenum GetGLUsage() const { return m_GLUsage; }
        bool HasStorage() const { return m_HasStorage; }
        uint32_t GetCreatedFrame() const { return m_CreatedFrame; }
        uint32_t GetUpdatedFrame() const { return m_UpdatedFrame; }
        uint32_t GetUsedFrame() const { return m_UsedFrame; }

    private:
        DataBufferPoolGLES30& m_Pool;
        GLuint m_Name = 0;
        size_t m_Size;
        uint32_t m_Usage;
        GLenum m_Target;
        GLenum m_GLUsage;
        bool m_HasStorage = false;
        uint32_t m_CreatedFrame = 0;
        uint32_t m_UpdatedFrame = 0;
        uint32_t m_UsedFrame = 0;
    };

    class DataBufferPoolGLES30
    {
    public:
        DataBufferPoolGLES30() = default;
        ~DataBufferPoolGLES30();
        DataBufferPoolGLES30(const DataBufferPoolGLES30&) = delete;
        DataBufferPoolGLES30& operator=(const DataBufferPoolGLES30&) = delete;

        // The first pooled buffer of the usage at least the size and below twice it, else a new one.
        DataBufferGLES30* Acquire(size_t size, uint32_t usage);
        void Release(DataBufferGLES30* buffer);
        // Frame advance: pending buffers no longer in use are pooled; every tenth frame idle ones go.
        void OnEndFrame();
        // Frees every buffer without GL calls (the context is gone); the frame counter stays.
        void Clear();

        uint32_t GetFrame() const { return m_Frame; }
        size_t GetPendingCount() const { return m_Pending.size(); }
        size_t GetFreeCount(uint32_t usage) const { return usage < kDataBufferUsageCount ? m_Free[usage].size() : 0; }

    private:
        void Pool(DataBufferGLES30* buffer);

        uint32_t m_Frame = 0;
        std::vector<DataBufferGLES30*> m_Pending;
        // Per usage, by storage size (equal sizes allowed).
        using FreeMap = std::multimap<size_t, DataBufferGLES30*>;
        FreeMap m_Free[kDataBufferUsageCount];
        // The entries of buffers taken from the pool, kept to pool buffers again without allocating.
        std::vector<FreeMap::node_type> m_SpareEntries;
    };

    DataBufferPoolGLES30& GetDataBufferPoolGLES30();

    // Frees a buffer whose GL name went with the context (no GL call) and nulls the pointer; null is a no-op.
    void DropLostBufferGLES30(DataBufferGLES30*& buffer);
}
