// One frame (evaluation, then the write) of 200 Animators of the two-layer sample controller, each of 30
// transforms (29 animated), on the worker jobs against the same frames on the main thread alone; and the
// animation module's bone matrix job for 100 bones against a per-bone SetTRS and two products.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Geometry/Kernels/MatrixKernels.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"

namespace
{
    using NerraBench::Seconds;

    const int kAnimators = 200;
    // Below each root: the avatar's four nodes and 25 more bones under "Body".
    const int kExtraBones = 25;
    // 4 + 25 = 29; the root itself has no curves.
    const int kAnimatedTransforms = 4 + kExtraBones;
    const int kBones = 100;

    template<class T>
    T* NewAsset()
    {
        // The caller owns the object. Characters deletes its three assets in its destructor.
        T* object = static_cast<T*>(ProduceObjectOfClass<T>(kMemBaseObject, 0));
        object->AssignNewInstanceID();
        return object;
    }

    // The sample controller and generic avatar; the idle clip moves every transform below the root.
    struct Characters
    {
        // Builds the assets once, then count characters that share them. A failed step is reported
        // on stderr and construction goes on, so the messages have to be read before the timings
        // are believed.
        explicit Characters(int count, bool flattened = false)
        {
            if (!SampleAnimators::FillSampleController(*controller) || !SampleAnimators::FillGenericAvatar(*avatar))
                std::fprintf(stderr, "AnimatorBenchmark: no memory for the sample assets\n");
            // Paths relative to the character's root. They must match the names and nesting of the
            // objects created further down, because a binding holds just the CRC32 of its path.
            std::vector<std::string> paths = {"Body", "Body/Arm", "Body/Arm/Hand", "Body/Head"};
            for (int i = 0; i < kExtraBones; ++i)
                paths.push_back("Body/Bone" + std::to_string(i));
            SampleClips::ClipCurves curves;
            curves.dense.sampleRate = 1.0f;
            // Three floats for each path: 3 * 29 = 87 curves, and 174 samples for the two frames.
            curves.dense.curveCount = uint32_t(3 * paths.size());
            // Samples are laid out frame by frame, and within a frame in the order of paths.
            // "Body/Head", at index 3, gets (0, 0.3, 0) in frame 0 and (2, 0.3, 0) in frame 1, so
            // x changes over time while y tells the paths apart.
            for (int frame = 0; frame < 2; ++frame)
                for (size_t i = 0; i < paths.size(); ++i)
                    curves.dense.samples.insert(curves.dense.samples.end(), {float(frame) * 2.0f, 0.1f * i, 0.0f});
            // One binding for each path, in the same order as the samples above: a binding stands
            // for three consecutive curves, so another order would move the wrong transforms.
            for (const std::string& path : paths)
            {
                GenericBinding binding;
                binding.path = ComputeCRC32(path.c_str());
                binding.attribute = 1;
                binding.classID = ClassID::Transform;
                curves.bindings.push_back(binding);
            }
            if (!SampleClips::BuildClipBlob(*clip, curves))
                std::fprintf(stderr, "AnimatorBenchmark: the clip was not built\n");
            // The clip takes its slot before AwakeAfterLoad, so that the controller wakes with the
            // final clip in place.
            controller->GetAnimationClips()[0] = clip;
            controller->AwakeAfterLoad(0);

            for (int c = 0; c < count; ++c)
            {
                // The root is activated last, after its children, avatar, controller and hierarchy
                // flag are in place. The check for binding follows right after Activate, so
                // anything set later would come too late for it.
                Nerra::GameObject* root = NewBenchGameObject("Character", nullptr, false);
                Transform* body = NewBenchGameObject("Body", root->GetTransformPtr())->GetTransformPtr();
                Transform* arm = NewBenchGameObject("Arm", body)->GetTransformPtr();
                NewBenchGameObject("Hand", arm);
                NewBenchGameObject("Head", body);
                for (int i = 0; i < kExtraBones; ++i)
                    NewBenchGameObject(("Bone" + std::to_string(i)).c_str(), body);
                Animator* animator =
                    static_cast<Animator*>(AddComponentUnchecked(*root, ClassID::Animator, nullptr, nullptr));
                animator->SetAvatar(avatar);
                animator->SetController(controller);
                animator->SetHasTransformHierarchy(!flattened);
                root->Activate();
                // The chain of runtime pointers is followed just when the Animator reports itself
                // initialized.
                if (animator->IsInitialized())
                    animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
                else
                    std::fprintf(stderr, "AnimatorBenchmark: an Animator did not bind\n");
                // roots and animators run in parallel: the same index is the same character.
                roots.push_back(root);
                animators.push_back(animator);
            }
        }

