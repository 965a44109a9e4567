/*
 * Draws static, dynamic and per-frame geometry through OpenGL ES 2, from GL buffers or from client
 * memory. GLES2VBO uploads the CPU copy its base keeps, lets streams be mapped and rewritten, and
 * sends its draws to DrawBuffersGLES2. DynamicGLES2VBO hands out scratch memory in GetChunk, takes
 * it back in ReleaseChunk and draws it in DrawChunk, in that order. Both describe their channels
 * as addresses or buffer offsets and pass them to SetupVertexAttributesGLES2. The mask of enabled
 * attributes is shared by the set-up functions and must match GL, since they switch only what
 * differs.
 */
#include "Runtime/GfxDevice/VBOGLES2.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/LoadTiming.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>

namespace Nerra
{
    namespace
    {
        // Attribute locations enabled by the last set-up.
        uint32_t s_EnabledAttributes = 0;

        // Counted as GL counts them: the colour is four unsigned bytes here, while its default
        // dimension is 1.
        const int kChunkComponents[kVertexChannelCount] = {3, 3, 4, 2, 2, 4};
        const GLenum kChunkTypes[kVertexChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE,
                                                         GL_FLOAT, GL_FLOAT, GL_FLOAT};

        // The GL type of a channel format, 0 for formats GL ES 2 cannot read.
        GLenum ChannelType(int format)
        {
            switch (format)
            {
            case kVertexChannelFormatFloat: return GL_FLOAT;
            case kVertexChannelFormatFloat16: return GLenum(GetGraphicsCaps().halfFloatType);
            case kVertexChannelFormatColor: return GL_UNSIGNED_BYTE;
            case kVertexChannelFormatByte: return GL_BYTE;
            default: return 0;
            }
        }

        // Frees, then allocates exactly the size, when the scratch is smaller.
        void GrowScratch(uint8_t*& scratch, size_t& capacity, size_t size)
        {
            // Old contents are not carried over, and pointers handed out before a growth are
            // dangling after it. A request that fits keeps the block, however much larger it is.
            if (size <= capacity && scratch != nullptr)
                return;
            FreeMemory(scratch, kMemGfxDevice);
            scratch = static_cast<uint8_t*>(AllocateMemory(size, kMemGfxDevice, 32));
            capacity = size;
        }

    }

    // Indexed by chunk primitive kind, 0 to 6; gives the topology key for the device state. Kinds
    // 1 and 3 are both strips (without and with indices), and kinds 0, 2 and 6 are triangle lists.
    const int kChunkTopologyKeysGLES2[7] = {0, 1, 0, 1, 3, 5, 0};

