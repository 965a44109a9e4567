#pragma once
// The two update lists of the legacy Animation components: one walked once per frame, one once per fixed
// step for the components that animate physics. The player loop's legacy animation hook walks them.

#include "Runtime/Utilities/LinkedList.h"

class Animation;

class LegacyAnimationManager
{
public:
    LegacyAnimationManager() = default;
    ~LegacyAnimationManager();
    LegacyAnimationManager(const LegacyAnimationManager&) = delete;
    LegacyAnimationManager& operator=(const LegacyAnimationManager&) = delete;

    // Appends the component to the end of a list (unlinking it first).
    void AddToNormalList(Animation& animation);
    void AddToPhysicsList(Animation& animation);

    // Updates every component of the list the time manager's fixed-step flag selects, at its current time.
    // Each is appended back before its update, so components may leave or join during the walk.
    void Update();
    // The player-loop hook: Update of the manager, nothing without one.
    static void UpdateHook();

    ListElement& GetNormalList() { return m_Normal; }
    ListElement& GetPhysicsList() { return m_Physics; }

private:
    static void UnlinkAll(ListElement& list);

    ListElement m_Normal;
    ListElement m_Physics;
};

// Between the class initialisation and clean-up of Animation; null outside.
LegacyAnimationManager* GetLegacyAnimationManagerPtr();
void CreateLegacyAnimationManager();
void DestroyLegacyAnimationManager();
