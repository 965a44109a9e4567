#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Utilities/Log.h"

ObjectGUIState* NewObjectGUIState()
{
    return new ObjectGUIState;
}

void DestroyObjectGUIState(ObjectGUIState* state)
{
    delete state;
}

void GUIClipState::Push()
{
    m_Depth.push_back(0);
}

void GUIClipState::Pop()
{
    if (!m_Depth.empty())
        m_Depth.pop_back();
}

void GUIClipState::BeginOnGUI(GUIClipState& state, InputEvent&)
{
    state.m_Depth.clear();
    state.Push();
}

void GUIClipState::EndOnGUI(GUIClipState& state, InputEvent&)
{
    if (state.m_Depth.size() != 1)
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    state.m_Depth.clear();
}

void GUIClipState::EndThroughException(GUIClipState& state)
{
    state.m_Depth.clear();
}

void GUIState::BeginObjectGUIState(GUIState& state, ObjectGUIState& objectState)
{
    state.objectState = &objectState;
    ++state.guiDepth;
}

void GUIState::EndObjectGUIState(GUIState& state)
{
    state.objectState = nullptr;
    --state.guiDepth;
}

GUIState& GetGUIState()
{
    static GUIState state;
    return state;
}