    // Quads are drawn as triangles because ES 2 has no quad primitive, so their indices must be
    // converted before the draw. A topology out of range also falls back to triangles.
    GLenum GetTopologyModeGLES2(int topology)
    {
        static const GLenum kTopologyModes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES,
                                                GL_LINES,     GL_LINE_STRIP,     GL_POINTS};
        return topology >= 0 && topology <= kPrimitivePoints ? kTopologyModes[topology] : GL_TRIANGLES;
    }

    // The indices argument is an address when no element buffer is bound and a byte offset when
    // one is. The stats count may differ from the drawn count: two quads report 8 but draw 12. The
    // ticks measure the GL call on the CPU, not the GPU's work.
    void TimedDrawElements(GLenum mode, int count, const void* indices, int statsCount, int statsTopology,
                           int vertexCount)
    {
        const uint64_t start = GetAbsoluteTimeTicks();
        gGL.DrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
        GetGfxDevice().GetFrameStats().AddDrawCall(statsCount, statsTopology, vertexCount,
                                                   GetAbsoluteTimeTicks() - start);
    }

    uint32_t GetShaderChannelBitForLocationGLES2(int location)
    {
        if (location < 0 || location >= kMaxVertexAttributesGLES2)
            return 0;
        // Locations 0, 1 and 2 give 0x2, 0x4 and 0x8, and locations from 3 on give 0x20, 0x40 and
        // so on; bits 0x1 and 0x10 belong to no location.
        return location < 3 ? 0x2u << location : 0x20u << (location - 3);
    }

    uint32_t GetShaderChannelBitsOfMissingChannelsGLES2(uint32_t missingChannels)
    {
        // Each vertex channel feeds the input its shader channel is bound to by default.
        static_assert(int(kVertexChannelCount) == int(kShaderChannelCount));
        uint32_t bits = 0;
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
            if (missingChannels & (1u << channel))
                bits |= 1u << ChannelBindings::GetDefaultTarget(channel);
        return bits;
    }

    void SetupVertexAttributesGLES2(const ChannelBindings& channels, const VertexAttributeSourcesGLES2& sources,
                                    uint32_t missingChannels)
    {
        const uint32_t active = channels.GetTargetMask() & ~GetShaderChannelBitsOfMissingChannelsGLES2(missingChannels);
        // The channel feeding each location this draw, -1 for none.
        int feeds[kMaxVertexAttributesGLES2];
        uint32_t wanted = 0;
        for (int location = 0; location < kMaxVertexAttributesGLES2; ++location)
        {
            feeds[location] = -1;
            const uint32_t bit = GetShaderChannelBitForLocationGLES2(location);
            // The bit is nonzero for each location in this range, which __builtin_ctz needs;
            // location 3 gives 0x20 and so target 5.
            const int target = __builtin_ctz(bit);
            const int channel = channels.GetSource(target);
            // A lacking channel feeds no location, whatever input it is bound to.
            if ((active & bit) && channel < kVertexChannelCount && (missingChannels & (1u << channel)) == 0)
            {
                feeds[location] = channel;
                wanted |= 1u << location;
            }
        }

        const GfxDevice& device = GetGfxDevice();
        const GraphicsCaps& caps = GetGraphicsCaps();
        const int units = std::min(caps.maxTexCoords, kMaxVertexAttributesGLES2 - 3);
        const uint32_t required = channels.GetSourceMask() & ~missingChannels;
        const bool fromPositions = device.AnyPositionTexGen() && (required & (1u << kVertexChannelPosition));
        const bool fromNormals = device.AnyNormalTexGen() && (required & (1u << kVertexChannelNormal));
        // A texture unit that generates its coordinates reads positions or normals instead of a UV
        // channel, so its location is fed again here, over the choice made above. If a unit is
        // marked for both and positions are available, positions win.
        for (int unit = 0; unit < units && (fromPositions || fromNormals); ++unit)
        {
            int channel = -1;
            if (fromPositions && device.IsTextureUnitPositionTexGen(unit))
                channel = kVertexChannelPosition;
            else if (fromNormals && device.IsTextureUnitNormalTexGen(unit))
                channel = kVertexChannelNormal;
            if (channel < 0)
                continue;
            feeds[3 + unit] = channel;
            wanted |= 1u << (3 + unit);
        }

        // Arrays are switched on or off only where the last set-up differs, but the pointers are
        // set each time, as the addresses or the bound buffer may have changed.
        for (int location = 0; location < kMaxVertexAttributesGLES2; ++location)
        {
            const uint32_t bit = 1u << location;
            const int channel = feeds[location];
            if (channel >= 0)
            {
                if ((s_EnabledAttributes & bit) == 0)
                    gGL.EnableVertexAttribArray(GLuint(location));
                const GLenum type = sources.types[channel];
                // Location 1 carries the colour input, so its bytes 0 to 255 reach the shader as 0
                // to 1. Location 0 is passed unscaled, and elsewhere only GL_BYTE data is
                // normalized; for floats the flag has no effect.
                const GLboolean normalized =
                    location == 0 ? GL_FALSE : (location == 1 || type == GL_BYTE) ? GL_TRUE : GL_FALSE;
                gGL.VertexAttribPointer(GLuint(location), sources.components[channel], type, normalized,
                                        sources.strides[channel], sources.pointers[channel]);
            }
            else if (s_EnabledAttributes & bit)
                gGL.DisableVertexAttribArray(GLuint(location));
        }
        s_EnabledAttributes = wanted;
    }

    void ApplyVertexAttributeSetupGLES(const VertexAttributeSetupGLES& setup, bool intoVertexArray)
    {
        // A new vertex array starts with its attributes off and keeps its own enable state, so the
        // shared mask is neither read nor changed when recording into one.
        const uint32_t enabled = intoVertexArray ? 0u : s_EnabledAttributes;
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        GLuint bound = 0;
        for (int location = 0; location < kMaxVertexAttributesGLES2; ++location)
        {
            const uint32_t bit = 1u << location;
            if (setup.mask & bit)
            {
                if ((enabled & bit) == 0)
                    gGL.EnableVertexAttribArray(GLuint(location));
                // VertexAttribPointer captures the buffer bound at that moment, so the binding
                // must be right before each call; it is changed only when a location uses another
                // buffer than the one before.
                if (setup.buffers[location] != bound)
                {
                    bound = setup.buffers[location];
                    gGL.BindBuffer(GL_ARRAY_BUFFER, bound);
                }
                gGL.VertexAttribPointer(GLuint(location), setup.components[location], setup.types[location],
                                        setup.normalized[location] ? GL_TRUE : GL_FALSE, setup.strides[location],
                                        setup.pointers[location]);
            }
            else if (enabled & bit)
                gGL.DisableVertexAttribArray(GLuint(location));
        }
        if (bound != 0)
            gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        if (!intoVertexArray)
            s_EnabledAttributes = setup.mask;
    }

    void ResetVertexAttributesGLES2()
    {
        // Locations 0 to 2 and those of the texture units are switched off whatever the mask says,
        // so the result holds even if GL's state was changed elsewhere.
        gGL.DisableVertexAttribArray(0);
        gGL.DisableVertexAttribArray(2);
        gGL.DisableVertexAttribArray(1);
        const GraphicsCaps& caps = GetGraphicsCaps();
        uint32_t disabled = 0x7;
        for (int unit = 0; unit < caps.maxTexCoords && 3 + unit < caps.maxVertexAttribs; ++unit)
        {
            gGL.DisableVertexAttribArray(GLuint(3 + unit));
            disabled |= 1u << (3 + unit);
        }
        // A location past the units may still be on from the last draw; left on, GL would keep reading
        // client memory that may be gone.
        for (int location = 3; location < kMaxVertexAttributesGLES2; ++location)
            if ((s_EnabledAttributes & ~disabled) & (1u << location))
                gGL.DisableVertexAttribArray(GLuint(location));
        s_EnabledAttributes = 0;
    }

    uint32_t GetEnabledVertexAttributesGLES2() { return s_EnabledAttributes; }

    // ---- GLES2VBO

    GLES2VBO::~GLES2VBO() { ReleaseBuffers(); }

    void GLES2VBO::DeleteIndexBuffer()
    {
        DeleteRegisteredGLBuffer(m_IndexBuffer);
        m_IndexBufferSize = 0;
    }

    void GLES2VBO::ReleaseBuffers()
    {
        for (int i = 0; i < 3; ++i)
            DeleteRegisteredGLBuffer(m_VertexBuffers[i]);
        DeleteIndexBuffer();
        m_VertexBufferSize = 0;
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    void GLES2VBO::UpdateVertexData(const VertexBufferData& data)
    {
        if (!CheckMainThreadGLES("UpdateVertexData"))
            return;
        CopyAllVertexData(data);
        // Kept apart from the base's size, which drops to 0 when the CPU copy is unloaded, while
        // mapping still needs the uploaded size.
        m_VertexDataSize = GetVertexDataSize();
        UploadVertexBuffers(m_VertexDataSize > m_VertexBufferSize);
    }

    // A stream in mode 2 makes the buffer dynamic: it then has three GL buffers that
    // MapVertexStream cycles through, so that a write need not go to the one the last draw used.
    // Otherwise there is one. Names without storage force a reallocation, as BufferSubData can
    // only write into existing storage.
    void GLES2VBO::UploadVertexBuffers(bool reallocate)
    {
        const bool dynamic = HasStreamWithMode(2);
        const int count = dynamic ? 3 : 1;
        if (m_VertexBuffers[0] == 0)
        {
            gGL.GenBuffers(count, m_VertexBuffers);
            reallocate = true;
        }
        else if (dynamic && m_VertexBuffers[1] == 0)
        {
            gGL.GenBuffers(2, m_VertexBuffers + 1);
            reallocate = true;
        }
        else if (!dynamic && m_VertexBuffers[1] != 0)
        {
            DeleteRegisteredGLBuffer(m_VertexBuffers[1]);
            DeleteRegisteredGLBuffer(m_VertexBuffers[2]);
        }
        m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        // Small dynamic data is drawn straight from the CPU copy. The names still exist then but
        // get no upload, and the copy must stay loaded.
        m_UsesVertexBuffer = !(dynamic && m_VertexDataSize <= kMaxClientDynamicBytesGLES2);

        if (m_UsesVertexBuffer)
        {
            GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
            // Each buffer gets the full data, so streams that are not mapped later are present in
            // whichever buffer is current.
            for (int i = 0; i < count; ++i)
            {
                gGL.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
                if (reallocate)
                {
                    gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_VertexDataSize), GetVertexData(), m_VertexUsage);
                    UnregisterGLBufferAllocation(m_VertexBuffers[i]);
                    RegisterGLBufferAllocation(m_VertexBuffers[i], m_VertexDataSize, this, __FILE__, __LINE__);
                }
                else
                    gGL.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_VertexDataSize), GetVertexData());
                stats.AddUploadVBO(int(m_VertexDataSize));
            }
            if (reallocate)
                m_VertexBufferSize = m_VertexDataSize;
            // The CPU bytes are kept only for buffers with a stream in mode 1 or 2; draws from a
            // GL buffer need just the offsets. This must stay inside the branch, as client-memory
            // draws read the copy.
            if (!HasStreamWithMode(1) && !HasStreamWithMode(2))
                UnloadSourceVertices();
        }
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        m_CurrentBuffer = 0;
    }

    void GLES2VBO::UpdateIndexData(const IndexBufferData& data)
    {
        if (!CheckMainThreadGLES("UpdateIndexData"))
            return;
        // The pointer is kept, not the indices: client draws, quads and Recreate read through it
        // later, so the caller's array must stay alive as long as this buffer may use it.
        m_IndexData = data.indices;
        m_IndexCount = data.indices ? std::max(data.count, 0) : 0;
        UploadIndexBuffer();
    }

    void GLES2VBO::UploadIndexBuffer()
    {
        const size_t bytes = size_t(m_IndexCount) * 2;
        m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        // Small dynamic indices stay in client memory; without an index buffer DrawVBO draws from
        // m_IndexData.
        m_UsesIndexBuffer = !(m_IndicesDynamic && bytes <= kMaxClientDynamicBytesGLES2);
        if (!m_UsesIndexBuffer)
        {
            DeleteIndexBuffer();
            return;
        }
        if (m_IndexBuffer == 0)
            gGL.GenBuffers(1, &m_IndexBuffer);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), m_IndexData, m_IndexUsage);
        UnregisterGLBufferAllocation(m_IndexBuffer);
        RegisterGLBufferAllocation(m_IndexBuffer, bytes, this, __FILE__, __LINE__);
        GetGfxDevice().GetFrameStats().AddUploadIB(int(bytes));
        m_IndexBufferSize = bytes;
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // Uses a range map if there is one, else a map of the whole buffer, else the CPU copy. A GL
    // map gives write-only memory whose old contents may be gone, so the caller must write the
    // full stream.
    bool GLES2VBO::MapVertexStream(VertexStreamData& out, unsigned stream)
    {
        if (!CheckMainThreadGLES("MapVertexStream"))
            return false;
        if (stream >= kMaxVertexStreams)
            return false;
        const bool rotates = HasStreamWithMode(2) && m_VertexBuffers[1] != 0;
        // Moves on to the next of the three buffers at each map: 0, 1, 2, then 0 again. Later
        // draws use m_CurrentBuffer, and the unmap counts on it being unchanged.
        m_CurrentBuffer = rotates ? (m_CurrentBuffer + 1) % 3 : 0;
        const StreamInfo& info = m_Streams[stream];
        const size_t size = size_t(m_VertexCount) * info.stride;
        // The data size is rounded up to 16, so a single stream of 5 vertices at stride 12 has 60
        // bytes against 64 and is not whole; it is mapped as a range, or through the CPU copy.
        const bool whole = info.offset == 0 && size == m_VertexDataSize;
        const GraphicsCaps& caps = GetGraphicsCaps();
        const bool ranges = caps.hasMapBufferRange && gGLExt->MapBufferRange;
        const bool wholeMap = whole && caps.hasMapBuffer && gGLExt->MapBuffer;
        if (!m_UsesVertexBuffer || !(ranges || wholeMap))
            return BufferedVBO::MapVertexStream(out, stream);

        gGL.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
        uint8_t* mapped = nullptr;
        if (ranges)
        {
            // Invalidating lets the driver hand out fresh memory rather than wait for earlier
            // draws. When the stream is not the whole buffer only its range may be dropped, or the
            // data of other streams would be lost.
            const GLbitfield access =
                GL_MAP_WRITE_BIT | (whole ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_INVALIDATE_RANGE_BIT);
            mapped = static_cast<uint8_t*>(
                gGLExt->MapBufferRange(GL_ARRAY_BUFFER, GLintptr(info.offset), GLsizeiptr(size), access));
        }
        else
        {
            mapped = static_cast<uint8_t*>(gGLExt->MapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
            if (mapped)
                mapped += info.offset;
        }
        if (mapped == nullptr)
            return false;
        out.buffer = mapped;
        out.channelMask = info.channelMask;
        out.stride = info.stride;
        out.vertexCount = m_VertexCount;
        // The GL memory is about to become newer than the CPU copy, so the copy goes; a map that
        // falls back to the base then fails until new data is supplied.
        UnloadSourceVertices();
        m_StreamMapped[stream] = 1;
        m_MappedWhole = !ranges;
        return true;
    }

    void GLES2VBO::UnmapVertexStream(unsigned stream)
    {
        if (!CheckMainThreadGLES("UnmapVertexStream"))
            return;
        if (!IsVertexStreamMapped(stream))
            return;
        BufferedVBO::UnmapVertexStream(stream);
        if (!m_UsesVertexBuffer)
            return;
        gGL.BindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
        // The same test as in the map: memory mapped by GL is unmapped; otherwise the writes went
        // to the CPU copy, and the full copy is uploaded, not just this stream.
        if ((GetGraphicsCaps().hasMapBufferRange && gGLExt->MapBufferRange) || m_MappedWhole)
        {
            if (gGLExt->UnmapBuffer)
                gGLExt->UnmapBuffer(GL_ARRAY_BUFFER);
        }
        else if (GetVertexData() != nullptr)
            gGL.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_VertexDataSize), GetVertexData());
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        m_MappedWhole = false;
    }

    bool GLES2VBO::IsVertexBufferLost() const { return m_UsesVertexBuffer && m_VertexBuffers[m_CurrentBuffer] == 0; }

    bool GLES2VBO::IsIndexBufferLost() const { return m_UsesIndexBuffer && m_IndexBuffer == 0; }

    void GLES2VBO::MarkBuffersLost()
    {
        // The names went with the context; their registrations go too, so that new names may reuse them.
        for (GLuint& name : m_VertexBuffers)
        {
            UnregisterGLBufferAllocation(name);
            name = 0;
        }
        UnregisterGLBufferAllocation(m_IndexBuffer);
        m_IndexBuffer = 0;
        m_IndexBufferSize = 0;
        m_VertexBufferSize = 0;
        // Client-memory vertices are dropped as well. With the flag set and the names 0, the
        // buffer reports itself lost and draws nothing until UpdateVertexData supplies data again.
        if (!m_UsesVertexBuffer)
        {
            UnloadSourceVertices();
            m_UsesVertexBuffer = true;
        }
        m_UsesIndexBuffer = true;
    }

    void GLES2VBO::Recreate()
    {
        if (!CheckMainThreadGLES("Recreate"))
            return;
        // Only a buffer that was in GL and still has its CPU copy gets its vertices back here;
        // others stay lost until UpdateVertexData. Indices come back from the caller's array.
        MarkBuffersLost();
        if (GetVertexData() != nullptr)
            UploadVertexBuffers(true);
        if (m_IndexData != nullptr)
            UploadIndexBuffer();
    }

    void GLES2VBO::DrawVBO(const ChannelBindings& channels, int firstIndex, int indexCount, int topology, int,
                           int vertexCount)
    {
        if (!CheckMainThreadGLES("DrawVBO"))
            return;
        // firstIndex is a byte offset, two bytes an index, so an odd value cannot start one.
        // Offset 12 with 6 indices uses indices 6 to 11 and needs at least 12 stored.
        if (indexCount <= 0 || firstIndex < 0 || (firstIndex & 1) != 0)
            return;
        // The range must lie inside the stored indices: client draws and quads read them.
        if (size_t(firstIndex) / 2 + size_t(indexCount) > size_t(m_IndexCount))
            return;
        const GLuint vertexBuffer = m_UsesVertexBuffer ? m_VertexBuffers[m_CurrentBuffer] : 0;
        // Quads need converted indices, so they are read from the caller's array even when an
        // index buffer exists.
        if (topology == kPrimitiveQuads || m_IndexBuffer == 0)
        {
            if (m_IndexData == nullptr)
                return;
            DrawClientIndices(channels, m_IndexData + firstIndex / 2, indexCount, topology, vertexCount);
            return;
        }
        DrawBuffersGLES2(vertexBuffer, m_IndexBuffer, channels, reinterpret_cast<const void*>(uintptr_t(firstIndex)),
                         indexCount, topology, vertexCount);
    }

    void GLES2VBO::DrawCustomIndexed(const ChannelBindings& channels, const uint16_t* indices, int indexCount,
                                     int topology, int, int, int vertexCount)
    {
        if (!CheckMainThreadGLES("DrawCustomIndexed"))
            return;
        if (indices == nullptr || indexCount <= 0)
            return;
        DrawClientIndices(channels, indices, indexCount, topology, vertexCount);
    }

    void GLES2VBO::DrawClientIndices(const ChannelBindings& channels, const uint16_t* indices, int indexCount,
                                     int topology, int vertexCount)
    {
        const GLuint vertexBuffer = m_UsesVertexBuffer ? m_VertexBuffers[m_CurrentBuffer] : 0;
        if (topology != kPrimitiveQuads)
        {
            DrawBuffersGLES2(vertexBuffer, 0, channels, indices, indexCount, topology, vertexCount);
            return;
        }
        // Eight indices make 2 quads, 24 bytes and 12 triangle indices; indices past the last full
        // quad are dropped.
        const int quads = indexCount / 4;
        const size_t bytes = size_t(quads) * 12;
        uint16_t* triangles = static_cast<uint16_t*>(AllocateMemory(bytes > 0 ? bytes : 2, kMemTempAlloc));
        ConvertQuadsToTriangles(triangles, bytes, indices, quads);
        // indexCount still counts quad corners; DrawBuffersGLES2 works out the drawn count itself.
        // The temporary array can be freed right after, because GL reads client indices before
        // DrawElements returns.
        DrawBuffersGLES2(vertexBuffer, 0, channels, triangles, indexCount, topology, vertexCount);
        FreeMemory(triangles, kMemTempAlloc);
    }

    void GLES2VBO::DrawBuffersGLES2(GLuint vertexBuffer, GLuint indexBuffer, const ChannelBindings& channels,
                                    const void* indices, int indexCount, int topology, int vertexCount)
    {
        // Lost buffers, or no data yet: client pointers would be null.
        if (vertexBuffer == 0 && GetVertexData() == nullptr)
            return;
        uint32_t present = 0;
        for (const StreamInfo& stream : m_Streams)
            present |= stream.channelMask;
        const uint32_t missing = channels.GetSourceMask() & ~present;

        SetVertexColorPresent(channels.GetSource(2) == kVertexChannelColor);

        // Both bindings come before the attribute set-up and the draw, which take their pointers
        // as offsets or addresses according to them; 0 selects client memory.
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gGL.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        VertexAttributeSourcesGLES2 sources;
        int offsets[kVertexChannelCount];
        GetChannelOffsets(offsets, sources.strides);
        // In a GL buffer the data starts at offset 0, so the channel offsets serve as pointers; in
        // client memory they are added to the start of the CPU copy.
        const uint8_t* base = vertexBuffer != 0 ? nullptr : GetVertexData();
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            const ChannelInfo& info = m_Channels[channel];
            if (info.dimension == 0)
                continue;
            if (vertexBuffer != 0)
                sources.pointers[channel] = reinterpret_cast<const void*>(uintptr_t(offsets[channel]));
            else
                sources.pointers[channel] = base ? base + offsets[channel] : nullptr;
            sources.components[channel] = info.format == kVertexChannelFormatColor ? 4 : info.dimension;
            sources.types[channel] = ChannelType(info.format);
            if (sources.types[channel] == 0)
                ErrorString("Vertex channel has invalid type for GLES");
        }
        SetupVertexAttributesGLES2(channels, sources, missing);
        SetTopologyForKey(GetDeviceStateGLES20(), topology);
        if (!GetGfxDevice().TakeDraw())
            return;
        GetGfxDevice().BeforeDrawCall(false);

        // Must agree with the conversion in DrawClientIndices: 10 quad indices give 10 / 4 * 6 =
        // 12, not 15.
        const int drawn = topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
        TimedDrawElements(GetTopologyModeGLES2(topology), drawn, indices, indexCount, topology, vertexCount);
    }

    // ---- DynamicGLES2VBO

    DynamicGLES2VBO::DynamicGLES2VBO()
    {
        GrowScratch(m_Vertices, m_VertexCapacity, kInitialVertexScratch);
        GrowScratch(m_Indices, m_IndexCapacity, kInitialIndexScratch);
    }

    DynamicGLES2VBO::~DynamicGLES2VBO()
    {
        FreeMemory(m_Vertices, kMemGfxDevice);
        FreeMemory(m_Indices, kMemGfxDevice);
        DeleteRegisteredGLBuffer(m_QuadIndexBuffer);
        FreeMemory(m_QuadIndices, kMemGfxDevice);
    }

    void DynamicGLES2VBO::Recreate()
    {
        if (!CheckMainThreadGLES("Recreate"))
            return;
        // The name is forgotten rather than deleted, as it belonged to the old context;
        // GetQuadIndexBuffer makes a new one from the index array still in memory.
        UnregisterGLBufferAllocation(m_QuadIndexBuffer);
        m_QuadIndexBuffer = 0;
    }

    void* DynamicGLES2VBO::GetVertexScratch(size_t size)
    {
        // This is the same block that chunks are written to, so growing it here invalidates the
        // pointers of an earlier chunk.
        GrowScratch(m_Vertices, m_VertexCapacity, size);
        return m_Vertices;
    }

    void* DynamicGLES2VBO::GetIndexScratch(size_t size)
    {
        GrowScratch(m_Indices, m_IndexCapacity, size);
        return m_Indices;
    }

    bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int primitiveKind,
                                   void** outVertices, void** outIndices)
    {
        if (!CheckMainThreadGLES("GetChunk"))
            return false;
        BeginChunk(channelMask, primitiveKind);
        size_t vertexBytes = 0, indexBytes = 0;
        GetDynamicChunkSizes(channelMask, maxVertices, maxIndices, primitiveKind, vertexBytes, indexBytes);
        GrowScratch(m_Vertices, m_VertexCapacity, vertexBytes);
        if (indexBytes != 0)
            GrowScratch(m_Indices, m_IndexCapacity, indexBytes);
        if (outVertices)
            *outVertices = m_Vertices;
        if (outIndices)
            *outIndices = m_Indices;
        return true;
    }

    void DynamicGLES2VBO::ReleaseChunk(int actualVertices, int actualIndices)
    {
        if (!CheckMainThreadGLES("ReleaseChunk"))
            return;
        const bool drawable = EndChunk(actualVertices, actualIndices);
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
            m_ChannelPointers[channel] =
                m_ChunkChannels[channel].dimension ? m_Vertices + m_ChunkChannels[channel].offset : nullptr;
        // DrawChunk tests for a cleared mask to skip a chunk with nothing to draw.
        if (!drawable)
            m_ChannelMask = 0;
    }

    // Quad 1 starts at vertex 4 and gives 5, 6, 4, 6, 7, 4: the triangle of its first three
    // corners, then that of its first, third and last. Indices are 16-bit, so they wrap beyond
    // 16384 quads.
    void FillQuadIndicesGLES2(uint16_t* out, int quadCount)
    {
        for (int q = 0; q < quadCount; ++q)
        {
            const uint16_t v = uint16_t(q * 4);
            const uint16_t quad[6] = {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v};
            out = std::copy(quad, quad + 6, out);
        }
    }

    GLuint DynamicGLES2VBO::GetQuadIndexBuffer()
    {
        // The buffer is made for the first quad chunk and then reused. Creation leaves it bound
        // but this early return does not bind it, so DrawChunk binds the result itself.
        if (m_QuadIndexBuffer != 0)
            return m_QuadIndexBuffer;
        const size_t bytes = size_t(kQuadIndexBufferQuadsGLES2) * 6 * sizeof(uint16_t);
        if (m_QuadIndices == nullptr)
        {
            m_QuadIndices = static_cast<uint16_t*>(AllocateMemory(bytes, kMemGfxDevice));
            FillQuadIndicesGLES2(m_QuadIndices, kQuadIndexBufferQuadsGLES2);
        }
        gGL.GenBuffers(1, &m_QuadIndexBuffer);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), m_QuadIndices, GL_STATIC_DRAW);
        RegisterGLBufferAllocation(m_QuadIndexBuffer, bytes, this, __FILE__, __LINE__);
        return m_QuadIndexBuffer;
    }

    void DynamicGLES2VBO::DrawChunk(const ChannelBindings& channels)
    {
        if (!CheckMainThreadGLES("DrawChunk"))
            return;
        // A chunk must have been released and be drawable. Drawing changes none of these fields,
        // so the same chunk can be drawn more than once while its memory is left alone.
        if (m_Locked || m_ChannelMask == 0 || m_PrimitiveKind < 0 || m_PrimitiveKind > 6)
            return;
        if (!GetGfxDevice().TakeDraw())
            return;
        const int kind = m_PrimitiveKind;
        if (kind == 2)
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, GetQuadIndexBuffer());
        else
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);

        SetTopologyForKey(GetDeviceStateGLES20(), kChunkTopologyKeysGLES2[kind]);
        SetVertexColorPresent((m_ChannelMask & (1u << kVertexChannelColor)) != 0);
        GetGfxDevice().BeforeDrawCall(false);

        VertexAttributeSourcesGLES2 sources;
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            sources.pointers[channel] = m_ChannelPointers[channel];
            sources.strides[channel] = m_VertexStride;
            sources.components[channel] = kChunkComponents[channel];
            sources.types[channel] = kChunkTypes[channel];
        }
        SetupVertexAttributesGLES2(channels, sources, channels.GetSourceMask() & ~m_ChannelMask);

        const int vertices = m_VertexCount;
        const int indices = m_IndexCount;
        switch (kind)
        {
        case 1:
        {
            const uint64_t start = GetAbsoluteTimeTicks();
            gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
            GetGfxDevice().GetFrameStats().AddDrawCall(vertices, kPrimitiveTriangleStrip, vertices,
                                                       GetAbsoluteTimeTicks() - start);
            break;
        }
        case 2:
        {
            // The shared buffer holds a fixed number of quads; more vertices than it indexes are not drawn.
            const int count = std::min(vertices / 2 * 3, int(kQuadIndexBufferQuadsGLES2) * 6);
            // Two triangles for each four vertices: 8 vertices give 8 / 2 * 3 = 12 indices. The
            // null pointer is offset 0 in the bound quad buffer.
            TimedDrawElements(GL_TRIANGLES, count, nullptr, count, kPrimitiveTriangles, vertices);
            break;
        }
        case 3: TimedDrawElements(GL_TRIANGLE_STRIP, indices, m_Indices, indices, kPrimitiveTriangleStrip, vertices); break;
        case 4: TimedDrawElements(GL_LINES, indices, m_Indices, indices, kPrimitiveLines, vertices); break;
        case 5: TimedDrawElements(GL_POINTS, indices, m_Indices, indices, kPrimitivePoints, vertices); break;
        default: TimedDrawElements(GL_TRIANGLES, indices, m_Indices, indices, kPrimitiveTriangles, vertices); break;
        }
        // Later draws may pass index addresses in client memory, which a buffer left bound would
        // turn into offsets.
        if (kind == 2)
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    void* GetDynamicScratchGLES2(GLenum target, size_t size)
    {
        if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER)
            return nullptr;
        if (!IsGfxDevice() || GetGfxDevice().GetRenderer() != kGfxRendererOpenGLES20)
            return nullptr;
        // The cast holds only for this renderer's dynamic buffer, hence the renderer test before
        // it.
        DynamicGLES2VBO* dynamic = static_cast<DynamicGLES2VBO*>(GetGfxDevice().GetDynamicVBO());
        if (dynamic == nullptr)
            return nullptr;
        return target == GL_ARRAY_BUFFER ? dynamic->GetVertexScratch(size) : dynamic->GetIndexScratch(size);
    }
}
