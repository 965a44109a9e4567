#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/IMGUI/GUIState.h"

void GUIStyle::Draw(const Rectf&, GUIContent&, bool, bool, bool, bool)
{
}

void GUIStyle::DrawWithControlID(const Rectf& position, GUIContent& content, int id, bool on)
{
    GUIState& state = GetGUIState();
    const InputEvent& event = *state.event;
    const bool mouseOver = position.Contains(event.mousePosition.x, event.mousePosition.y);
    const int hot = state.GetHotControl();
    bool hover = false;
    if (mouseOver && state.clip.mouseInsideClip)
    {
        state.mouseUsed = 1;
        hover = hot == 0 || hot == id;
    }
    const bool active = mouseOver && hot == id && state.enabled != 0;
    const bool keyboardFocus = state.enabled != 0 && state.keyboardControl == id && state.showKeyboardFocus != 0;
    Draw(position, content, hover, active, on, keyboardFocus);
    if (!content.tooltip.IsEmpty())
    {
        if ((hover && state.clip.mouseInsideClip) || active || hot == id)
            state.SetMouseTooltip(content.tooltip);
        if (keyboardFocus)
            state.SetKeyboardTooltip(content.tooltip);
    }
}