        ~Characters()
        {
            // The characters go before the controller, avatar and clip that they refer to. The
            // Animators are components of the roots and are not deleted separately.
            for (Nerra::GameObject* root : roots)
                DestroyObjectChecked(root);
            DeleteObject(controller);
            DeleteObject(avatar);
            DeleteObject(clip);
        }

        // The frame's two phases over every Animator.
        void Frame(float deltaTime)
        {
            // The first call evaluates and the second writes. The time step goes to the first
            // alone and the second gets 0, so a frame moves time on once.
            Animator::BatchUpdate(animators.data(), int(animators.size()), deltaTime, true, false, deltaTime);
            Animator::BatchUpdate(animators.data(), int(animators.size()), 0.0f, false, true, 0.0f);
        }

        // The object model first: the assets below need it.
        const bool modelReady = (EnsureBenchGameObjectModel(), true);
        AnimatorController* controller = NewAsset<AnimatorController>();
        Avatar* avatar = NewAsset<Avatar>();
        AnimationClip* clip = NewAsset<AnimationClip>();
        std::vector<Nerra::GameObject*> roots;
        std::vector<Animator*> animators;
    };

    const int kFramesPerBlock = 10;

    // Alternate blocks of frames with the scheduler's workers and without a scheduler (every job then
    // runs on the main thread); wall clock, since the workers' time is the point.
    void BM_AnimatorFrameWithWorkers(benchmark::State& state)
    {
        // Remembered so that the benchmark leaves the process as it found it, with or without a
        // scheduler.
        const bool hadScheduler = GetJobScheduler() != nullptr;
        if (!hadScheduler)
            CreateJobScheduler();
        // Read now, because the loop destroys this scheduler and creates new ones.
        const int workers = GetJobScheduler()->GetWorkerCount();
        Characters characters(kAnimators);
        // One untimed frame, so that first-use work stays out of the measured blocks.
        characters.Frame(0.016f);
        double ours = 0, baseline = 0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < kFramesPerBlock; ++f)
                characters.Frame(0.016f);
            ours += Seconds(start, std::chrono::steady_clock::now());

