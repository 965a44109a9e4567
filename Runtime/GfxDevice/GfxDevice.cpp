/*
 * Implements the device operations that need no graphics API of their own and holds the
 * process-wide current device, which InitializeGfxDevice makes through the shell's createDevice
 * and DestroyGfxDevice deletes. CPU skinning goes from BeginSkinning through one SkinMesh per mesh
 * to EndSkinning: jobs collect in a shared batch, go to the job scheduler in runs, and are waited
 * for before the vertex buffers are unmapped. Most other members update base state such as
 * built-in shader values, fog and statistics. Shell calls, reload hooks and external renderers are
 * function pointers that have to be registered before the code that calls them has an effect.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderProgramCalls.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Serialize/LoadTiming.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Utilities/Log.h"

#include <atomic>
#include <cmath>
#include <cassert>

namespace Nerra
{
    namespace
    {
        // The installed device. DestroyGfxDevice deletes it; SetGfxDevice merely replaces the
        // pointer and leaves the former device alive.
        GfxDevice* g_Device = nullptr;
        // Never set in this player; the accessor still honours it.
        GfxDevice* g_OverrideDevice = nullptr;
        GfxDeviceShellCalls g_ShellCalls;
        std::atomic<int> s_ComputeBufferIDCounter{0};

        dynamic_array<ExternalRenderingCallback>& ExternalRenderingCallbacks()
        {
            // A function-local static is constructed at the first call, so a registration made
            // during static initialization already finds the array.
            static dynamic_array<ExternalRenderingCallback> callbacks;
            return callbacks;
        }

        double NowSeconds() { return double(TicksToNanoseconds(GetAbsoluteTimeTicks())) * 1e-9; }

        void ReportNoRecording() { ErrorString("GfxDevice does not support recording"); }
    }

    GfxDevice::GfxDevice()
    {
        // Every stage starts at the same default table, so GetBuiltinParamIndices can dereference
        // its entry without a null check before any program is set.
        for (const BuiltinShaderParamIndices*& table : m_BuiltinParamIndices)
            table = &m_DefaultParamIndices;
        TextureIdMap::Initialize();
    }

    GfxDevice::~GfxDevice()
    {
        // Buffers still alive leave the list; the list head goes with the device.
        while (m_VBOList.IsInList())
            m_VBOList.GetNext()->RemoveFromList();
        ReleaseStaticBatchState(m_StaticBatch);
        ReleaseDynamicBatchState(m_DynamicBatch);
    }

    namespace
    {
        struct PendingSkin
        {
            // The queued copy of the caller's job. It owns the job's buffer block until
            // EndSkinning releases it; vbo is null when the job brings its own destination.
            SkinJob job;
            VBO* vbo;
        };

        // A run of consecutive queued jobs that one worker job deforms.
        struct SkinChunk
        {
            // Points into the batch's pending array, which therefore must not reallocate while a
            // chunk is still running.
            PendingSkin* first;
            int count;
        };

        // The process-wide skinning batch: the arrays keep their storage across frames, so a frame's
        // batch allocates nothing once they have grown to its size. The queued jobs are cut into runs of
        // chunkSize, about two per thread that deforms (the workers and the waiting thread), so that
        // every thread gets work without one scheduler job per mesh.
        struct SkinningBatch
        {
            dynamic_array<PendingSkin> pending{kMemVertexData};
            dynamic_array<SkinChunk> chunks{kMemVertexData};
            // The scheduler group of the chunks handed out so far; -1 while none is open or there
            // is no scheduler, and chunks then run on the calling thread.
            JobGroupID group = -1;
            int chunkSize = 1;
            size_t chunkStart = 0;   // first queued job not yet handed to a chunk
        };

        SkinningBatch& GetSkinningBatch()
        {
            static SkinningBatch batch;
            return batch;
        }

        // Deforms one run of jobs, on a worker or directly on the calling thread. Runs don't
        // overlap, so chunks share no queue entry and need no lock.
        intptr_t SkinChunkJob(void* data)
        {
            const SkinChunk& chunk = *static_cast<const SkinChunk*>(data);
            for (int i = 0; i < chunk.count; ++i)
                ExecuteSkinJob(chunk.first[i].job);
            return 0;
        }

        // Rounds up, so that at most two chunks per thread result. With 3 workers there are 4
        // threads and 8 chunks: 8 meshes or fewer give size 1, while 20 meshes give (20 + 7) / 8 =
        // 3, which makes six runs of 3 and one of 2.
        int ChunkSizeFor(int count)
        {
            JobScheduler* scheduler = GetJobScheduler();
            const int threads = (scheduler != nullptr ? scheduler->GetWorkerCount() : 0) + 1;
            const int chunks = threads * 2;
            return count <= chunks ? 1 : (count + chunks - 1) / chunks;
        }

        // Hands the queued jobs not yet in a chunk to a worker job (or runs them here without workers).
        void FlushSkinChunk(SkinningBatch& batch)
        {
            const size_t count = batch.pending.size() - batch.chunkStart;
            if (count == 0)
                return;
            // The scheduler receives the address of this element, so the chunks array must have
            // spare capacity here: growing it would move records that workers are reading.
            // SkinMesh checks for that room before it queues a job.
            SkinChunk& chunk = batch.chunks.emplace_back(SkinChunk{batch.pending.data() + batch.chunkStart, int(count)});
            batch.chunkStart = batch.pending.size();
            JobScheduler* scheduler = GetJobScheduler();
            // Without a scheduler or an open group, or when the scheduler refuses the job, the run
            // is deformed at once on this thread, so no queued job is lost.
            if (scheduler == nullptr || batch.group < 0 || !scheduler->AddJob(batch.group, &SkinChunkJob, &chunk))
                SkinChunkJob(&chunk);
        }

        void OpenSkinGroup(SkinningBatch& batch)
        {
            JobScheduler* scheduler = GetJobScheduler();
            // One scheduler job is added per chunk, so the group is sized by the free chunk slots:
            // with a capacity of 8 and 2 chunks in use it takes 6.
            batch.group = scheduler ? scheduler->CreateGroup(int(batch.chunks.capacity() - batch.chunks.size())) : -1;
        }

        void WaitSkinGroup(SkinningBatch& batch)
        {
            JobScheduler* scheduler = GetJobScheduler();
            if (scheduler != nullptr && batch.group >= 0)
                scheduler->WaitGroup(batch.group);
            // Forgetting the group makes a second wait do nothing and sends later chunks to the
            // calling thread until a new group is opened.
            batch.group = -1;
        }

        // Room for count more jobs in chunks of the batch's size, in the group and both arrays.
        void ReserveSkinning(SkinningBatch& batch, int count)
        {
            batch.pending.reserve(batch.pending.size() + size_t(count));
            // Rounded up, plus one spare slot for a run that is flushed before it is full. For 20
            // jobs in chunks of 3 that is 22 / 3 = 7, plus 1 = 8.
            const size_t chunks = size_t((count + batch.chunkSize - 1) / batch.chunkSize) + 1;
            batch.chunks.reserve(batch.chunks.size() + chunks);
        }
    }

    void GfxDevice::BeginSkinning(int count)
    {
        SkinningBatch& batch = GetSkinningBatch();
        // This must come before the reserve below, which may move the arrays that running chunks
        // still point into.
        WaitSkinGroup(batch);   // a batch left open
        if (count < 1)
            count = 1;
        batch.chunkSize = ChunkSizeFor(count);
        // The order matters: the chunk size determines how many chunk slots are reserved, and the
        // free slots determine the size of the group.
        ReserveSkinning(batch, count);
        OpenSkinGroup(batch);
    }

    bool GfxDevice::SkinMesh(SkinJob& job, VBO* vbo)
    {
        VertexStreamData stream;
        // Mapping comes first, so a failure leaves the batch untouched. The job's block is freed
        // here because no queued copy exists to own it.
        if (vbo != nullptr && !vbo->MapVertexStream(stream, 0))
        {
            ReleaseSkinJobBuffers(&job);
            return false;
        }
        SkinningBatch& batch = GetSkinningBatch();
        // Queued chunks point into the arrays: more jobs than the batch was begun for first finish those
        // so far, then the arrays grow and a new group opens.
        if (batch.pending.size() == batch.pending.capacity() || batch.chunks.size() + 1 >= batch.chunks.capacity())
        {
            FlushSkinChunk(batch);
            WaitSkinGroup(batch);
            // Asks for room for as many jobs again as are queued, plus one, so a batch that
            // outgrows its announced count about doubles and seldom has to stop and wait.
            ReserveSkinning(batch, int(batch.pending.size()) + 1);
            OpenSkinGroup(batch);
        }
        // Capacity was secured above, so this append doesn't move the entries that earlier chunks
        // are working on.
        PendingSkin& entry = batch.pending.emplace_back(PendingSkin{job, vbo});
        if (job.buffers != nullptr)
        {
            // The queued copy owns the block.
            job.buffers = nullptr;
            // These pointed into the block that the queued copy now owns; clearing them keeps the
            // caller from using or releasing it a second time.
            job.boneMatrices = nullptr;
            job.blendShapeWeights = nullptr;
        }
        if (vbo != nullptr)
        {
            // The mapped stream bounds what the job writes.
            entry.job.destination = stream.buffer;
            entry.job.outputStride = stream.stride;
            if (entry.job.vertexCount > stream.vertexCount)
                entry.job.vertexCount = stream.vertexCount;
        }
        // A full run starts right away, so workers deform the first meshes while the caller is
        // still queuing the rest. The destination has to be set before this point.
        if (batch.pending.size() - batch.chunkStart >= size_t(batch.chunkSize))
            FlushSkinChunk(batch);
        return true;
    }

    void GfxDevice::EndSkinning()
    {
        SkinningBatch& batch = GetSkinningBatch();
        // The last run is usually shorter than chunkSize and has not been handed out yet.
        FlushSkinChunk(batch);
        WaitSkinGroup(batch);
        // Safe to unmap and release only after the wait, since until then workers read the blocks
        // and write into the mapped streams.
        for (PendingSkin& entry : batch.pending)
        {
            if (entry.vbo != nullptr)
                entry.vbo->UnmapVertexStream(0);
            ReleaseSkinJobBuffers(&entry.job);
        }
        batch.pending.clear();
        batch.chunks.clear();
        batch.chunkStart = 0;
    }

    int GfxDevice::GetPendingSkinCount()
    {
        // Entries stay in the array until EndSkinning, so meshes whose deformation has already
        // finished are counted too.
        return int(GetSkinningBatch().pending.size());
    }

    VBO* GfxDevice::RegisterVBO(VBO* vbo)
    {
        // Null passes through unlinked, so the result of a failed CreateVBO can be given here
        // directly.
        if (vbo)
            vbo->InsertAfter(m_VBOList);
        return vbo;
    }

    void GfxDevice::SetInvertProjectionMatrix(bool invert)
    {
        // The sign changes below toggle the stored matrix, so running them twice for the same
        // value would undo the flip.
        if (invert == m_InvertProjectionMatrix)
            return;
        m_InvertProjectionMatrix = invert;
        m_BuiltinParamValues.GetWritableVectorParam(kShaderVecProjectionParams).x = invert ? -1.0f : 1.0f;
        Matrix4x4f& projection = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
        projection[5] = -projection[5];
        projection[13] = -projection[13];
    }

    // The base versions of the Record operations just log an error: their arguments are ignored
    // and no state changes.
    void GfxDevice::RecordSetBlendState(const DeviceBlendState*, ShaderPropertyID, const Prismal::PropertySheet*)
    {
        ReportNoRecording();
    }

    void GfxDevice::RecordSetMaterial(ShaderPropertyID, ShaderPropertyID, ShaderPropertyID, ShaderPropertyID,
                                      ShaderPropertyID, const Prismal::PropertySheet*)
    {
        ReportNoRecording();
    }

    void GfxDevice::RecordSetColor(ShaderPropertyID, const Prismal::PropertySheet*) { ReportNoRecording(); }

    void GfxDevice::RecordSetFog(ShaderPropertyID, ShaderPropertyID, ShaderPropertyID, ShaderPropertyID,
                                 ShaderPropertyID, const Prismal::PropertySheet*)
    {
        ReportNoRecording();
    }

    void GfxDevice::SetWorldMatrixAndType(const float matrix[16], int transformType)
    {
        SetWorldMatrix(matrix);
        // The type packs two things: the masked bits give the normalization mode, and the flag
        // tells of an odd number of negative axis scales. Such a scale mirrors the mesh and
        // reverses its winding, as (-1, 1, 1) does, whereas (-1, -1, 1) is a plain rotation.
        SetNormalizationBackface(transformType & kTransformNormalizationMask,
                                 (transformType & kTransformOddNegativeScale) != 0);
    }

    void GfxDevice::SetInverseScale(float invScale)
    {
        m_BuiltinParamValues.SetInstanceVectorParam(Vector4f(0.0f, 0.0f, 0.0f, invScale));
    }

    void GfxDevice::SetMaterialProperties(const MaterialPropertyBlock& block)
    {
        // Both arrays come from the same block and replace the previous ones together; they stay
        // until the next block or ClearMaterialProperties.
        m_MaterialProperties = block.GetProperties();
        m_MaterialPropertyBuffer = block.GetBuffer();
    }

    GpuProgram* GfxDevice::CreateGpuProgram(const char* source, GpuProgramCreateStatus& status)
    {
        return CreateGpuProgramForRenderer(int(m_Renderer), source, status);
    }

    void GfxDevice::DestroyGpuProgram(GpuProgram* program) { delete program; }

    // The base drops the flags; a device that makes use of them has to override this.
    void GfxDevice::SetRenderTargetsWithFlags(int count, RenderSurfaceBase** colorSurfaces,
                                              RenderSurfaceBase* depthSurface, int mipLevel, int face, uint32_t)
    {
        SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, face);
    }

    bool GfxDevice::IsRenderTargetSizeSupported(int width, int height) const
    {
        const int maximum = GetGraphicsCaps().maxRenderTextureSize;
        return maximum >= width && maximum >= height;
    }

    TextureID GfxDevice::CreateTextureID() { return CreateNewTextureID(); }

    void GfxDevice::RegisterNativeTexture(TextureID texture, uint32_t glName)
    {
        TextureIdMap::UpdateTexture(texture, glName);
    }

    uint32_t GfxDevice::GetTextureGLName(TextureID texture) { return TextureIdMap::QueryNativeTexture(texture); }

    void GfxDevice::ResetFrameStats() { m_Stats.ResetFrame(); }
    void GfxDevice::BeginFrameStats() { m_Stats.BeginFrameTiming(NowSeconds()); }
    void GfxDevice::EndFrameStats() { m_Stats.EndFrameTiming(NowSeconds()); }
    // There is a single saved copy, so save and restore don't nest: a second save replaces the
    // first.
    void GfxDevice::SaveStats() { m_SavedStats.CopyFrameFrom(m_Stats); }
    void GfxDevice::RestoreStats() { m_Stats.CopyFrameFrom(m_SavedStats); }

    void GfxDevice::IssuePluginEvent(int eventID)
    {
        if (!IsGfxDevice())
            return;
        const dynamic_array<ExternalRenderingCallback>& callbacks = ExternalRenderingCallbacks();
        // The size is read again in each round and entries are reached by index, so a callback may
        // register another one while it runs; the new one then receives this same event.
        for (size_t i = 0; i < callbacks.size(); ++i)
        {
            if (callbacks[i].eventFunction == nullptr)
                continue;
            // Each callback gets its own pair of brackets. By default both invalidate the cached
            // state, because external code may have changed the API state behind the device's
            // back.
            BeforeExternalRendering();
            callbacks[i].eventFunction(eventID);
            AfterExternalRendering();
        }
    }

    namespace
    {
        // The dodecahedron's vertices on the unit sphere: rings of five at heights ±0.795 (radius 0.607)
        // and ±0.188 (radius 0.982); the two lower rings turned by 36 degrees.
        struct Dodecahedron
        {
            Vector3f vertices[20];
            int faces[12][5];

            Dodecahedron()
            {
                const float pi = 3.14159265358979f;
                const float edgeRadius = 0.607062f, edgeHeight = 0.794654f;
                const float midRadius = 0.982247f, midHeight = 0.187592f;
                for (int i = 0; i < 5; ++i)
                {
                    const float a = 2.0f * pi * float(i) / 5.0f, b = a + pi / 5.0f;
                    vertices[i] = Vector3f(edgeRadius * std::cos(a), edgeRadius * std::sin(a), edgeHeight);
                    vertices[5 + i] = Vector3f(midRadius * std::cos(a), midRadius * std::sin(a), midHeight);
                    vertices[10 + i] = Vector3f(midRadius * std::cos(b), midRadius * std::sin(b), -midHeight);
                    vertices[15 + i] = Vector3f(edgeRadius * std::cos(b), edgeRadius * std::sin(b), -edgeHeight);
                }
                // Top and bottom, then the upper and lower belts; all wound the same way seen from outside.
                for (int i = 0; i < 5; ++i)
                {
                    faces[0][i] = i;
                    // Counting down from 19 reverses the ring, since the bottom face is seen from
                    // the opposite side.
                    faces[1][i] = 19 - i;
                    // Wraps around so that the belts close: for i = 4, n is 0 and the upper face
                    // is {4, 9, 14, 5, 0}.
                    const int n = (i + 1) % 5;
                    const int upper[5] = {i, 5 + i, 10 + i, 5 + n, n};
                    const int lower[5] = {5 + n, 10 + i, 15 + i, 15 + n, 10 + n};
                    for (int k = 0; k < 5; ++k)
                    {
                        faces[2 + i][k] = upper[k];
                        faces[7 + i][k] = lower[k];
                    }
                }
            }
        };
    }

    void GfxDevice::ImmediateShape(float x, float y, float z, float size, int shape)
    {
        const Vector3f center(x, y, z);
        if (shape == 0)
        {
            // Each face's corners in turn, wound like the dodecahedron's.
            static const int8_t kCube[24][3] = {
                {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},   // -z
                {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1},       // +z
                {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1},       // +x
                {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1},   // -x
                {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1},       // +y
                {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1},   // -y
            };
            ImmediateBegin(kPrimitiveQuads);
            ImmediateNormal(0, 0, 0);
            for (const int8_t* corner : kCube)
                ImmediateVertex(x + size * corner[0], y + size * corner[1], z + size * corner[2]);
            ImmediateEnd();
            return;
        }
        if (shape == 1)
        {
            static const Dodecahedron kShape;
            // The factor is 1 / 0.794654, the inverse of the top face's height on the unit sphere.
            // The flat faces thus lie at distance size from the centre, like those of the cube,
            // and the corners reach about 1.26 times as far.
            const float radius = size * 1.258408f;
            ImmediateBegin(kPrimitiveTriangles);
            ImmediateNormal(0, 0, 0);
            for (const int* face : kShape.faces)
                for (int t = 1; t <= 3; ++t)
                    for (int corner : {face[0], face[t], face[t + 1]})
                    {
                        const Vector3f p = center + kShape.vertices[corner] * radius;
                        ImmediateVertex(p.x, p.y, p.z);
                    }
            ImmediateEnd();
            return;
        }
        ErrorString("Unknown ImmediateShape");
    }

    // fetch_add returns the old value, so ids start at 1. The atomic counter gives callers on
    // different threads distinct ids.
    ComputeBufferID GfxDevice::CreateComputeBufferID() { return s_ComputeBufferIDCounter.fetch_add(1) + 1; }

    void GfxDevice::ResetFixedFunctionBuiltinValues()
    {
        BuiltinShaderParamValues& values = m_BuiltinParamValues;
        values.SetVectorParam(kShaderVecFFColor, Vector4f(1, 1, 1, 1));
        for (int i = 0; i < 8; ++i)
            values.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, Vector4f());
        // Relies on the material parameters having consecutive indices from emission to shininess,
        // as the loop above does for the eight stage colours.
        for (int i = kShaderVecFFMatEmission; i <= kShaderVecFFMatShininess; ++i)
            values.SetVectorParam(i, Vector4f(1, 1, 1, 1));
        values.SetVectorParam(kShaderVecFFAlphaTestRef, Vector4f());
        values.SetVectorParam(kShaderVecFFFogColor, Vector4f());
        values.SetVectorParam(kShaderVecFFFogParams, Vector4f());
        // An unknown mode and values of -1 match no ordinary fog setting, so a comparison of new
        // fog with this record finds a difference.
        m_FogParams.mode = kFogUnknown;
        m_FogParams.color = ColorRGBAf(-1, -1, -1, -1);
        m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    }

    void GfxThreadableDevice::SetShadersMainThread(Prismal::SubProgram**, const Prismal::PropertySheet*)
    {
        ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
    }

    GfxDevice& GetGfxDevice()
    {
        // The assert vanishes in builds with NDEBUG, so code that may run without a device asks
        // IsGfxDevice first, as IssuePluginEvent does.
        assert(g_Device != nullptr);
        return *g_Device;
    }

    GfxDevice& GetRealGfxDevice() { return GetGfxDevice(); }
    bool IsGfxDevice() { return g_Device != nullptr; }
    GfxDevice& GetGfxDeviceOrOverride() { return g_OverrideDevice ? *g_OverrideDevice : GetGfxDevice(); }
    void SetGfxDevice(GfxDevice* device)
    {
        g_Device = device;
        // The current built-in values live inside the device, so this pointer has to change
        // together with it.
        SetCurrentBuiltinParamValues(device ? &device->GetBuiltinParamValues() : nullptr);
    }

    bool InitializeGfxDevice()
    {
        // An existing device is kept, so repeated calls are harmless. Without shell calls, or when
        // createDevice gives null, the answer is false and a later call can try again.
        if (g_Device == nullptr && g_ShellCalls.createDevice)
        {
            SetGfxDevice(g_ShellCalls.createDevice());
            if (g_Device)
                ComputeDerivedCaps(GetGraphicsCaps(), GetPhysicalMemoryMB());
        }
        return IsGfxDevice();
    }

    void DestroyGfxDevice()
    {
        // The device stays installed while its destructor runs, so code called from there can
        // still reach it through GetGfxDevice. With no device, the delete does nothing.
        delete g_Device;
        SetGfxDevice(nullptr);
    }

    void SetGfxDeviceShellCalls(const GfxDeviceShellCalls& calls) { g_ShellCalls = calls; }
    const GfxDeviceShellCalls& GetGfxDeviceShellCalls() { return g_ShellCalls; }

    void RegisterExternalRenderingCallback(const ExternalRenderingCallback& callback)
    {
        // Callbacks run in the order of registration, and duplicates are not filtered: one
        // registered twice runs twice per event.
        ExternalRenderingCallbacks().push_back(callback);
    }

    void ClearExternalRenderingCallbacks() { ExternalRenderingCallbacks().clear(); }

    Matrix4x4f GetGPUProjectionMatrix(const Matrix4x4f& projection, bool renderIntoTexture,
                                      bool usesOpenGLConventions)
    {
        if (usesOpenGLConventions)
            return projection;
        Matrix4x4f m = projection;
        if (renderIntoTexture)
            for (int column = 0; column < 4; ++column)
                m.Get(1, column) = -m.Get(1, column);
        // Depth from -1..1 to 0..1.
        for (int column = 0; column < 4; ++column)
            m.Get(2, column) = m.Get(2, column) * 0.5f + m.Get(3, column) * 0.5f;
        return m;
    }

    Matrix4x4f GetGPUProjectionMatrix(const Matrix4x4f& projection, bool renderIntoTexture)
    {
        return GetGPUProjectionMatrix(projection, renderIntoTexture, GetGfxDevice().UsesOpenGLTextureCoords());
    }

    GfxResourceReloadHooks& GetGfxResourceReloadHooks()
    {
        // Returned by mutable reference: each resource kind fills in its own pointer, and one left
        // null is skipped when resources are recreated.
        static GfxResourceReloadHooks hooks;
        return hooks;
    }

    void RecreateGfxResources(int flags)
    {
        // The flags combine freely: 5, for example, reloads textures and then releases render
        // textures, leaving shaders alone.
        const GfxResourceReloadHooks& hooks = GetGfxResourceReloadHooks();
        if ((flags & kRecreateTextures) && hooks.reloadAllTextures)
            hooks.reloadAllTextures();
        if ((flags & kRecreateShaders) && hooks.reloadAllShaders)
            hooks.reloadAllShaders();
        if ((flags & kRecreateRenderTextures) && hooks.releaseAllRenderTextures)
            hooks.releaseAllRenderTextures();
    }
}

namespace Prismal
{
    namespace
    {
        SubProgramCalls s_SubProgramCalls;
    }

    // The table is stored by value and replaced as a whole, so the caller's record may go away
    // afterwards, but entries it leaves unset don't keep their former values.
    void SetSubProgramCalls(const SubProgramCalls& calls) { s_SubProgramCalls = calls; }
    const SubProgramCalls& GetSubProgramCalls() { return s_SubProgramCalls; }
}
