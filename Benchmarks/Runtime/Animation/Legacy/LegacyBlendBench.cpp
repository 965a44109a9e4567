// One frame of 100 legacy Animation components, each cross-fading two states of 40 transform curves,
// against the same frame with the state weights worked out again for every curve.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

namespace
{
    using NerraBench::Seconds;
    constexpr int kComponents = 100;
    constexpr int kChildren = 20;

    // Builds a bare object with a Transform, without the loading path: each produced object is
    // Reset before use, and the Transform is attached before Activate. The caller owns the result;
    // children parented under a root go with it when its hierarchy is destroyed.
    Nerra::GameObject* NewGameObject(const char* name)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(
            Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName(name);
        Object* transform = Object::Produce(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault);
        transform->Reset();
        gameObject->AttachComponentSilently(*static_cast<Nerra::Component*>(transform));
        gameObject->Activate();
        return gameObject;
    }

    // A position and a rotation curve for each of the children: 40 transform curves.
    AnimationClip* NewClip(const char* name, float phase)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(name);
        clip->SetWrapMode(2);
        for (int c = 0; c < kChildren; ++c)
        {
            // The path is the child's name, "c0" to "c19". BM_LegacyFrame gives its children the
            // same names, and the curves find their targets by them.
            const std::string path = "c" + std::to_string(c);
            Vector3Curve position;
            QuaternionCurve rotation;
            position.path = rotation.path = path;
            // Nine keys, from 0 s to 2 s in steps of 0.25 s.
            for (int k = 0; k <= 8; ++k)
            {
                const float t = float(k) * 0.25f;
                // phase shifts one clip against the other, so that walk and run give different
                // values and the blend has something to mix.
                position.curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(std::sin(t + phase), float(c), 0.0f)));
                // Half the angle, as a quaternion needs. Child 1 at t = 0 and phase 0 has angle
                // 0.5 and gets (0, 0.479, 0, 0.878), a unit quaternion that turns 1 radian about
                // y.
                const float angle = 0.5f * (t + phase + float(c));
                rotation.curve.AddKey(
                    KeyframeTpl<Quaternionf>(t, Quaternionf(0.0f, std::sin(angle), 0.0f, std::cos(angle))));
            }
            clip->GetPositionCurves().push_back(position);
            clip->GetRotationCurves().push_back(rotation);
        }
        // Called once all curves are in, since they were pushed straight into the clip's own
        // lists.
        clip->ClipWasModified(false);
        return clip;
    }

    // Samples one curve at the state's wrapped time. The index is that of the bound curve, and T
    // must be the curve's real value type: the cast is unchecked, so the caller picks T from the
    // binding's kind.
    template<class T>
    T Evaluate(const AnimationState& state, size_t curve)
    {
        return static_cast<const AnimationCurveTpl<T>*>(state.GetCurves()[curve])->EvaluateClamp(state.GetWrappedTime());
    }

    // The frame without the weight cache: the states advance as in the update, then every curve works out
    // its weights before it blends.
    void FrameWithoutWeightCache(Animation& animation, double now)
    {
        // Disabled states keep their time. The rest must advance before the active ones are
        // collected and sampled, or this frame would blend old times.
        for (AnimationState* state : animation.GetStates())
            if (state->GetEnabled())
                state->UpdateAnimationState(now, animation);
        animation.ValidateBoundCurves();
        // With no active state nothing is written and the transforms keep their last values.
        if (!animation.CollectActiveStates())
            return;
        const int count = animation.GetActiveStateCount();
        AnimationState* const* states = animation.GetActiveStates();
        float weights[Animation::kMaxActiveStates];
        float sums[Animation::kMaxActiveStates + 1];
        uint8_t included[Animation::kMaxActiveStates];
        for (size_t j = 0; j < animation.GetBoundCurves().size(); ++j)
        {
            const BoundLegacyCurve& bound = animation.GetBoundCurves()[j];
            // Bit k of the mask says whether active state k has this curve: mask 2 with two states
            // gives included = {0, 1}.
            for (int k = 0; k < count; ++k)
                included[k] = uint8_t((bound.stateMask >> k) & 1u);
            // Worked out for each curve, even for one whose mask is empty; this repeated work is
            // what the baseline is there to show.
            CalculateStateWeights(states, count, included, weights, sums);
            if (bound.stateMask == 0)
                continue;
            const int kind = AnimationBinder::BaseKind(bound.kind);
            if (kind == AnimationBinder::kBindTransformRotation)
            {
                Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
                for (int k = 0; k < count; ++k)
                {
                    if (!included[k])
                        continue;
                    Quaternionf q = Evaluate<Quaternionf>(*states[k], j);
                    // q and -q are the same rotation, but added with opposite signs they would
                    // cancel. Turning q to the side of the running sum avoids that. For the first
                    // state sum is zero, the dot product is 0 and q stays as it is.
                    if (Dot(q, sum) < 0.0f)
                        q = q * -1.0f;
                    sum += q * weights[k];
                }
                // A weighted sum of unit quaternions is shorter than 1 unless they agree, so it is
                // scaled back to unit length. Near zero there is no direction to keep, and
                // identity is written instead of dividing by almost nothing.
                const float length = std::sqrt(Dot(sum, sum));
                *static_cast<Quaternionf*>(bound.targetPtr) =
                    length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : sum * (1.0f / length);
            }
            else if (kind == AnimationBinder::kBindTransformPosition)
            {
                // Positions are not rescaled after the sum, so the result depends on the weights
                // adding up to 1, as 0.5 and 0.5 do.
                Vector3f sum(0.0f, 0.0f, 0.0f);
                for (int k = 0; k < count; ++k)
                    if (included[k])
                        sum += Evaluate<Vector3f>(*states[k], j) * weights[k];
                *static_cast<Vector3f*>(bound.targetPtr) = sum;
            }
        }
        // The values went straight through targetPtr, past the Transform's setters, so the change
        // is announced here, once for the whole component.
        animation.SendTransformChanged();
    }

    void BM_LegacyFrame(benchmark::State& state)
    {
        EnsureBenchGameObjectModel();
        // The binder is missing until the runtime's init callbacks have run, and the animations
        // below need it.
        if (AnimationBinder::Get() == nullptr)
            RunRuntimeInitCallbacks();
        // Global state, put back at the end so that other benchmarks see the value they had.
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        AnimationClip* walk = NewClip("walk", 0.0f);
        AnimationClip* run = NewClip("run", 1.0f);
        std::vector<Nerra::GameObject*> roots;
        std::vector<Animation*> animations;
        for (int i = 0; i < kComponents; ++i)
        {
            Nerra::GameObject* root = NewGameObject("root");
            for (int c = 0; c < kChildren; ++c)
            {
                // The children are named and parented before the Animation is added and sampled,
                // so that its curves have targets to bind to.
                Nerra::GameObject* child = NewGameObject(("c" + std::to_string(c)).c_str());
                child->GetTransformPtr()->SetParent(root->GetTransformPtr());
            }
            Animation* animation =
                static_cast<Animation*>(AddComponentUnchecked(*root, ClassID::Animation, nullptr, nullptr));
            animation->SetClips({ PPtr<AnimationClip>(walk), PPtr<AnimationClip>(run) });
            animation->Play("walk", 0);
            // Two states of one layer, both fading: 0.5 and 0.5 through the frames measured.
            animation->Blend("run", 0.5f, 1000.0f);
            // Sets both weights at once instead of waiting for the fade. With 1000 s to go and a
            // target of 0.5, they stay there while the frames are measured.
            animation->GetState("walk")->SetWeightImmediate(0.5f, false);
            animation->GetState("run")->SetWeightImmediate(0.5f, false);
            animation->Sample();
            roots.push_back(root);
            animations.push_back(animation);
        }

        double now = 0.0;
        double ours = 0.0;
        double baseline = 0.0;
        for (auto _ : state)
        {
            // Each side gets its own step of 1/60 s before it runs. Both drive the same
            // components, so an iteration moves them on by 1/30 s in all, and neither side samples
            // a time the other has just done.
            now += 1.0 / 60.0;
            const auto a = NerraBench::Clock::now();
            for (Animation* animation : animations)
                animation->UpdateAnimation(now);
            const auto b = NerraBench::Clock::now();
            now += 1.0 / 60.0;
            for (Animation* animation : animations)
                FrameWithoutWeightCache(*animation, now);
            const auto c = NerraBench::Clock::now();
            ours += Seconds(a, b);
            baseline += Seconds(b, c);
            benchmark::ClobberMemory();
        }
        // Each iteration is one frame of all 100 components for each side, so this is the time for
        // the whole set and not for one component.
        state.counters["us_per_frame"] = 1e6 * ours / double(state.iterations());
        state.counters["uncached_us_per_frame"] = 1e6 * baseline / double(state.iterations());
        state.counters["uncached_over_ours"] = ours > 0 ? baseline / ours : 0;

        // The components refer to both clips, so the hierarchies are destroyed first.
        for (Nerra::GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
        DeleteObject(walk);
        DeleteObject(run);
        SetIsWorldPlaying(wasPlaying);
    }
    BENCHMARK(BM_LegacyFrame);
}
