/*
 * Draws mesh and per-frame geometry through OpenGL ES 3 buffers taken from a shared pool. A mesh
 * holds up to three buffers per vertex stream and steps to another one when the current one is
 * still in use, with a CPU copy beside them to refill from after a context loss. Its draw calls
 * meet in DrawIndexed, which binds a cached vertex array or sets the attributes directly.
 * Per-frame geometry goes through GetChunk, ReleaseChunk and DrawChunk in that order, and drawing
 * gives the chunk up. Draws mark their buffers used, which is what later updates test before
 * writing.
 */
#include "Runtime/GfxDevice/VBOGLES30.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/LoadTiming.h"

#include <algorithm>
#include <cstring>

namespace Nerra
{
    namespace
    {
        // Indexed by the channel's format number, so the order matters; SetSlot falls back to
        // GL_FLOAT for numbers outside 0..3.
        const GLenum kFormatTypes[] = {GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE, GL_BYTE};

        uint32_t StreamUsage(int mode) { return mode == 2 ? kDataBufferDynamicVertices : kDataBufferStaticVertices; }

        // Rounds up to a multiple of 64: 100 bytes become 128, while 128 stays 128 and 0 stays 0.
        size_t RoundUp64(size_t bytes) { return (bytes + 63) & ~size_t(63); }

        // One location of a set-up from a channel's format and dimension.
        void SetSlot(VertexAttributeSetupGLES& setup, int slot, GLuint buffer, const void* pointer, int stride,
                     int format, int dimension)
        {
            // A colour-format channel is passed as four components whatever its dimension says.
            // Formats from the colour one upward are normalised, except at location 0, which
            // always receives raw values.
            setup.Set(slot, buffer, pointer, stride, format >= 0 && format <= 3 ? kFormatTypes[format] : GL_FLOAT,
                      format == kVertexChannelFormatColor ? 4 : dimension,
                      slot != 0 && format >= kVertexChannelFormatColor);
        }

        // Locations fed by the bindings, then the texture units generating from positions or normals.
        // present(channel) tells whether the channel exists; slot(location, channel) fills the location.
        template<class Present, class Slot>
        void FillSetup(const ChannelBindings& channels, Present present, Slot slot)
        {
            // Bindings are written first and texture-coordinate generation second, so a generating
            // unit overwrites whatever the bindings put in its location.
            for (int location = 0; location < kMaxVertexAttributesGLES2; ++location)
            {
                const uint32_t bit = GetShaderChannelBitForLocationGLES2(location);
                // The bit's position is the binding target: location 0 has bit 0x2 and so target
                // 1, location 3 has bit 0x20 and so target 5. The count of trailing zeros is
                // undefined for 0, but the loop stays within the locations that have a bit.
                const int target = __builtin_ctz(bit);
                const int channel = channels.GetSource(target);
                if ((channels.GetTargetMask() & bit) && channel < kVertexChannelCount && present(channel))
                    slot(location, channel);
            }
            const GfxDevice& device = GetGfxDevice();
            // The cap of 8 keeps 3 + unit within locations 3..10, the last ones a set-up has room
            // for.
            const int units = std::min(GetGraphicsCaps().maxTexCoords, 8);
            const bool fromPositions = device.AnyPositionTexGen() && present(kVertexChannelPosition);
            const bool fromNormals = device.AnyNormalTexGen() && present(kVertexChannelNormal);
            for (int unit = 0; unit < units && (fromPositions || fromNormals); ++unit)
            {
                // A unit flagged for both sources takes positions, provided the mesh has them;
                // normals are looked at only afterwards.
                if (fromPositions && device.IsTextureUnitPositionTexGen(unit))
                    slot(3 + unit, kVertexChannelPosition);
                else if (fromNormals && device.IsTextureUnitNormalTexGen(unit))
                    slot(3 + unit, kVertexChannelNormal);
            }
        }

        // Gives up the holder's reference and nulls the pointer, so calling it again or on an
        // empty slot does nothing.
        void ReleaseBuffer(DataBufferGLES30*& buffer)
        {
            if (buffer)
                buffer->Release();
            buffer = nullptr;
        }

