#pragma once
// The immediate-mode GUI's manager: the behaviours that have "OnGUI" and their pass.

#include "Runtime/BaseClasses/BehaviourManager.h"

class GUIManager
{
public:
    GUIManager() = default;
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Appends a behaviour with "OnGUI"; its node leaves the list by unlinking itself.
    void AddGUIScript(BehaviourListNode& node);
    // Runs "OnGUI" of each listed behaviour for the current event; true when one used it.
    bool DoGUIPass(int skinMode);
    bool GetMouseUsed() const { return m_MouseUsed; }
    void SetMouseUsed(bool used) { m_MouseUsed = used; }
    // Set by the script side when its windows took the last event.
    void SetDidGUIWindowsEatLastEvent(bool eaten) { m_DidGUIWindowsEatLastEvent = eaten; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_DidGUIWindowsEatLastEvent; }

private:
    BehaviourList m_Scripts;
    bool m_MouseUsed = false;
    bool m_DidGUIWindowsEatLastEvent = false;
};

// Engine start-up and clean-up: the manager, then the GUI state.
void InitGUIManager();
void CleanupGUIManager();
// Made on first use when start-up has not made it.
GUIManager& GetGUIManager();
