#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    int s_DefaultFontID = 0;
    int s_BuiltinFontID = 0;

    Font* FindBuiltinFont()
    {
        return static_cast<Font*>(GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf"));
    }
}

void GUIStyle::SetDefaultFont(Font* font)
{
    if (font == nullptr)
        font = FindBuiltinFont();
    s_DefaultFontID = font != nullptr ? font->GetInstanceID() : 0;
}

Font* GUIStyle::GetDefaultFont()
{
    return PPtr<Font>(s_DefaultFontID);
}

Font* GUIStyle::LoadDefaultFont()
{
    if (Font* builtin = PPtr<Font>(s_BuiltinFontID))
        return builtin;
    Font* builtin = FindBuiltinFont();
    s_BuiltinFontID = builtin != nullptr ? builtin->GetInstanceID() : 0;
    if (builtin == nullptr)
        LogString("Couldn't load default font or font material!");
    return builtin;
}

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