        // One half of a dynamic chunk, its vertices or its indices: above the client limit and with mapping
        // allowed, a pooled buffer mapped for writing; otherwise the CPU array, grown to the rounded size.
        template<class T>
        void* OpenChunkPart(std::vector<T>& array, DataBufferGLES30*& buffer, bool& mapped, size_t bytes,
                            uint32_t usage, bool mapping)
        {
            // The rounded size is used for the storage, the mapping and the CPU array alike, so
            // the rounded flush in CloseChunkPart stays inside the mapped range as long as the
            // actual size is not above the requested one.
            const size_t rounded = RoundUp64(bytes);
            if (mapping && bytes > kMaxClientMappedBytesGLES30)
            {
                buffer = GetDataBufferPoolGLES30().Acquire(rounded, usage);
                buffer->EnsureStorage(rounded);
                // With explicit flushing, only the ranges passed to FlushRange are guaranteed to
                // reach the buffer, so a chunk that ends up smaller than requested need not
                // transfer the rest. Invalidating discards the old contents, so nothing can be
                // read back through this pointer.
                void* pointer = buffer->MapRange(
                    0, rounded, GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT);
                mapped = pointer != nullptr;
                if (mapped)
                    return pointer;
                // A failed mapping is not an error for the caller: the buffer goes back and the
                // CPU array below takes its place, to be uploaded or drawn from client memory
                // later.
                ReleaseBuffer(buffer);
            }
            // The array only grows here, and the size is counted in elements: 100 bytes of 16-bit
            // indices round to 128 and need 64 entries.
            array.resize(std::max(rounded / sizeof(T), array.size()));
            return array.data();
        }

        // The half given back with its actual size: a mapped buffer is flushed and unmapped; an unmapped
        // half large enough is written into a pooled buffer, a smaller one stays in client memory.
        template<class T>
        void CloseChunkPart(const std::vector<T>& array, DataBufferGLES30*& buffer, bool& mapped, size_t bytes,
                            uint32_t usage)
        {
            if (mapped)
            {
                // The flush must come before the unmap, because a range can only be flushed while
                // it is mapped.
                buffer->FlushRange(0, RoundUp64(bytes));
                buffer->Unmap();
                mapped = false;
            }
            else if (bytes >= kMinBufferedChunkBytesGLES30)
            {
                // From here on the non-null buffer tells DrawChunk to draw from GL memory; when it
                // stays null the draw reads the array itself, which must then remain untouched
                // until the draw.
                buffer = GetDataBufferPoolGLES30().Acquire(RoundUp64(bytes), usage);
                buffer->Upload(0, bytes, array.data());
            }
        }

        // A pooled index buffer of the usage holding the indices.
        DataBufferGLES30* UploadIndices(const uint16_t* indices, int count, uint32_t usage)
        {
            // A negative count is treated as 0. Each index takes two bytes, so 12 indices upload
            // 24 bytes, and that figure also goes into the frame statistics. The caller owns the
            // returned reference and has to release it.
            const size_t bytes = size_t(std::max(count, 0)) * 2;
            DataBufferGLES30* buffer = GetDataBufferPoolGLES30().Acquire(bytes, usage);
            buffer->Upload(0, bytes, indices);
            GetGfxDevice().GetFrameStats().AddUploadIB(int(bytes));
            return buffer;
        }
    }

    // Needs both the reported capability and a loaded entry point. Map and unmap paths each ask
    // this again, so its answer has to stay the same between the two calls.
    bool IsBufferMappingAllowedGLES30() { return GetGraphicsCaps().hasMapBufferRange && gGLExt->MapBufferRange; }

    // ---- GLES3VBO

    GLES3VBO::~GLES3VBO() { ReleaseBuffers(); }

    DataBufferGLES30* GLES3VBO::AcquireStreamBuffer(unsigned stream) const
    {
        return GetDataBufferPoolGLES30().Acquire(size_t(m_VertexCount) * m_Streams[stream].stride,
                                                 StreamUsage(m_StreamModes[stream]));
    }

    // Deletes the GL names as well as the entries, so it needs the context that made them;
    // Recreate resets the entries by hand instead. Filling starts over at slot 0.
    void GLES3VBO::ClearVertexArrays()
    {
        for (VertexArrayEntry& entry : m_VertexArrays)
        {
            if (entry.vertexArray != 0)
                gGL.DeleteVertexArrays(1, &entry.vertexArray);
            entry = VertexArrayEntry();
        }
        m_NextVertexArray = 0;
    }

    int GLES3VBO::GetVertexArrayCount() const
    {
        return int(std::count_if(std::begin(m_VertexArrays), std::end(m_VertexArrays),
                                 [](const VertexArrayEntry& e) { return e.vertexArray != 0; }));
    }

    // With keepCopies the CPU blocks survive with their capacity, so UpdateVertexData can reuse
    // them, but they no longer count as holding the contents.
    void GLES3VBO::ReleaseStreamBuffers(bool keepCopies)
    {
        for (StreamRecord& record : m_StreamRecords)
        {
            for (DataBufferGLES30*& buffer : record.buffers)
                ReleaseBuffer(buffer);
            if (!keepCopies)
            {
                FreeMemory(record.cpuCopy, kMemVertexData);
                record.cpuCopy = nullptr;
                record.cpuCopyCapacity = 0;
            }
            record.current = 0;
            record.copyHoldsContents = false;
            record.lost = false;
        }
    }