            // The pause keeps the baseline and the scheduler's restart out of the library's own
            // time. ours and baseline are summed by hand, and the scheduler is destroyed before
            // the second start is taken and created after its block ends, so neither sum holds
            // that cost.
            state.PauseTiming();
            DestroyJobScheduler();
            start = std::chrono::steady_clock::now();
            for (int f = 0; f < kFramesPerBlock; ++f)
                characters.Frame(0.016f);
            baseline += Seconds(start, std::chrono::steady_clock::now());
            CreateJobScheduler();
            state.ResumeTiming();
        }
        // Each pass ends with a scheduler created, so one is left to destroy here if there was
        // none at the start.
        if (!hadScheduler)
            DestroyJobScheduler();
        state.counters["workers"] = workers;
        state.counters["animated_transforms"] = kAnimatedTransforms;
        // Above 1 the workers are faster: 30 ms alone against 10 ms with workers gives 3.
        state.counters["main_thread_over_workers_time"] = ours > 0 ? baseline / ours : 0;
        state.SetItemsProcessed(state.iterations() * kAnimators * kFramesPerBlock);
    }
    BENCHMARK(BM_AnimatorFrameWithWorkers)->Unit(benchmark::kMillisecond);

    // The bone matrices of a flattened Animator's evaluated pose: the module's job (SetTRS per bone, then
    // one pass of chain products) against SetTRS and two products per bone.
    void BM_SkinMatricesJob(benchmark::State& state)
    {
        Characters character(1, true);
        // A frame has to be evaluated first, since the pose read below is its result.
        character.Frame(0.25f);
        IAnimation* module = GetIAnimation();
        // pose stays null both without an animation module and when the Animator has none to give;
        // either way the benchmark is skipped.
        SkeletonPose* pose = module != nullptr ? module->GetSkeletonPose(*character.animators[0]) : nullptr;
        if (pose == nullptr)
        {
            state.SkipWithError("no evaluated pose");
            return;
        }
        std::vector<int16_t> nodes(kBones);
        std::vector<Matrix4x4f> bindPoses(kBones), ours(kBones), baseline(kBones);
        for (int i = 0; i < kBones; ++i)
        {
            // The modulo keeps each index within the avatar's nodes, so the 100 bones use the same
            // nodes in turn.
            nodes[size_t(i)] = int16_t(i % SampleAnimators::kGenericNodeCount);
            // The quaternion is a turn of 45 degrees about y (sine and cosine of 22.5 degrees).
            // With an offset that differs for each bone, swapped bones or a wrong product order
            // show up in the comparison at the end.
            bindPoses[size_t(i)].SetTRS(Vector3f(0.01f * i, -0.5f, 0.2f), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.9238795f),
                Vector3f(1.0f, 1.0f, 1.0f));
        }
        Matrix4x4f space;
        space.SetTRS(Vector3f(0.0f, 0.0f, -1.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(2.0f, 2.0f, 2.0f));
        // The job is given raw pointers into nodes, bindPoses and ours, so these vectors must not
        // be resized while it is in use.
        Nerra::SkinMatricesJob job{pose, nodes.data(), space, kBones, bindPoses.data(), ours.data()};
        const IAnimation::SkinMatricesJobFunction function = module->GetCalculateSkinMatricesJob();

        NerraBench::CompareInBlocks(state, 100, kBones, "bone", "per_bone_products_over_job",
            [&] {
                function(&job);
                benchmark::DoNotOptimize(ours.data());
            },
            [&] {
                for (int i = 0; i < kBones; ++i)
                {
                    const kintra::xform& x = pose->m_X[nodes[size_t(i)]];
                    // Normalized first, so that the matrix holds a pure rotation besides the scale
                    // from x.s.
                    const kintra::float4 q = kintra::normalize(x.q);
                    Matrix4x4f node;
                    node.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w),
                        Vector3f(x.s.x, x.s.y, x.s.z));
                    Matrix4x4f spaced;
                    // space * node * bindPose, in that order. Matrix products do not commute, so
                    // swapping the factors would change the result.
                    Matrix4x4Multiply(space.GetPtr(), node.GetPtr(), spaced.GetPtr());
                    Matrix4x4Multiply(spaced.GetPtr(), bindPoses[size_t(i)].GetPtr(), baseline[size_t(i)].GetPtr());
                }
                benchmark::DoNotOptimize(baseline.data());
            });
        // Both give the same matrices.
        for (int i = 0; i < kBones; ++i)
            for (int k = 0; k < 16; ++k)
            {
                // Compared after the timing, so the check costs the measurement nothing. The
                // tolerance is absolute, 0.0001 for each of the 16 elements, because the two ways
                // round differently.
                const float d = ours[size_t(i)].GetPtr()[k] - baseline[size_t(i)].GetPtr()[k];
                if (d > 1e-4f || d < -1e-4f)
                {
                    state.SkipWithError("the job's matrices differ from the per-bone products");
                    return;
                }
            }
    }
    BENCHMARK(BM_SkinMatricesJob);
}
