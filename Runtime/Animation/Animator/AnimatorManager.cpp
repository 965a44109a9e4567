/*
 * Keeps the lists of active Animators and drives them from the player loop. Four hooks call the
 * one manager, which passes a whole list to Animator::BatchUpdate, once to evaluate and later to
 * write. Animators at physics rate have their own list and use the fixed time step, the others use
 * the frame's time. Each Animator stores its index in its list, so it can be removed without a
 * search, and index and list must change together.
 */
#include "Runtime/Animation/Animator/AnimatorManager.h"

#include <cmath>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"

namespace
{
    AnimatorManager* gManager = nullptr;

    // Destroy leaves the hooks installed, so each tests for the manager and does nothing once it
    // is gone.
    void FixedWriteHook() { if (gManager) gManager->FixedWrite(); }
    void WriteHook() { if (gManager) gManager->Write(); }
    void EvaluateHook() { if (gManager) gManager->Evaluate(); }
    void FixedEvaluateHook() { if (gManager) gManager->FixedEvaluate(); }

    // Time stopped by a zero time scale still drives Animators on unscaled time.
    bool TimeAdvances(const TimeManager& time)
    {
        // A scale of 0 with an unscaled step of 0.016 counts as advancing. A scale of 1 with a
        // scaled step of 0 does not.
        return time.GetDeltaTime() > 0.0f ||
            (std::fabs(time.GetTimeScale()) < 1e-6f && time.GetUnscaledDeltaTime() > 0.0);
    }

    void RemoveAt(dynamic_array<Animator*>& list, int& index, bool physics)
    {
        if (index == -1)
            return;
        // The last entry fills the gap, so order is not kept: removing A from [A, B, C] gives [C,
        // B], and C's index becomes 0. If the entry is itself the last, its index is rewritten
        // first, so the -1 must come at the end.
        Animator* last = list.back();
        list[size_t(index)] = last;
        (physics ? last->m_PhysicsManagerIndex : last->m_ManagerIndex) = index;
        list.pop_back();
        index = -1;
    }
}

AnimatorManager* GetAnimatorManager() { return gManager; }

AnimatorManager::AnimatorManager() : m_Animators(kMemDynamicArray), m_PhysicsAnimators(kMemDynamicArray) {}
AnimatorManager::~AnimatorManager() = default;

void AnimatorManager::Create()
{
    if (gManager != nullptr)
        return;
    void* memory = AllocateMemory(sizeof(AnimatorManager), kMemAnimation, 16);
    gManager = new (memory) AnimatorManager();
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physicsAnimatorsLate = &FixedWriteHook;
    hooks.animatorsLate = &WriteHook;
    hooks.animatorsEarly = &EvaluateHook;
    hooks.physicsAnimatorsEarly = &FixedEvaluateHook;
}

void AnimatorManager::Destroy()
{
    if (gManager == nullptr)
        return;
    // An Animator that outlives the manager must not keep an old index, or AddAnimator would take
    // it for a member and turn it away.
    for (Animator* animator : gManager->m_Animators)
        animator->m_ManagerIndex = -1;
    for (Animator* animator : gManager->m_PhysicsAnimators)
        animator->m_PhysicsManagerIndex = -1;
    // The manager was built by placement new, so its destructor is called by hand and the memory
    // is returned under the label it was allocated with.
    gManager->~AnimatorManager();
    FreeMemory(gManager, kMemAnimation);
    gManager = nullptr;
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    Nerra::GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActive() ||
        animator.GetControllerReference().GetInstanceID() == 0)
        return;
    // An Animator is in one list at most, and adding it twice has no effect.
    if (animator.m_ManagerIndex != -1 || animator.m_PhysicsManagerIndex != -1)
        return;
    if (animator.GetUpdateMode() == 1)
    {
        animator.m_PhysicsManagerIndex = int(m_PhysicsAnimators.size());
        m_PhysicsAnimators.push_back(&animator);
    }
    else
    {
        animator.m_ManagerIndex = int(m_Animators.size());
        m_Animators.push_back(&animator);
    }
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    // Removal goes by the stored indices and not by the update mode, so it works even if the mode
    // was changed after joining.
    RemoveAt(m_Animators, animator.m_ManagerIndex, false);
    RemoveAt(m_PhysicsAnimators, animator.m_PhysicsManagerIndex, true);
}

void AnimatorManager::FixedEvaluate()
{
    TimeManager* time = GetTimeManagerPtr();
    if (m_PhysicsAnimators.empty() || time == nullptr || time->GetFixedDeltaTime() == 0.0f)
        return;
    Animator::BatchUpdate(m_PhysicsAnimators.data(), int(m_PhysicsAnimators.size()), time->GetFixedDeltaTime(),
        true, false, 0.0f);
}

void AnimatorManager::FixedWrite()
{
    TimeManager* time = GetTimeManagerPtr();
    if (m_PhysicsAnimators.empty() || time == nullptr || time->GetFixedDeltaTime() == 0.0f)
        return;
    Animator::BatchUpdate(m_PhysicsAnimators.data(), int(m_PhysicsAnimators.size()), time->GetFixedDeltaTime(),
        false, true, 0.0f);
}

void AnimatorManager::Evaluate()
{
    TimeManager* time = GetTimeManagerPtr();
    if (m_Animators.empty() || time == nullptr || !TimeAdvances(*time))
        return;
    Animator::BatchUpdate(m_Animators.data(), int(m_Animators.size()), time->GetDeltaTime(), true, false,
        float(time->GetUnscaledDeltaTime()));
}

void AnimatorManager::Write()
{
    TimeManager* time = GetTimeManagerPtr();
    // This is the same test as in Evaluate, so a stopped frame skips the write as well.
    if (m_Animators.empty() || time == nullptr || !TimeAdvances(*time))
        return;
    Animator::BatchUpdate(m_Animators.data(), int(m_Animators.size()), time->GetDeltaTime(), false, true,
        float(time->GetUnscaledDeltaTime()));
}
