/*
 * Skins meshes with a vertex program whose output is captured by transform feedback, in a per-mesh
 * preparation phase and a shared batch phase. UpdateSkinSourceData interleaves vertices with bone
 * influences in a GL buffer, and UpdateSkinBonePoses uploads the bones and has the program and
 * vertex array set up. SkinOnGPU then records the mesh in a static list that FlushTFSkinning
 * filters, sorts and draws as points. The source buffer has to exist before the pose update,
 * because the vertex array is built against it there. A destination whose first stream is not
 * exactly the packed channels bypasses the list and goes through SkinOnCPU.
 */
#include "Runtime/GfxDevice/TransformFeedbackSkinningGLES30.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/GfxDevice/TFSkinningProgramGLES30.h"
#include "Runtime/GfxDevice/VBOGLES30.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Nerra
{
    namespace
    {
        // SkinOnCPU tests the same channel map with 1u << kVertexChannelNormal and 1u <<
        // kVertexChannelTangent, so these values must agree with the vertex channel numbering.
        enum
        {
            kPositionBit = 1u << 0,
            kNormalBit = 1u << 1,
            kTangentBit = 1u << 5,
        };

        // The meshes recorded for the running batch; its capacity stays across frames.
        std::vector<TransformFeedbackSkinningInfo*>& Pending()
        {
            // The list does not own its entries. One list serves every instance, which is why a
            // mesh has to remove itself when it is destroyed.
            static std::vector<TransformFeedbackSkinningInfo*> pending;
            return pending;
        }

        // Words of one vertex's bone influences, as the renderer hands them: BoneInfluence (4 bones),
        // BoneInfluence2 (2) or a bare index (1). The source records copy them as they are.
        int SkinWords(int bonesPerVertex) { return bonesPerVertex == 4 ? 8 : bonesPerVertex == 2 ? 4 : 1; }
        // BuildVertexArray expects the weights first and the indices after them, 32 bits each: 4 +
        // 4 = 8 words for four bones, 2 + 2 = 4 for two. A struct of another size would shift
        // every record after the first.
        static_assert(sizeof(BoneInfluence) == 8 * sizeof(uint32_t) && sizeof(BoneInfluence2) == 4 * sizeof(uint32_t),
                      "influence records are copied word for word");

        // Bytes of the channels the program reads and writes per vertex.
        int ChannelBytes(uint32_t mask)
        {
            // The position counts whether or not its bit is set. Position, normal and tangent give
            // 12 + 12 + 16 = 40 bytes, position and normal alone give 24.
            return 12 + ((mask & kNormalBit) ? 12 : 0) + ((mask & kTangentBit) ? 16 : 0);
        }

        // The pointer refers to the buffer bound to GL_ARRAY_BUFFER and is stored in the bound
        // vertex array, so the caller binds both first.
        void EnableFloatAttribute(GLint location, int size, GLsizei stride, size_t offset)
        {
            // GL gives location -1 for an attribute that is not active in the linked program; cast
            // to GLuint it would be an invalid index.
            if (location < 0)
                return;
            gGL.VertexAttribPointer(GLuint(location), size, GL_FLOAT, GL_FALSE, stride,
                                    reinterpret_cast<const void*>(offset));
            gGL.EnableVertexAttribArray(GLuint(location));
        }
    }

    // A stride of 40 with four bones gives 40 / 4 + 8 = 18 words, or 72 bytes. Bytes after the
    // stride's last whole word are left out of the record, and a negative stride counts as zero.
    int TransformFeedbackSkinningInfo::GetSourceStrideWords(int stride, int bonesPerVertex)
    {
        return std::max(stride, 0) / 4 + SkinWords(bonesPerVertex);
    }

    TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
    {
        // Without this the next flush would follow a pointer to a destroyed object.
        if (m_Pending)
        {
            std::vector<TransformFeedbackSkinningInfo*>& pending = Pending();
            pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
        }
        DeleteRegisteredGLBuffer(m_SourceBuffer);
        DropVertexArray();
        if (m_TransformFeedback != 0)
            gGL.DeleteTransformFeedbacks(1, &m_TransformFeedback);
        // The method and the scratch block belong to this mesh. m_Program is only pointed to, so
        // it is not deleted here.
        delete m_Method;
        FreeMemory(m_Scratch, kMemVertexData);
    }

    // The map decides which attributes the vertex array enables and at which offsets, so an array
    // built for another map cannot be kept. The comparison needs the old value and therefore comes
    // before the base class takes the new one.
    void TransformFeedbackSkinningInfo::SetChannelMap(uint32_t channels)
    {
        if (channels != m_ChannelMap)
            DropVertexArray();
        GPUSkinningInfo::SetChannelMap(channels);
    }

    // The stride sets both the record size and the offset at which the skin data starts, and both
    // are fixed in the vertex array.
    void TransformFeedbackSkinningInfo::SetStride(int stride)
    {
        if (stride != m_Stride)
            DropVertexArray();
        GPUSkinningInfo::SetStride(stride);
    }

    // The bone count changes the size of a record and is also part of the program key, so the
    // program has to be looked up again too.
    void TransformFeedbackSkinningInfo::SetBonesPerVertex(int bones)
    {
        if (bones != m_BonesPerVertex)
            DropVertexArray();
        GPUSkinningInfo::SetBonesPerVertex(bones);
    }

    // A zero handle makes SetupTFSkinningProgram build again and keeps the mesh out of a batch, so
    // it must be cleared together with the delete. The GL buffer and m_Program stay as they are.
    void TransformFeedbackSkinningInfo::DropVertexArray()
    {
        if (m_VertexArray != 0)
            gGL.DeleteVertexArrays(1, &m_VertexArray);
        m_VertexArray = 0;
    }

    // The block only grows, and its old contents are lost when it does. The pointer stays valid
    // until a call asks for more words or the mesh is destroyed.
    uint32_t* TransformFeedbackSkinningInfo::GetScratch(size_t words)
    {
        if (words > m_ScratchWords)
        {
            FreeMemory(m_Scratch, kMemVertexData);
            m_Scratch = static_cast<uint32_t*>(AllocateMemory(words * sizeof(uint32_t), kMemVertexData));
            m_ScratchWords = words;
        }
        return m_Scratch;
    }

    // Vertex count, stride and bones per vertex must already be set, since they determine the
    // record layout. With dirty false, records are uploaded only if the buffer holds none yet.
    void TransformFeedbackSkinningInfo::UpdateSkinSourceData(const void* vertices, const BoneInfluence* influences,
                                                             bool dirty)
    {
        const int vertexCount = std::max(m_VertexCount, 0);
        const int vertexWords = std::max(m_Stride, 0) / 4;
        const int recordWords = GetSourceStrideWords(m_Stride, m_BonesPerVertex);
        const size_t size = size_t(vertexCount) * size_t(recordWords) * sizeof(uint32_t);
        bool created = false;
        if (m_SourceBuffer == 0)
        {
            gGL.GenBuffers(1, &m_SourceBuffer);
            created = true;
        }
        // A smaller mesh keeps the larger storage at this point: after 100 vertices of 72 bytes
        // (7200), 50 vertices (3600) need no new allocation.
        if (created || m_SourceBufferSize < size)
        {
            gGL.BindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer);
            gGL.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(size), nullptr, GL_STATIC_DRAW);
            gGL.BindBuffer(GL_UNIFORM_BUFFER, 0);
            // The buffer name stays the same while its size changes, so the old entry is removed
            // before the new one is added.
            UnregisterGLBufferAllocation(m_SourceBuffer);
            RegisterGLBufferAllocation(m_SourceBuffer, size, this, __FILE__, __LINE__);
            m_SourceBufferSize = size;
            // New storage holds nothing yet, whatever the earlier buffer held.
            m_SourceFilled = false;
        }
        // A source counts as known only once records were uploaded; until then every call tries.
        const bool keepForCPU = m_DestVBO != nullptr && !IsDestinationPacked() &&
                                (dirty || m_CPUVertices.empty()) && vertices != nullptr && influences != nullptr;
        // SkinOnCPU runs in a later call, so it needs copies instead of the caller's pointers. The
        // vertices are copied with their full stride, including trailing bytes that the GL records
        // leave out.
        if (keepForCPU)
        {
            const uint8_t* from = static_cast<const uint8_t*>(vertices);
            m_CPUVertices.assign(from, from + size_t(vertexCount) * size_t(std::max(m_Stride, 0)));
            const uint8_t* skinFrom = reinterpret_cast<const uint8_t*>(influences);
            m_CPUInfluences.assign(skinFrom,
                                   skinFrom + size_t(vertexCount) * size_t(SkinWords(m_BonesPerVertex)) * 4);
        }
        // Null input leaves m_SourceFilled false on new storage, so a later call that does bring
        // data uploads it even when it is not marked dirty.
        if ((m_SourceFilled && !dirty) || vertices == nullptr || influences == nullptr || size == 0)
            return;

        // Each record: the destination vertex's whole words, then weights and indices (one bone: the index).
        uint32_t* records = GetScratch(size / sizeof(uint32_t));
        const uint8_t* source = static_cast<const uint8_t*>(vertices);
        const size_t skinBytes = size_t(SkinWords(m_BonesPerVertex)) * sizeof(uint32_t);
        const uint8_t* skin = reinterpret_cast<const uint8_t*>(influences);
        for (int v = 0; v < vertexCount; ++v)
        {
            // With a stride of 40 and four bones, vertex 2 starts at word 2 * 18 = 36: ten vertex
            // words, then eight skin words from word 46.
            uint32_t* record = records + size_t(v) * recordWords;
            std::memcpy(record, source + size_t(v) * size_t(m_Stride), size_t(vertexWords) * sizeof(uint32_t));
            std::memcpy(record + vertexWords, skin + size_t(v) * skinBytes, skinBytes);
        }
        gGL.BindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer);
        if (GetGraphicsCaps().tfUploadSourceWhole)
            gGL.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(size), records, GL_STATIC_DRAW);
        else
            gGL.BufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(size), records);
        gGL.BindBuffer(GL_UNIFORM_BUFFER, 0);
        // The whole upload replaces the storage with exactly size bytes, which can be less than
        // before. The recorded size has to follow, or it would promise room that the buffer no
        // longer has.
        if (GetGraphicsCaps().tfUploadSourceWhole && size != m_SourceBufferSize)
        {
            UnregisterGLBufferAllocation(m_SourceBuffer);
            RegisterGLBufferAllocation(m_SourceBuffer, size, this, __FILE__, __LINE__);
            m_SourceBufferSize = size;
        }
        m_SourceFilled = true;
    }

    // Uploads the frame's bones on every call, but repeats the program and vertex array set-up
    // only after something dropped the array. The layout setters and the source update should come
    // first, since the set-up reads their results.
    void TransformFeedbackSkinningInfo::UpdateSkinBonePoses(int boneCount, const Matrix4x4f* poses)
    {
        // Null poses count as no bones, which also keeps the pointer range below empty instead of
        // running from null.
        if (poses == nullptr || boneCount < 0)
            boneCount = 0;
        // The CPU copy holds the real bone count, without padding. It is taken only if the
        // unpacked destination is already set at this point.
        if (m_DestVBO != nullptr && !IsDestinationPacked())
            m_CPUPoses.assign(poses, poses + boneCount);
        const int padded = GetTFPaddedBoneCount(boneCount);
        // The padded count is part of the program key, so a new one needs another program lookup,
        // and dropping the vertex array forces it. The method object survives if it supports the
        // new count.
        if (padded != m_PaddedBoneCount && m_Method != nullptr)
        {
            if (!m_Method->SupportsBoneCount(padded))
            {
                delete m_Method;
                m_Method = nullptr;
            }
            DropVertexArray();
        }
        m_PaddedBoneCount = padded;
        // Without bones there is nothing to blend by (and no program takes an empty bone array).
        if (padded == 0)
        {
            // Without a program SkinOnGPU does not record the mesh, and a flush drops it if it was
            // recorded earlier.
            m_Program = nullptr;
            return;
        }
        if (m_Method == nullptr)
            m_Method = CreateTFMethod(padded);

        // The buffer is requested for the padded count, while the loop fills only the boneCount
        // poses that were passed in.
        float* bones = m_Method->GetBuffer(padded * kTFFloatsPerBone);
        for (int b = 0; b < boneCount; ++b)
        {
            // The source is column-major and the output is three rows of four, so the translation
            // in m[12], m[13] and m[14] lands in out[3], out[7] and out[11]. The matrix's fourth
            // row is dropped, which assumes affine poses.
            const float* m = poses[b].m_Data;
            float* out = bones + size_t(b) * kTFFloatsPerBone;
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    out[row * 4 + column] = m[row + 4 * column];
        }
        m_Method->Upload();
        SetupTFSkinningProgram();
    }

    // Only the stride of stream 0 is compared. Position and normal need exactly 24 bytes, so a
    // stream that also holds a 4-byte colour has 28 and is not packed. A null destination or
    // another VBO type also gives false, so callers test for null separately.
    bool TransformFeedbackSkinningInfo::IsDestinationPacked() const
    {
        const GLES3VBO* destination = dynamic_cast<const GLES3VBO*>(m_DestVBO);
        return destination != nullptr && destination->GetStream(0).stride == ChannelBytes(m_ChannelMap);
    }

    // Works immediately instead of waiting for the flush, writing into the mapped first stream of
    // the destination.
    void TransformFeedbackSkinningInfo::SkinOnCPU()
    {
        // The flag is not reset, so each mesh logs this once and not every frame.
        if (!m_CPUReported)
        {
            ErrorStringMsg("GPU skinning: the destination stride %d is not the packed size %d of its channels; "
                           "skinning on the CPU",
                           int(m_DestVBO->GetStream(0).stride), ChannelBytes(m_ChannelMap));
            m_CPUReported = true;
        }
        const int vertexCount = m_VertexCount;
        // The copies may be absent, or too small after the vertex count or layout changed; the
        // destination is then left untouched. The stride test ensures that the packed channels lie
        // within each source vertex.
        if (vertexCount <= 0 || m_CPUPoses.empty() || (m_ChannelMap & kPositionBit) == 0 ||
            m_Stride < ChannelBytes(m_ChannelMap) ||
            m_CPUVertices.size() < size_t(vertexCount) * size_t(m_Stride) ||
            m_CPUInfluences.size() < size_t(vertexCount) * size_t(SkinWords(m_BonesPerVertex)) * 4)
            return;
        VertexStreamData out;
        if (!m_DestVBO->MapVertexStream(out, 0))
            return;
        if (out.buffer != nullptr && out.vertexCount >= vertexCount && out.stride >= ChannelBytes(m_ChannelMap))
        {
            // The mapping may start empty: the bytes past the skinned channels come from the source vertices,
            // which have the destination's layout.
            const size_t kept = size_t(std::min(m_Stride, out.stride));
            for (int v = 0; v < vertexCount; ++v)
                std::memcpy(out.buffer + size_t(v) * size_t(out.stride),
                            m_CPUVertices.data() + size_t(v) * size_t(m_Stride), kept);
            // Position, then the normal and the tangent when the channels have them, packed.
            const bool normals = (m_ChannelMap & (1u << kVertexChannelNormal)) != 0;
            SkinJob job = MakeEmptySkinJob();
            job.source = m_CPUVertices.data();
            job.destination = out.buffer;
            job.inputStride = m_Stride;
            job.outputStride = out.stride;
            job.vertexCount = vertexCount;
            job.hasNormals = normals;
            job.hasTangents = (m_ChannelMap & (1u << kVertexChannelTangent)) != 0;
            // The normal sits right after the 12-byte position. The tangent starts at 12 + 12 = 24
            // behind a normal, or at 12 when there is none.
            job.normalOffset = 12;
            job.tangentOffset = normals ? 24 : 12;
            job.bonesPerVertex = m_BonesPerVertex;
            job.influences = m_CPUInfluences.data();
            job.boneCount = int(m_CPUPoses.size());
            job.boneMatrices = m_CPUPoses.data();
            ExecuteSkinJob(job);
        }
        // The mapping succeeded, so it is ended even when the size test above skipped the
        // skinning.
        m_DestVBO->UnmapVertexStream(0);
    }

    // An existing vertex array serves as the sign that the set-up is current, because changes of
    // layout or padded bone count drop it. m_Method must exist, as its kind goes into the key.
    void TransformFeedbackSkinningInfo::SetupTFSkinningProgram()
    {
        if (m_VertexArray != 0)
            return;
        if (m_BonesPerVertex != 1 && m_BonesPerVertex != 2 && m_BonesPerVertex != 4)
        {
            m_Program = nullptr;
            return;
        }
        // The vertex array always reads a position and the program writes one first: without the
        // position channel the other channels would land in its place.
        if ((m_ChannelMap & kPositionBit) == 0)
        {
            m_Program = nullptr;
            return;
        }
        TFSkinningProgramKey key;
        // Colour and UV bits are masked out, so meshes that differ only in those get the same key.
        key.channelMask = m_ChannelMap & (kPositionBit | kNormalBit | kTangentBit);
        key.bonesPerVertex = m_BonesPerVertex;
        key.methodKind = m_Method->GetKind();
        key.paddedBoneCount = m_PaddedBoneCount;
        // A program that does not build leaves the mesh without one: it is not skinned.
        m_Program = GetTFSkinningProgram(key);
        if (m_Program == nullptr)
            return;
        BuildVertexArray();
    }

    // Uses the attribute locations of m_Program, so the program must be chosen first. An early
    // return leaves the handle at zero: the mesh is not recorded, and the next pose update tries
    // again.
    void TransformFeedbackSkinningInfo::BuildVertexArray()
    {
        // The source must exist and hold every channel the program reads.
        if (m_SourceBuffer == 0 || m_Stride < ChannelBytes(m_ChannelMap))
            return;
        const GLsizei stride = GLsizei(GetSourceStrideWords(m_Stride, m_BonesPerVertex) * 4);
        gGL.GenVertexArrays(1, &m_VertexArray);
        gGL.BindVertexArray(m_VertexArray);
        // Each attribute pointer call captures this buffer by name. UpdateSkinSourceData gives the
        // same name new storage when it grows, so the array stays valid then.
        gGL.BindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
        EnableFloatAttribute(m_Program->vertexLocation, 3, stride, 0);
        size_t offset = 12;
        if (m_ChannelMap & kNormalBit)
        {
            EnableFloatAttribute(m_Program->normalLocation, 3, stride, offset);
            offset += 12;
        }
        if (m_ChannelMap & kTangentBit)
            EnableFloatAttribute(m_Program->tangentLocation, 4, stride, offset);
        // The skin data follows the destination vertex's whole words.
        offset = size_t(m_Stride / 4) * 4;
        const int bones = m_BonesPerVertex;   // 1, 2 or 4: the program set-up refuses others
        // With a stride of 40 and four bones the weights start at byte 40 and the indices at 40 +
        // 16 = 56. A single bone has no weights, so its index is at byte 40.
        if (bones > 1)
        {
            EnableFloatAttribute(m_Program->boneWeightsLocation, bones, stride, offset);
            offset += size_t(bones) * 4;
        }
        if (m_Program->boneIndicesLocation >= 0)
        {
            const GLuint location = GLuint(m_Program->boneIndicesLocation);
            // The integer variant passes the indices to the program as integers; the plain call
            // would convert them to floats.
            gGL.VertexAttribIPointer(location, bones, GL_INT, stride, reinterpret_cast<const void*>(offset));
            gGL.EnableVertexAttribArray(location);
        }
        gGL.BindVertexArray(0);
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // Returns how many meshes are still waiting, which is zero after the last call. The last call
    // flushes even if its own mesh was not recorded, so earlier meshes are not left behind.
    int TransformFeedbackSkinningInfo::SkinOnGPU(bool last)
    {
        if (m_TransformFeedback == 0)
            gGL.GenTransformFeedbacks(1, &m_TransformFeedback);
        // Only a mesh that is set up, with its source uploaded, is recorded, and once per batch. Transform
        // feedback writes the channels packed, so the destination's first stream must hold exactly them.
        // Another destination is skinned on the CPU at once.
        if (m_DestVBO != nullptr && !IsDestinationPacked())
            SkinOnCPU();
        else if (!m_Pending && m_Program != nullptr && m_VertexArray != 0 && m_SourceFilled && m_VertexCount > 0 &&
                 m_DestVBO != nullptr)
        {
            Pending().push_back(this);
            m_Pending = true;
        }
        if (last)
            FlushTFSkinning();
        return GetPendingTFSkinningCount();
    }

    int TransformFeedbackSkinningInfo::GetPendingTFSkinningCount() { return int(Pending().size()); }

    void TransformFeedbackSkinningInfo::FlushTFSkinning()
    {
        std::vector<TransformFeedbackSkinningInfo*>& pending = Pending();
        // A mesh whose set-up was undone after it was recorded (no bones, a layout change, a source grown
        // without records) is left out.
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [](TransformFeedbackSkinningInfo* info) {
                                         // Clearing the flag along with the removal lets the mesh
                                         // be recorded again once its set-up is complete.
                                         const bool ready = info->m_Program != nullptr && info->m_VertexArray != 0 &&
                                                            info->m_SourceFilled;
                                         info->m_Pending = ready;
                                         return !ready;
                                     }),
                      pending.end());
        if (pending.empty())
            return;
        // Meshes with the same program end up next to each other. The comparison reads m_Program,
        // so the filter above must already have removed entries without one.
        std::sort(pending.begin(), pending.end(),
                  [](const TransformFeedbackSkinningInfo* a, const TransformFeedbackSkinningInfo* b) {
                      if (a->m_Program->program != b->m_Program->program)
                          return a->m_Program->program < b->m_Program->program;
                      return a->m_TransformFeedback < b->m_TransformFeedback;
                  });
        const bool flushEach = GetGraphicsCaps().isEmulator;
        DeviceStateGLES20& state = GetDeviceStateGLES20();
        // Only the captured vertices are wanted, so nothing needs to reach the rasteriser.
        gGL.Enable(GL_RASTERIZER_DISCARD);
        for (TransformFeedbackSkinningInfo* info : pending)
        {
            // The cast relies on SkinOnGPU, which records a mesh only after IsDestinationPacked
            // has found a GLES3VBO.
            GLES3VBO* destination = static_cast<GLES3VBO*>(info->m_DestVBO);
            // A destination with fewer vertices than the mesh is left as it is. Checked before taking the
            // target, which already puts a new buffer in the destination's first stream.
            if (destination->GetVertexCount() < info->m_VertexCount)
            {
                // Clearing the list does not touch the flags, so a skipped mesh needs its own
                // reset or it could not be recorded again.
                info->m_Pending = false;
                continue;
            }
            const GLuint target = destination->GetTransformFeedbackTarget();
            if (flushEach)
                gGL.Flush();
            gGL.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, info->m_TransformFeedback);
            // The indexed buffer binding belongs to the bound transform feedback object, so that
            // object is bound first. Target, program and vertex array must all be in place before
            // the capture begins.
            gGLExt->BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, target);
            UseProgramCached(state, info->m_Program->program);
            info->m_Method->Bind(info->m_Program->boneLocation);
            gGL.BindVertexArray(info->m_VertexArray);
            gGL.BeginTransformFeedback(GL_POINTS);
            // Drawing points runs the program once per vertex in source order, so output vertex n
            // matches source vertex n. Indexed triangles would capture shared vertices repeatedly.
            gGL.DrawArrays(GL_POINTS, 0, info->m_VertexCount);
            gGL.EndTransformFeedback();
            gGL.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
            info->m_Method->AfterDraw();
            gGLExt->BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
            info->m_Pending = false;
        }
        pending.clear();
        gGL.Disable(GL_RASTERIZER_DISCARD);
        // This unbinds uniform slot 0 directly in GL, so the tracked state must forget that slot
        // or it would no longer match.
        gGLExt->BindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
        state.constantBuffers.ForgetBinding(0);
        gGL.BindVertexArray(0);
        gGLExt->BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
        gGL.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    }
}
