/*
 * Keeps Animation components in two intrusive lists and updates one of them per call. UpdateHook
 * forwards to the single manager in s_Manager, and Update picks the physics list during a fixed
 * step and the normal list otherwise. The lists only link nodes that live inside the components,
 * so the destructor unlinks them and deletes none.
 */
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"

#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
    LegacyAnimationManager* s_Manager = nullptr;
}

LegacyAnimationManager* GetLegacyAnimationManagerPtr()
{
    return s_Manager;
}

void CreateLegacyAnimationManager()
{
    if (s_Manager == nullptr)
        s_Manager = new LegacyAnimationManager();
}

void DestroyLegacyAnimationManager()
{
    delete s_Manager;
    s_Manager = nullptr;
}

LegacyAnimationManager::~LegacyAnimationManager()
{
    UnlinkAll(m_Normal);
    UnlinkAll(m_Physics);
}

void LegacyAnimationManager::UnlinkAll(ListElement& list)
{
    while (list.IsInList())
        list.GetNext()->RemoveFromList();
}

void LegacyAnimationManager::AddToNormalList(Animation& animation)
{
    animation.GetUpdateNode().InsertBefore(m_Normal);
}

void LegacyAnimationManager::AddToPhysicsList(Animation& animation)
{
    animation.GetUpdateNode().InsertBefore(m_Physics);
}

void LegacyAnimationManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    ListElement& list = time != nullptr && time->IsUsingFixedTimeStep() ? m_Physics : m_Normal;

    // The whole list moves to a local head first, so the loop ends even when updates add
    // components: a newcomer lands in the member list and waits for the next walk.
    ListElement walk;
    while (list.IsInList())
        list.GetNext()->InsertBefore(walk);
    while (walk.IsInList())
    {
        ListElement* node = walk.GetNext();
        node->InsertBefore(list);
        static_cast<Animation::UpdateNode*>(node)->GetData()->UpdateAnimation(now);
    }
}

void LegacyAnimationManager::UpdateHook()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}
