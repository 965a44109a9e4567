// A frame of skinned meshes: 200 meshes of 1,000 vertices skinned on the GPU by transform feedback in one
// batch, against the CPU skinning jobs of the same meshes into the same buffers, measured in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/GfxDevice/TransformFeedbackSkinningGLES30.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    const int kMeshes = 200;
    const int kVertices = 1000;
    const int kBones = 20;
    const uint32_t kChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                               (1u << kVertexChannelTangent);

    struct Vertex
    {
        float position[3], normal[3], tangent[4];
    };

    struct SkinnedScene
    {
        SkinnedScene()
        {
            device = NerraBench::GetES3Device().device.get();
            if (!device)
                return;
            CreateJobScheduler();
            for (int v = 0; v < kVertices; ++v)
            {
                const float t = float(v) / kVertices;
                vertices.push_back({{t * 2 - 1, std::sin(t * 7), 0}, {0, 0, 1}, {1, 0, 0, 1}});
                const int bone = v % kBones;
                influences.push_back({{0.4f, 0.3f, 0.2f, 0.1f}, {bone, (bone + 1) % kBones, (bone + 2) % kBones,
                                                                 (bone + 3) % kBones}});
            }
            for (int b = 0; b < kBones; ++b)
            {
                poses[b].SetIdentity();
                poses[b][12] = 0.01f * b;
            }
            VertexBufferData data;
            data.channels[kVertexChannelPosition] = {0, 0, kVertexChannelFormatFloat, 3};
            data.channels[kVertexChannelNormal] = {0, 12, kVertexChannelFormatFloat, 3};
            data.channels[kVertexChannelTangent] = {0, 24, kVertexChannelFormatFloat, 4};
            data.streams[0].channelMask = kChannels;
            data.streams[0].stride = sizeof(Vertex);
            data.vertexCount = kVertices;
            data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
            for (int m = 0; m < kMeshes; ++m)
            {
                VBO* vbo = device->CreateVBO();
                vbo->SetVertexStreamMode(0, 1);
                vbo->UpdateVertexData(data);
                vbos.push_back(vbo);
                GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
                info->SetVertexCount(kVertices);
                info->SetChannelMap(kChannels);
                info->SetStride(sizeof(Vertex));
                info->SetDestVBO(vbo);
                device->UpdateSkinSourceData(info, vertices.data(), influences.data(), true);
                infos.push_back(info);
            }
        }
        ~SkinnedScene()
        {
            if (!device)
                return;
            for (GPUSkinningInfo* info : infos)
                device->DeleteGPUSkinningInfo(info);
            for (VBO* vbo : vbos)
                device->DeleteVBO(vbo);
            DestroyJobScheduler();
        }

        GfxDeviceGLES30* device = nullptr;
        std::vector<Vertex> vertices;
        std::vector<BoneInfluence> influences;
        Matrix4x4f poses[kBones];
        std::vector<VBO*> vbos;
        std::vector<GPUSkinningInfo*> infos;
    };

    // One iteration is a frame: the GPU batch (finished), then the baseline's CPU jobs for the same meshes.
    void BM_SkinningFrameOnTheGPU(benchmark::State& state)
    {
        SkinnedScene scene;
        if (!scene.device)
        {
            state.SkipWithError("no OpenGL ES 3 context");
            return;
        }
        GfxDeviceGLES30& device = *scene.device;
        double ours = 0;
        double baseline = 0;
        for (auto _ : state)
        {
            device.BeginFrame();
            auto start = std::chrono::steady_clock::now();
            for (int m = 0; m < kMeshes; ++m)
            {
                device.UpdateSkinBonePoses(scene.infos[m], kBones, scene.poses);
                device.SkinOnGPU(scene.infos[m], m == kMeshes - 1);
            }
            glFinish();
            ours += Seconds(start, std::chrono::steady_clock::now());

            state.PauseTiming();
            start = std::chrono::steady_clock::now();
            device.BeginSkinning(kMeshes);
            for (int m = 0; m < kMeshes; ++m)
            {
                SkinJob info = MakeEmptySkinJob();
                info.source = scene.vertices.data();
                info.inputStride = info.outputStride = sizeof(Vertex);
                info.vertexCount = kVertices;
                info.hasNormals = (kChannels & (1u << kVertexChannelNormal)) != 0;
                info.hasTangents = (kChannels & (1u << kVertexChannelTangent)) != 0;
                info.normalOffset = 12;
                info.tangentOffset = info.hasNormals ? 24 : 12;
                info.bonesPerVertex = 4;
                info.influences = scene.influences.data();
                info.boneCount = kBones;
                info.boneMatrices = scene.poses;
                device.SkinMesh(info, scene.vbos[m]);
            }
            device.EndSkinning();
            glFinish();
            baseline += Seconds(start, std::chrono::steady_clock::now());
            device.EndFrame();
            state.ResumeTiming();
        }
        state.counters["gpu_batch_over_cpu_jobs_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kMeshes);
    }
    BENCHMARK(BM_SkinningFrameOnTheGPU)->Unit(benchmark::kMillisecond);
}
