#pragma once
// The immediate-mode GUI's native state: the current event, the clip stack and the per-behaviour state.

#include <vector>

#include "Runtime/Utilities/InputEvent.h"

// The state one behaviour keeps between its GUI passes.
struct ObjectGUIState
{
    int keyboardControl = 0;
};

ObjectGUIState* NewObjectGUIState();
void DestroyObjectGUIState(ObjectGUIState* state);

struct GUIClipState
{
    enum { kUsedEventType = 12 };

    // One top-level clip for the event.
    static void BeginOnGUI(GUIClipState& state, InputEvent& event);
    // Pops it; unbalanced pushes and pops are logged.
    static void EndOnGUI(GUIClipState& state, InputEvent& event);
    // Resets the stack after an exception.
    static void EndThroughException(GUIClipState& state);

    void Push();
    void Pop();
    int GetDepth() const { return int(m_Depth.size()); }

private:
    std::vector<int> m_Depth;
};

struct GUIState
{
    InputEvent currentEvent;
    GUIClipState clipState;
    ObjectGUIState* objectState = nullptr;
    int guiDepth = 0;

    // Makes the behaviour's state current: colours reset, depth + 1.
    static void BeginObjectGUIState(GUIState& state, ObjectGUIState& objectState);
    static void EndObjectGUIState(GUIState& state);
};

GUIState& GetGUIState();