    void GLES3VBO::ReleaseBuffers()
    {
        ReleaseBuffer(m_IndexBuffer);
        ReleaseStreamBuffers();
        ClearVertexArrays();
    }

    // Rewrites the streams without changing the layout or the vertex arrays. The first loop only
    // checks and picks buffers, the second writes; a false return therefore leaves the object as
    // it was, and UpdateVertexData can rebuild it from scratch.
    bool GLES3VBO::UpdateVertexDataInPlace(const VertexBufferData& data)
    {
        const int vertexCount = std::max(data.vertexCount, 0);
        // Cached vertex arrays have the channel offsets and formats baked in, so any difference in
        // the channels forces the full rebuild that clears them.
        if (!std::equal(data.channels, data.channels + kVertexChannelCount, m_Channels))
            return false;
        int chosen[kMaxVertexStreams] = {};
        for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamRecord& record = m_StreamRecords[s];
            const StreamInfo& stream = data.streams[s];
            if (stream.channelMask != m_Streams[s].channelMask || stream.stride != m_Streams[s].stride)
                return false;
            if (stream.channelMask == 0)
                continue;
            // An active stream without a first buffer has never been filled, so there is nothing
            // to reuse.
            if (record.buffers[0] == nullptr)
                return false;
            const size_t size = size_t(vertexCount) * stream.stride;
            chosen[s] = -1;
            // Looks for a writable slot starting at the current one: with current 2 the order is
            // 2, 0, 1. An empty slot counts as free, since a buffer is acquired for it in the
            // second loop. If all three are in use, chosen stays -1 and the rebuild takes over.
            for (int step = 0; step < 3 && chosen[s] < 0; ++step)
            {
                const int index = (record.current + step) % 3;
                const DataBufferGLES30* buffer = record.buffers[index];
                if (buffer == nullptr || !buffer->IsInUse())
                    chosen[s] = index;
            }
            const DataBufferGLES30* buffer = chosen[s] >= 0 ? record.buffers[chosen[s]] : nullptr;
            // Both the chosen buffer and the CPU copy must already be large enough, because the
            // second loop copies without growing either. With stride 32, room for 100 vertices is
            // 3200 bytes, so 80 vertices (2560) pass and 101 (3232) do not.
            if (chosen[s] < 0 || (buffer != nullptr && buffer->GetSize() < size) || record.cpuCopyCapacity < size)
                return false;
        }
        m_VertexCount = vertexCount;
        GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
        for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        {
            StreamRecord& record = m_StreamRecords[s];
            if (m_Streams[s].channelMask == 0)
                continue;
            const size_t size = size_t(m_VertexCount) * m_Streams[s].stride;
            const uint8_t* source = data.buffer ? data.buffer + data.streams[s].offset : nullptr;
            m_Streams[s].offset = data.streams[s].offset;
            // Changing the current slot also changes the key in GetVertexArray, so the next draw
            // picks a vertex array that names this buffer.
            record.current = chosen[s];
            DataBufferGLES30*& buffer = record.buffers[record.current];
            if (buffer == nullptr)
                buffer = AcquireStreamBuffer(s);
            // Without source data the storage is sized but its contents stay undefined, and the
            // CPU copy is flagged as not holding them.
            if (source)
                buffer->Upload(0, size, source);
            else
                buffer->SetData(size, nullptr);
            stats.AddUploadVBO(int(size));
            if (source && size > 0)
                std::memcpy(record.cpuCopy, source, size);
            record.copyHoldsContents = source != nullptr;
            record.lost = false;
        }
        return true;
    }

    void GLES3VBO::UpdateVertexData(const VertexBufferData& data)
    {
        if (!CheckMainThreadGLES("UpdateVertexData"))
            return;
        if (UpdateVertexDataInPlace(data))
            return;
        // The old buffers are given back rather than overwritten, and the vertex arrays go with
        // them because they refer to those buffers by name.
        ReleaseStreamBuffers(true);
        ClearVertexArrays();
        m_VertexCount = std::max(data.vertexCount, 0);
        std::copy(data.channels, data.channels + kVertexChannelCount, m_Channels);
        GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
        for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        {
            StreamRecord& record = m_StreamRecords[s];
            m_Streams[s] = data.streams[s];
            if (m_Streams[s].channelMask == 0)
            {
                FreeMemory(record.cpuCopy, kMemVertexData);
                record.cpuCopy = nullptr;
                record.cpuCopyCapacity = 0;
                continue;
            }
            const size_t size = size_t(m_VertexCount) * m_Streams[s].stride;
            // Each stream gets a GL buffer of its own that starts at the stream's first byte, so
            // the stream offset applies only to the source pointer and not to the attribute
            // offsets.
            const uint8_t* source = data.buffer ? data.buffer + data.streams[s].offset : nullptr;
            record.buffers[0] = AcquireStreamBuffer(s);
            if (source)
                record.buffers[0]->Upload(0, size, source);
            else
                record.buffers[0]->SetData(size, nullptr);
            stats.AddUploadVBO(int(size));
            // An active stream with no vertices still gets a 16-byte block, so its copy pointer is
            // not null.
            const size_t copySize = size > 0 ? size : 16;
            // A kept block is replaced only when it is too small; its old contents are not carried
            // over because they are rewritten or flagged invalid just below.
            if (record.cpuCopy == nullptr || record.cpuCopyCapacity < copySize)
            {
                FreeMemory(record.cpuCopy, kMemVertexData);
                record.cpuCopy = static_cast<uint8_t*>(AllocateMemory(copySize, kMemVertexData, 16));
                record.cpuCopyCapacity = copySize;
            }
            if (source && size > 0)
                std::memcpy(record.cpuCopy, source, size);
            record.copyHoldsContents = source != nullptr;
            record.lost = false;
        }
    }

    void GLES3VBO::UpdateIndexData(const IndexBufferData& data)
    {
        if (!CheckMainThreadGLES("UpdateIndexData"))
            return;
        // Null indices mean an empty index buffer, whatever count was passed.
        const int count = data.indices ? std::max(data.count, 0) : 0;
        if (m_IndexBuffer)
        {
            // An idle buffer that is large enough is rewritten in place, even when the new data is
            // shorter. One that is in use is released and replaced, so draws already issued keep
            // the data they were given.
            if (!m_IndexBuffer->IsInUse() && m_IndexBuffer->GetSize() >= size_t(count) * 2)
            {
                m_IndexBuffer->Upload(0, size_t(count) * 2, data.indices);
                GetGfxDevice().GetFrameStats().AddUploadIB(count * 2);
                m_Indices.assign(data.indices, data.indices + count);
                return;
            }
            ReleaseBuffer(m_IndexBuffer);
        }
        m_IndexBuffer = UploadIndices(data.indices, count,
                                      m_IndicesDynamic ? kDataBufferDynamicIndices : kDataBufferStaticIndices);
        // The CPU copy is needed after the upload too: DrawVBO converts quads from it and checks
        // ranges against it, and Recreate uploads it again.
        m_Indices.assign(data.indices, data.indices + count);
    }

    // Hands out write-only memory for a whole stream: the mapped buffer, or the CPU copy when
    // mapping is not available. The stream must have been set up by UpdateVertexData, and
    // UnmapVertexStream has to follow before the data is drawn.
    bool GLES3VBO::MapVertexStream(VertexStreamData& out, unsigned stream)
    {
        if (!CheckMainThreadGLES("MapVertexStream"))
            return false;
        if (stream >= kMaxVertexStreams || m_StreamRecords[stream].buffers[0] == nullptr)
            return false;
        StreamRecord& record = m_StreamRecords[stream];
        if (record.buffers[record.current]->IsInUse())
        {
            // Steps to the next of the three slots, wrapping from 2 to 0, and fills an empty slot
            // on first use. A stream that is rewritten rarely may thus never own more than one
            // buffer.
            record.current = (record.current + 1) % 3;
            if (record.buffers[record.current] == nullptr)
                record.buffers[record.current] = AcquireStreamBuffer(stream);
        }
        const size_t size = size_t(m_VertexCount) * m_Streams[stream].stride;
        uint8_t* pointer = record.cpuCopy;
        if (IsBufferMappingAllowedGLES30())
        {
            // The whole buffer is invalidated, so the caller must write every vertex; values not
            // written are undefined and do not keep what was there before.
            pointer = static_cast<uint8_t*>(record.buffers[record.current]->MapRange(
                0, size, GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT));
            if (pointer == nullptr)
                return false;
        }
        out.buffer = pointer;
        out.channelMask = m_Streams[stream].channelMask;
        out.stride = m_Streams[stream].stride;
        out.vertexCount = m_VertexCount;
        m_StreamMapped[stream] = 1;
        // Another buffer is current: vertex arrays naming the old one no longer match its key.
        return true;
    }

    void GLES3VBO::UnmapVertexStream(unsigned stream)
    {
        if (!CheckMainThreadGLES("UnmapVertexStream"))
            return;
        if (!IsVertexStreamMapped(stream))
            return;
        StreamRecord& record = m_StreamRecords[stream];
        DataBufferGLES30* buffer = record.buffers[record.current];
        if (IsBufferMappingAllowedGLES30())
            buffer->Unmap();
        else
        {
            // The caller wrote into the CPU copy, so the data reaches GL only through this upload.
            buffer->Upload(0, size_t(m_VertexCount) * m_Streams[stream].stride, record.cpuCopy);
            GetGfxDevice().GetFrameStats().AddUploadVBO(m_VertexCount * m_Streams[stream].stride);
        }
        // Written without the copy when mapped; through it (and uploaded) otherwise.
        record.copyHoldsContents = !IsBufferMappingAllowedGLES30();
        record.lost = false;
        m_StreamMapped[stream] = 0;
    }

    // Counts the GL buffers of the indices and of all stream slots, not the CPU copies kept beside
    // them.
    size_t GLES3VBO::GetRuntimeMemorySize() const
    {
        size_t bytes = m_IndexBuffer ? m_IndexBuffer->GetSize() : 0;
        for (const StreamRecord& record : m_StreamRecords)
            for (const DataBufferGLES30* buffer : record.buffers)
                bytes += buffer ? buffer->GetSize() : 0;
        return bytes;
    }

    // Rebuilds the GL objects after the context was lost, from the stored indices and the CPU
    // copies. Only slot 0 of each stream is filled again; the other two are acquired on demand.
    // Streams whose copy is out of date get storage alone and are reported through
    // IsVertexBufferLost.
    void GLES3VBO::Recreate()
    {
        if (!CheckMainThreadGLES("Recreate"))
            return;
        DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
        DropLostBufferGLES30(m_IndexBuffer);
        m_IndexBuffer = UploadIndices(m_Indices.data(), int(m_Indices.size()),
                                      m_IndicesDynamic ? kDataBufferDynamicIndices : kDataBufferStaticIndices);
        for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        {
            StreamRecord& record = m_StreamRecords[s];
            for (DataBufferGLES30*& buffer : record.buffers)
                DropLostBufferGLES30(buffer);
            record.current = 0;
            const size_t size = size_t(m_VertexCount) * m_Streams[s].stride;
            if (size > 0 && record.cpuCopy)
            {
                record.buffers[0] = pool.Acquire(size, StreamUsage(m_StreamModes[s]));
                // Contents written past the copy went with the context: the owner must write them again.
                if (record.copyHoldsContents)
                    record.buffers[0]->Upload(0, size, record.cpuCopy);
                else
                    record.buffers[0]->SetData(size, nullptr);
                record.lost = !record.copyHoldsContents;
            }
        }
        // The vertex array names went with the context.
        for (VertexArrayEntry& entry : m_VertexArrays)
            entry = VertexArrayEntry();
        // The entries are reset without deleting their names: in the new context the same numbers
        // could belong to other vertex arrays.
        m_NextVertexArray = 0;
    }

    // Returns the GL name of a stream 0 buffer that transform feedback can write to. The current
    // buffer is exchanged if it was acquired for another usage, and if it is in use the next slot
    // is taken, under the same usage rule.
    GLuint GLES3VBO::GetTransformFeedbackTarget()
    {
        StreamRecord& record = m_StreamRecords[0];
        const size_t size = size_t(m_VertexCount) * m_Streams[0].stride;
        DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
        auto replace = [&](DataBufferGLES30*& buffer) {
            ReleaseBuffer(buffer);
            buffer = pool.Acquire(size, kDataBufferTransformFeedback);
            buffer->EnsureStorage(size);
        };
        DataBufferGLES30*& current = record.buffers[record.current];
        if (current == nullptr || current->GetUsage() != kDataBufferTransformFeedback)
            replace(current);
        if (record.buffers[record.current]->IsInUse())
        {
            record.current = (record.current + 1) % 3;
            DataBufferGLES30*& next = record.buffers[record.current];
            if (next == nullptr || next->GetUsage() != kDataBufferTransformFeedback)
                replace(next);
        }
        DataBufferGLES30* target = record.buffers[record.current];
        target->MarkUpdated();
        // The GPU writes the result, so the CPU copy is stale from now on; after a context loss
        // Recreate can only flag the stream as lost.
        record.copyHoldsContents = false;
        record.lost = false;
        return target->GetName();
    }

    bool GLES3VBO::IsVertexBufferLost() const
    {
        return std::any_of(std::begin(m_StreamRecords), std::end(m_StreamRecords),
                           [](const StreamRecord& record) { return record.lost; });
    }

    // Reads the current slot of each stream, so the result holds only until a stream moves to
    // another buffer. A channel whose stream has no current buffer is left out of the set-up. The
    // pointers are byte offsets into that buffer.
    void GLES3VBO::BuildAttributeSetup(const ChannelBindings& channels, VertexAttributeSetupGLES& setup) const
    {
        FillSetup(
            channels,
            [&](int channel) {
                const ChannelInfo& info = m_Channels[channel];
                return info.dimension != 0 && info.stream < kMaxVertexStreams &&
                       m_StreamRecords[info.stream].buffers[m_StreamRecords[info.stream].current] != nullptr;
            },
            [&](int slot, int channel) {
                const ChannelInfo& info = m_Channels[channel];
                const StreamRecord& record = m_StreamRecords[info.stream];
                SetSlot(setup, slot, record.buffers[record.current]->GetName(),
                        reinterpret_cast<const void*>(uintptr_t(info.offset)), m_Streams[info.stream].stride,
                        info.format, info.dimension);
            });
    }

    // Returns a cached vertex array for these bindings and the current buffers, or builds one; 0
    // tells DrawIndexed to set the attributes itself.
    GLuint GLES3VBO::GetVertexArray(const ChannelBindings& channels)
    {
        const GfxDevice& device = GetGfxDevice();
        // Generated coordinates depend on device state that is not part of the key, so a cached
        // array could feed the wrong channel to a location.
        if (device.AnyPositionTexGen() || device.AnyNormalTexGen())
            return 0;
        // One byte per stream holds its slot number 0..2: slots 1, 0, 2, 0 give 0x01000200.
        const uint32_t key = uint32_t(m_StreamRecords[0].current) << 24 | uint32_t(m_StreamRecords[1].current) << 16 |
                             uint32_t(m_StreamRecords[2].current) << 8 | uint32_t(m_StreamRecords[3].current);
        for (const VertexArrayEntry& entry : m_VertexArrays)
            if (entry.vertexArray != 0 && entry.key == key && entry.bindings == channels)
                return entry.vertexArray;
        VertexArrayEntry& entry = m_VertexArrays[m_NextVertexArray];
        // Slots are filled in order and emptied together, so an occupied next slot means the cache
        // is full. Existing entries are not evicted; new combinations then draw without a vertex
        // array.
        if (entry.vertexArray != 0)
            return 0;
        VertexAttributeSetupGLES setup;
        BuildAttributeSetup(channels, setup);
        gGL.GenVertexArrays(1, &entry.vertexArray);
        gGL.BindVertexArray(entry.vertexArray);
        ApplyVertexAttributeSetupGLES(setup, true);
        // Unbound at once, so attribute changes made before the draw do not end up in the cached
        // array.
        gGL.BindVertexArray(0);
        entry.key = key;
        entry.bindings = channels;
        m_NextVertexArray = (m_NextVertexArray + 1) % kVertexArrayCacheSizeGLES30;
        return entry.vertexArray;
    }

    void GLES3VBO::DrawIndexed(DataBufferGLES30* indexBuffer, const ChannelBindings& channels, int topology,
                               int indexCount, size_t indexOffset, int vertexCount)
    {
        if (indexBuffer == nullptr || m_StreamRecords[0].buffers[0] == nullptr)
            return;
        const GLuint vertexArray = GetVertexArray(channels);
        // Target 2 is the one with bit 0x4, which feeds attribute location 1; colour counts as
        // present only if the colour channel itself is bound there.
        SetVertexColorPresent(channels.GetSource(2) == kVertexChannelColor);
        SetTopologyForKey(GetDeviceStateGLES20(), topology);
        if (!GetGfxDevice().TakeDraw())
            return;
        GetGfxDevice().BeforeDrawCall(false);
        if (vertexArray != 0)
            gGL.BindVertexArray(vertexArray);
        else
        {
            VertexAttributeSetupGLES setup;
            BuildAttributeSetup(channels, setup);
            ApplyVertexAttributeSetupGLES(setup);
        }
        // The element buffer binding belongs to the bound vertex array, so this has to follow
        // BindVertexArray. It is cleared again below while that array is still bound, which keeps
        // the cached array from holding on to this index buffer.
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->GetName());
        TimedDrawElements(GetTopologyModeGLES2(topology), indexCount, reinterpret_cast<const void*>(indexOffset),
                          indexCount, topology, vertexCount);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        if (vertexArray != 0)
            gGL.BindVertexArray(0);
        // Marking the current buffers used is what makes later updates and mappings see them as in
        // use and turn to another slot.
        for (const StreamRecord& record : m_StreamRecords)
            if (DataBufferGLES30* buffer = record.buffers[record.current])
                buffer->MarkUsed();
        indexBuffer->MarkUsed();
    }

    void GLES3VBO::DrawTemporaryIndices(const ChannelBindings& channels, const uint16_t* indices, int indexCount,
                                        int topology, int vertexCount)
    {
        // The buffer serves a single draw. DrawIndexed marks it used if it gets as far as drawing,
        // and the reference is given back either way.
        DataBufferGLES30* buffer = UploadIndices(indices, indexCount, kDataBufferDynamicIndices);
        DrawIndexed(buffer, channels, topology, indexCount, 0, vertexCount);
        buffer->Release();
    }

    void GLES3VBO::DrawVBO(const ChannelBindings& channels, int firstIndex, int indexCount, int topology, int,
                           int vertexCount)
    {
        if (!CheckMainThreadGLES("DrawVBO"))
            return;
        // firstIndex is in bytes, and an odd value would point into the middle of a 16-bit index.
        if (indexCount <= 0 || firstIndex < 0 || (firstIndex & 1) != 0)
            return;
        // The range must lie inside the stored indices: quads are converted from them.
        if (size_t(firstIndex) / 2 + size_t(indexCount) > m_Indices.size())
            return;
        if (topology != kPrimitiveQuads)
        {
            // Non-quad topologies draw straight from the stored buffer, where the byte offset can
            // be passed on unchanged.
            DrawIndexed(m_IndexBuffer, channels, topology, indexCount, size_t(firstIndex), vertexCount);
            return;
        }
        // Eight quad indices make 2 quads and so 12 triangle indices; a remainder of fewer than
        // four is dropped. firstIndex is halved to turn bytes into an index position.
        const int quads = indexCount / 4;
        std::vector<uint16_t> triangles(size_t(quads) * 6, 0);
        ConvertQuadsToTriangles(triangles.data(), triangles.size() * 2, m_Indices.data() + firstIndex / 2, quads);
        DrawTemporaryIndices(channels, triangles.data(), int(triangles.size()), kPrimitiveTriangles, vertexCount);
    }

    void GLES3VBO::DrawCustomIndexed(const ChannelBindings& channels, const uint16_t* indices, int indexCount,
                                     int topology, int vertexRangeBegin, int vertexRangeEnd, int)
    {
        if (!CheckMainThreadGLES("DrawCustomIndexed"))
            return;
        if (indices == nullptr || indexCount <= 0)
            return;
        // The topology is passed on without quad conversion, and the width of the vertex range is
        // used as the vertex count in the statistics.
        DrawTemporaryIndices(channels, indices, indexCount, topology, vertexRangeEnd - vertexRangeBegin);
    }

    // ---- DynamicGLES3VBO

    DynamicGLES3VBO::~DynamicGLES3VBO() { ReleaseChunkBuffers(); }

    // Opens a chunk for writing. Vertices and indices are placed independently, so one may be
    // mapped while the other lies in CPU memory. The pointers are good only until ReleaseChunk,
    // and either output may be null if the caller has no use for it.
    bool DynamicGLES3VBO::GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int primitiveKind,
                                   void** outVertices, void** outIndices)
    {
        if (!CheckMainThreadGLES("GetChunk"))
            return false;
        BeginChunk(channelMask, primitiveKind);
        const bool mapping = IsBufferMappingAllowedGLES30();
        // Has to come after BeginChunk, since the stride belongs to the layout of the new chunk.
        const size_t vertexBytes = size_t(std::max(maxVertices, 0)) * m_VertexStride;
        void* vertices =
            OpenChunkPart(m_Vertices, m_VertexBuffer, m_VertexMapped, vertexBytes, kDataBufferDynamicVertices, mapping);
        void* indices = OpenChunkPart(m_Indices, m_IndexBuffer, m_IndexMapped, size_t(std::max(maxIndices, 0)) * 2,
                                      kDataBufferDynamicIndices, mapping);
        if (outVertices)
            *outVertices = vertices;
        if (outIndices)
            *outIndices = indices;
        return true;
    }

    void DynamicGLES3VBO::Recreate()
    {
        if (!CheckMainThreadGLES("Recreate"))
            return;
        ReleaseChunkBuffers();
    }

    // Ends writing and fixes the real sizes, which must not exceed those requested from GetChunk.
    // Both halves are closed even when nothing can be drawn, so no buffer stays mapped; an
    // undrawable chunk is then dropped at once.
    void DynamicGLES3VBO::ReleaseChunk(int actualVertices, int actualIndices)
    {
        if (!CheckMainThreadGLES("ReleaseChunk"))
            return;
        const bool drawable = EndChunk(actualVertices, actualIndices);
        const size_t vertexBytes = size_t(std::max(actualVertices, 0)) * m_VertexStride;
        CloseChunkPart(m_Vertices, m_VertexBuffer, m_VertexMapped, vertexBytes, kDataBufferDynamicVertices);
        CloseChunkPart(m_Indices, m_IndexBuffer, m_IndexMapped, size_t(std::max(actualIndices, 0)) * 2,
                       kDataBufferDynamicIndices);
        if (!drawable)
            ReleaseChunkBuffers();
    }

    void DynamicGLES3VBO::ReleaseChunkBuffers()
    {
        // Unmapping comes first, so that a buffer does not return to the pool while still mapped.
        if (m_VertexMapped && m_VertexBuffer)
            m_VertexBuffer->Unmap();
        if (m_IndexMapped && m_IndexBuffer)
            m_IndexBuffer->Unmap();
        m_VertexMapped = m_IndexMapped = false;
        ReleaseBuffer(m_VertexBuffer);
        ReleaseBuffer(m_IndexBuffer);
        ReleaseBuffer(m_QuadIndexBuffer);
        m_VertexCount = m_IndexCount = 0;
        m_PrimitiveKind = 0;
        // A zero mask is what DrawChunk takes as having no chunk, so a second draw without a new
        // GetChunk does nothing.
        m_ChannelMask = 0;
        m_VertexStride = 0;
        // Clearing a vector keeps its memory, so the next chunk of similar size needs no new
        // allocation.
        m_Vertices.clear();
        m_Indices.clear();
    }

    void DynamicGLES3VBO::DrawChunk(const ChannelBindings& channels)
    {
        if (!CheckMainThreadGLES("DrawChunk"))
            return;
        if (m_Locked || m_ChannelMask == 0 || m_VertexCount <= 0)
        {
            // A chunk still being written is left alone, because the writer holds pointers into
            // it; an empty one is dropped.
            if (!m_Locked)
                ReleaseChunkBuffers();
            return;
        }
        if (!GetGfxDevice().TakeDraw())
        {
            // A refused draw still uses up the chunk, just as a completed one does.
            ReleaseChunkBuffers();
            return;
        }
        const int kind = m_PrimitiveKind;
        const GLuint vertexName = m_VertexBuffer ? m_VertexBuffer->GetName() : 0;
        // With a GL buffer the base is null and the attribute pointers become plain byte offsets;
        // without one they are real addresses in the CPU array and the buffer name is 0.
        const uint8_t* base = m_VertexBuffer ? nullptr : m_Vertices.data();
        VertexAttributeSetupGLES setup;
        FillSetup(
            channels, [&](int channel) { return m_ChunkChannels[channel].dimension != 0; },
            [&](int slot, int channel) {
                const ChannelInfo& info = m_ChunkChannels[channel];
                SetSlot(setup, slot, vertexName, base + info.offset, m_VertexStride, info.format, info.dimension);
            });

        SetTopologyForKey(GetDeviceStateGLES20(), kind >= 0 && kind <= 5 ? kChunkTopologyKeysGLES2[kind] : 0);
        SetVertexColorPresent((m_ChannelMask & (1u << kVertexChannelColor)) != 0);
        GetGfxDevice().BeforeDrawCall(false);
        ApplyVertexAttributeSetupGLES(setup);

        const void* indexSource = nullptr;
        if (m_IndexBuffer)
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer->GetName());
        else
        {
            // A bound element buffer would make GL read the client pointer as an offset, so the
            // binding is cleared before indices are drawn from memory. With a buffer bound, the
            // null indexSource means offset 0.
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            indexSource = m_Indices.empty() ? nullptr : m_Indices.data();
        }
        const int vertices = m_VertexCount;
        const int indices = m_IndexCount;
        GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
        const uint64_t start = GetAbsoluteTimeTicks();
        int primitives = 0;
        switch (kind)
        {
        case 1:
            gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
            primitives = std::max(vertices - 2, 0);
            break;
        case 2:
        {
            // Quads ignore the chunk's own indices and bind a generated list in their place. Eight
            // vertices give 2 quads, 12 indices and 4 triangles, which is the vertices / 2 counted
            // below.
            const int quads = vertices / 4;
            std::vector<uint16_t> quadIndices(size_t(quads) * 6);
            FillQuadIndicesGLES2(quadIndices.data(), quads);
            m_QuadIndexBuffer = UploadIndices(quadIndices.data(), quads * 6, kDataBufferStaticIndices);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer->GetName());
            gGL.DrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
            m_QuadIndexBuffer->MarkUsed();
            primitives = vertices / 2;
            break;
        }
        case 3:
            gGL.DrawElements(GL_TRIANGLE_STRIP, indices, GL_UNSIGNED_SHORT, indexSource);
            // Each index after the second adds a triangle to the strip: 5 indices make 3, and
            // fewer than 3 make none.
            primitives = indices < 3 ? 0 : indices - 2;
            break;
        case 4:
            gGL.DrawElements(GL_LINES, indices, GL_UNSIGNED_SHORT, indexSource);
            primitives = indices;
            break;
        case 5:
            gGL.DrawElements(GL_POINTS, indices, GL_UNSIGNED_SHORT, indexSource);
            primitives = indices * 2;
            break;
        default:
            gGL.DrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, indexSource);
            primitives = indices / 3;
            break;
        }
        // Unbound so that a later draw with client indices is not read as an offset into this
        // buffer.
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Counted as triangles: the primitive counts above are already the kind's.
        stats.AddDrawCall(primitives * 3, kPrimitiveTriangles, vertices, GetAbsoluteTimeTicks() - start);
        if (m_VertexBuffer)
            m_VertexBuffer->MarkUsed();
        if (m_IndexBuffer)
            m_IndexBuffer->MarkUsed();
        // The chunk is spent after one draw. The buffers were marked used just before, so the pool
        // gets them back with their use recorded.
        ReleaseChunkBuffers();
    }
}
