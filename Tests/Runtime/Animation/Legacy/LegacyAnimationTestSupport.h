#pragma once
// A root game object with an Animation and a child "Child" whose local position clips move, stepped by
// the player loop's legacy animation hook at a driven time.

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationBinder.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/GameObjectTestSupport.h"

namespace NerraTest
{
    class LegacyAnimationFixture
    {
    public:
        LegacyAnimationFixture()
        {
            if (AnimationBinder::Get() == nullptr)
                RunRuntimeInitCallbacks();
            m_WasPlaying = IsWorldPlaying();
            SetIsWorldPlaying(true);
            m_Loop.Time().SetTime(0.0);
            m_Root = NewGameObject("Root");
            m_Child = NewGameObject("Child");
            TransformOf(*m_Child).SetParent(&TransformOf(*m_Root));
            m_Animation = static_cast<Animation*>(AddComponentUnchecked(*m_Root, ClassID::Animation, nullptr, nullptr));
        }
        ~LegacyAnimationFixture()
        {
            DeleteHierarchy(m_Root);
            for (AnimationClip* clip : m_Clips)
                DeleteObject(clip);
            SetIsWorldPlaying(m_WasPlaying);
        }
        LegacyAnimationFixture(const LegacyAnimationFixture&) = delete;
        LegacyAnimationFixture& operator=(const LegacyAnimationFixture&) = delete;

        // A clip named name moving Child's local position x from `from` to `to` over length seconds, evenly.
        AnimationClip* Clip(const std::string& name, float length, float from = 0.0f, float to = 1.0f,
            int wrapMode = 0, const char* path = "Child")
        {
            AnimationClip* clip = NewObject<AnimationClip>();
            clip->SetName(name.c_str());
            clip->SetWrapMode(wrapMode);
            Vector3Curve record;
            record.path = path;
            // Straight: both slopes the rise over the length.
            const Vector3f slope(length > 0.0f ? (to - from) / length : 0.0f, 0.0f, 0.0f);
            for (float time : { 0.0f, length })
            {
                KeyframeTpl<Vector3f> key(time, Vector3f(time == 0.0f ? from : to, 0.0f, 0.0f));
                key.inSlope = key.outSlope = slope;
                record.curve.AddKey(key);
            }
            clip->GetPositionCurves().push_back(record);
            clip->ClipWasModified(false);
            m_Clips.push_back(clip);
            return clip;
        }
        // The clips as the component's list, states not yet built.
        void UseClips(const std::vector<AnimationClip*>& clips)
        {
            std::vector<PPtr<AnimationClip>> references;
            for (AnimationClip* clip : clips)
                references.push_back(PPtr<AnimationClip>(clip));
            m_Animation->SetClips(references);
        }
        // Advances the driven time and runs the hook once, as a frame does.
        void Step(double seconds)
        {
            m_Now += seconds;
            m_Loop.Time().SetTime(m_Now);
            if (PlayerLoopHooks::Hook hook = GetPlayerLoopHooks().legacyAnimationUpdate)
                hook();
        }
        float ChildX() const { return TransformOf(*m_Child).GetLocalPosition().x; }

        Animation& Component() { return *m_Animation; }
        Nerra::GameObject& Root() { return *m_Root; }
        Nerra::GameObject& Child() { return *m_Child; }
        DrivenFrameLoop& Loop() { return m_Loop; }
        double Now() const { return m_Now; }

    private:
        DrivenFrameLoop m_Loop;
        bool m_WasPlaying = false;
        double m_Now = 0.0;
        Nerra::GameObject* m_Root = nullptr;
        Nerra::GameObject* m_Child = nullptr;
        Animation* m_Animation = nullptr;
        std::vector<AnimationClip*> m_Clips;
    };
}
