// 200 visible skinned renderers of a 1,000-vertex two-bone mesh through the frame's skinning pass on the worker
// jobs, against the same pass with the jobs run one after another on the main thread, in the same run.
#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace
{
    using namespace Nerra;
    using NerraBench::Seconds;

    const int kRenderers = 200;
    const int kVertices = 1000;

    GameObject* NewGameObject(Transform* parent)
    {
        GameObject* gameObject =
            static_cast<GameObject*>(Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        AddComponentUnchecked(*gameObject, ClassID::Transform, nullptr, nullptr);
        gameObject->AwakeAfterLoad(4);
        if (parent != nullptr)
            gameObject->GetTransformPtr()->SetParent(parent);
        gameObject->Activate();
        return gameObject;
    }

    // One mesh of positions and normals whose vertices blend two bones; the renderers, each with its two
    // bone transforms, all seen by a camera.
    struct Scene
    {
        Mesh* mesh = nullptr;
        std::vector<GameObject*> roots;
        std::vector<Transform*> bendingBones;

        Scene()
        {
            EnsureBenchGameObjectModel();
            mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, 0));
            mesh->AssignNewInstanceID();
            mesh->Reset();
            std::vector<Vector3f> positions(kVertices), normals(kVertices, Vector3f(0, 0, 1));
            std::vector<BoneInfluence> skin(kVertices);
            for (int v = 0; v < kVertices; ++v)
            {
                const float x = float(v) / float(kVertices);
                positions[size_t(v)] = Vector3f(x, float(v % 2) * 0.1f, 0);
                skin[size_t(v)] = {{1.0f - x, x, 0, 0}, {0, 1, 0, 0}};
            }
            mesh->SetVertices(positions.data(), positions.size());
            mesh->SetNormals(normals.data(), normals.size());
            std::vector<uint32_t> indices;
            for (uint32_t v = 0; v + 2 < uint32_t(kVertices); ++v)
                indices.insert(indices.end(), {v, v + 1, v + 2});
            mesh->SetSubMeshCount(1);
            mesh->SetIndices(indices.data(), indices.size(), 0, kPrimitiveTriangles, 0);
            mesh->SetBoneWeights(skin.data(), skin.size());
            Matrix4x4f poses[2];
            poses[0].SetIdentity();
            poses[1].SetTranslate(Vector3f(-0.5f, 0, 0));
            mesh->SetBindPoses(poses, 2);
            for (int r = 0; r < kRenderers; ++r)
            {
                GameObject* root = NewGameObject(nullptr);
                Transform* bone0 = NewGameObject(root->GetTransformPtr())->GetTransformPtr();
                Transform* bone1 = NewGameObject(root->GetTransformPtr())->GetTransformPtr();
                bone1->SetLocalPosition(Vector3f(0.5f, 0, 0));
                SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(
                    AddComponentUnchecked(*root, ClassID::SkinnedMeshRenderer, nullptr, nullptr));
                dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
                bones.push_back(PPtr<Transform>(bone0));
                bones.push_back(PPtr<Transform>(bone1));
                renderer->SetBones(bones);
                renderer->SetMesh(mesh);
                renderer->SetQuality(4);
                renderer->RendererBecameVisible();
                roots.push_back(root);
                bendingBones.push_back(bone1);
            }
        }
        ~Scene()
        {
            for (GameObject* root : roots)
                DestroyObjectChecked(root);
            DeleteObject(mesh);
        }
        void Frame(int frame)
        {
            const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.01f * float(frame % 100));
            for (Transform* bone : bendingBones)
                bone->SetLocalRotation(turn);
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        }
    };

    // Each iteration: a block of frames on the worker jobs, then the same number with the jobs run on the main
    // thread (without a scheduler the device runs each job as it is queued). Alternating blocks keep a
    // changing machine load from favouring either side.
    const int kFramesPerBlock = 10;

    void BM_SkinningPassOnWorkerJobs(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        const bool hadScheduler = GetJobScheduler() != nullptr;
        if (!hadScheduler)
            CreateJobScheduler();
        const int workers = GetJobScheduler()->GetWorkerCount();
        Scene scene;
        scene.Frame(0);   // the buffers and the pass's arrays are made once
        int frame = 0;
        double ours = 0, baseline = 0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < kFramesPerBlock; ++f)
                scene.Frame(++frame);
            ours += Seconds(start, std::chrono::steady_clock::now());

            state.PauseTiming();
            DestroyJobScheduler();
            start = std::chrono::steady_clock::now();
            for (int f = 0; f < kFramesPerBlock; ++f)
                scene.Frame(++frame);
            baseline += Seconds(start, std::chrono::steady_clock::now());
            CreateJobScheduler();
            state.ResumeTiming();
        }
        if (!hadScheduler)
            DestroyJobScheduler();
        state.counters["workers"] = workers;
        state.counters["worker_jobs_over_serial_time"] = baseline > 0 ? ours / baseline : 0;
        state.SetItemsProcessed(state.iterations() * kRenderers * kFramesPerBlock);
    }
    BENCHMARK(BM_SkinningPassOnWorkerJobs)->Unit(benchmark::kMillisecond);
}
