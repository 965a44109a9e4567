#pragma once
// The immediate-mode GUI's manager: the behaviours that have "OnGUI", every queued input event and one
// repaint a frame turned into GUI passes over them, the keyboard focus kept between passes, Tab
// navigation, and whether the GUI used the mouse.

#include <map>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Utilities/InputEvent.h"

class MemoryPool;
struct GUIWindowState;
struct NamedControl;

// What survives between passes: moved into the GUI state for each event and back.
struct GUIKeyboardState
{
    int keyboardControl = 0;
    bool showKeyboardFocus = true;
    GUIWindowState* windows = nullptr;
    std::map<std::string, NamedControl>* namedControls = nullptr;
};

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Appends a behaviour with "OnGUI"; its node leaves the list by unlinking itself.
    void AddGUIScript(BehaviourListNode& node);
    // One GUI pass for the event: input events go front to back until used, repaints back to front.
    void DoGUIEvent(InputEvent& event, bool input);
    // The frame's queued events (mouse moves dropped), each its own pass; the last one is kept for the repaint.
    void SendQueuedEvents();
    // The frame's repaint, made from the last event.
    void Repaint();

    // Mouse and key downs and mouse ups note the real time since start-up.
    void RecordInputEventTime(const InputEvent& event);
    float GetLastInputEventTime() const { return m_LastInputEventTime; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }

    bool GetMouseUsed() const { return m_MouseUsed; }
    void SetMouseUsed(bool used) { m_MouseUsed = used; }
    // Set by the script side when its windows took the last event.
    void SetDidGUIWindowsEatLastEvent(bool eaten) { m_DidGUIWindowsEatLastEvent = eaten; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_DidGUIWindowsEatLastEvent; }
    const GUIKeyboardState& GetKeyboardState() const { return m_KeyboardState; }

    // The pool the layer entries come from, and the room the collected behaviours have.
    static MemoryPool& GetLayerEntryPool();
    size_t GetCollectedCapacity() const { return m_Collected.capacity(); }

private:
    struct LayerEntry;

    void MoveKeyboardStateIn();
    void MoveKeyboardStateOut();
    // The layer list sorted by depth, stable.
    void SortLayers();
    void ReleaseLayers();
    // The behaviour of an entry while it still exists and takes part; null otherwise.
    static Behaviour* LiveBehaviour(int instanceID);

    BehaviourList m_Scripts;
    bool m_MouseUsed = false;
    bool m_DidGUIWindowsEatLastEvent = false;
    float m_LastInputEventTime = 0.0f;
    InputEvent m_LastEvent;
    GUIKeyboardState m_KeyboardState;
    LayerEntry* m_Layers = nullptr;   // front (lowest depth) first
    size_t m_LayerCount = 0;
    dynamic_array<int> m_Collected{ kMemManager };
};

// Engine start-up and clean-up: the manager, then the GUI state.
void InitGUIManager();
void CleanupGUIManager();
// Between InitGUIManager and CleanupGUIManager only; a fatal error outside.
GUIManager& GetGUIManager();
// Null outside that life.
GUIManager* GetGUIManagerPtr();
