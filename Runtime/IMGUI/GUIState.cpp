/*
 * Holds the GUI state that scripts and native controls share during a pass, and gives controls
 * their IDs, event types, focus and tooltips. BeginOnGUI selects a behaviour's own state and
 * EndOnGUI releases it; between them GetControlID matches controls to remembered IDs and, on key
 * downs, notes the tab order. NextKeyboardControl later picks the Tab target from those notes. The
 * native label, button and toggle are built on the same calls, with the hot control linking a
 * press to its release.
 */
#include "Runtime/IMGUI/GUIState.h"

#include <atomic>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    GUIState* s_State = nullptr;
    GUIIDState* s_IDState = nullptr;

    // Made on first use and not deleted by CleanupGUIState, so ID numbering carries on when a new
    // GUIState is made.
    GUIIDState& GetIDState()
    {
        if (s_IDState == nullptr)
            s_IDState = new GUIIDState;
        return *s_IDState;
    }

    // Focus type 0 is no tab stop, so buttons made through DoButton are left out of the tab order.
    bool IsKeyboardFocusType(int focusType)
    {
        return focusType != 0 && focusType != kGUIFocusPassive;
    }

    // The old string is deleted before the copy is made, so the text must not be the slot's own
    // string.
    void ReplaceTooltip(UTF16String*& slot, const UTF16String& text)
    {
        delete slot;
        slot = new UTF16String(text);
    }
}

ObjectGUIState* NewObjectGUIState()
{
    return new ObjectGUIState;
}

void DestroyObjectGUIState(ObjectGUIState* state)
{
    delete state;
}

// State.

GUIState::GUIState()
    : ids(&GetIDState()), event(&m_OwnEvent)
{
}

// Deletes only what the state owns. The ID state is shared, and the event and object state
// pointers are borrowed.
GUIState::~GUIState()
{
    delete namedControls;
    delete windows;
    delete nextControlName;
    delete mouseTooltip;
    delete keyboardTooltip;
}

// The ID list itself is kept and only its position restarts, which lets controls find their
// earlier IDs. Depth starts at 1, which DoGUIEvent places behind the windows. In the tab fields -1
// means none.
void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    objectGUIState = &objectState;
    color = backgroundColor = contentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    enabled = 1;
    changed = 0;
    depth = 1;
    objectState.tabState = ObjectGUIState::kFocusNotMet;
    objectState.firstKeyboardControl = -1;
    objectState.lastKeyboardControl = -1;
    objectState.previousKeyboardControl = -1;
    objectState.nextKeyboardControl = -1;
    objectState.hasKeyboardControl = false;
    objectState.idListPosition = 0;
    ++guiDepth;
}

// Must follow each BeginOnGUI. Tooltips have to be read before this, and a control name that no
// control took is dropped instead of reaching the next behaviour.
void GUIState::EndOnGUI()
{
    delete nextControlName;
    nextControlName = nullptr;
    delete mouseTooltip;
    mouseTooltip = nullptr;
    delete keyboardTooltip;
    keyboardTooltip = nullptr;
    objectGUIState = nullptr;
    --guiDepth;
}

// Calls into scripts: the master event is made current on the script side, which hands its record
// back through Internal_SetNativeEvent.
void GUIState::SetEvent(const InputEvent& source)
{
    const ScriptingHost* host = GetScriptingHost();
    if (host != nullptr)
        host->makeMasterEventCurrent();
    *event = source;
}

// Falls back to the state's own record when the current one is about to go, so the event pointer
// never dangles or becomes null.
void GUIState::ForgetEvent(const InputEvent* record)
{
    if (event == record)
        event = &m_OwnEvent;
}

// Finds the hint from the list position onwards, so controls asked for in the same order keep
// their IDs. With hints 5, 6, 7 stored, asking for 6 first gives the second entry and moves the
// position to 2. Asking for 5 then finds nothing, appends a fourth entry with a new ID and sets
// the position to 4.
int GUIState::GetControlID(int hint, int focusType, const Rectf* rect)
{
    // With no behaviour state to remember it in, each call gives a fresh ID.
    if (objectGUIState == nullptr)
        return ids->nextControlID++;
    // Once the event is used, the remaining controls of the pass get -1, and neither the list nor
    // its position changes.
    if (event->type == kGUIUsed)
        return -1;
    ObjectGUIState& object = *objectGUIState;
    const bool keyboard = IsKeyboardFocusType(focusType);

    size_t index = object.idList.size();
    for (size_t i = size_t(object.idListPosition); i < object.idList.size(); ++i)
    {
        if (object.idList[i].hint == hint)
        {
            index = i;
            break;
        }
    }
    if (index < object.idList.size() && object.idList[index].id != 0)
    {
        object.idListPosition = int(index) + 1;
    }
    else
    {
        ControlIDEntry entry;
        entry.hint = hint;
        entry.id = ids->nextControlID++;
        entry.isKeyboard = keyboard;
        object.idList.push_back(entry);
        index = object.idList.size() - 1;
        object.idListPosition = int(object.idList.size());
    }
    const int id = object.idList[index].id;

    // Notes the neighbours of the focused control. With IDs 11, 12, 13 and focus on 12, 11 becomes
    // first and previous, 12 sets the holder flag, and 13 becomes next and last. Disabled controls
    // are passed over.
    if (event->type == kGUIKeyDown && enabled == 1 && keyboard)
    {
        if (object.tabState == ObjectGUIState::kFocusJustMet)
        {
            object.nextKeyboardControl = id;
            object.tabState = ObjectGUIState::kFocusPassed;
        }
        else if (object.tabState == ObjectGUIState::kFocusNotMet)
        {
            if (object.firstKeyboardControl == -1)
                object.firstKeyboardControl = id;
            if (id == keyboardControl)
            {
                object.tabState = ObjectGUIState::kFocusJustMet;
                object.hasKeyboardControl = true;
            }
            else
            {
                object.previousKeyboardControl = id;
            }
        }
        object.lastKeyboardControl = id;
    }

    // A rectangle given during layout is not stored, so the one from an earlier pass stays.
    if (rect != nullptr && event->type != kGUILayout && keyboard)
        object.idList[index].rect = *rect;

    // A passive control leaves the pending name for the next control that can take it. Window -1
    // records that the control lies outside any window.
    if (focusType != kGUIFocusPassive && nextControlName != nullptr)
    {
        NamedControl& named = (*(namedControls != nullptr ? namedControls
                                                          : (namedControls = new std::map<std::string, NamedControl>)))[*nextControlName];
        named.controlID = id;
        named.windowID = windows != nullptr && windows->currentWindow != nullptr ? windows->currentWindow->id : -1;
        delete nextControlName;
        nextControlName = nullptr;
    }
    return id;
}

int GUIState::GetEventType(const InputEvent& record) const
{
    const int type = record.type;
    // A disabled GUI is still laid out and drawn but receives no input.
    if (enabled == 0)
        return type == kGUIRepaint || type == kGUILayout || type == kGUIUsed ? type : int(kGUIIgnore);
    if (clip.mouseInsideClip)
        return type;
    return type == kGUIMouseDown || type == kGUIMouseUp || type == 9 || type == 10 ? int(kGUIIgnore) : type;
}

// While a control is hot, it keeps receiving mouse events outside the clip, so a drag or release
// is not lost; the others get them only inside. Key events also reach the control with keyboard
// focus outside the clip. The range tests depend on the order of the event type values.
int GUIState::GetEventTypeForControl(const InputEvent& record, int controlID) const
{
    const int hot = ids->hotControl;
    if (hot == 0)
        return GetEventType(record);
    const int type = record.type;
    const bool inside = clip.mouseInsideClip;
    if (type >= kGUIKeyDown && type <= kGUIScrollWheel)
    {
        if (enabled == 0 || (!inside && controlID != hot && controlID != keyboardControl))
            return kGUIIgnore;
        return type;
    }
    if (type >= kGUIMouseDown && type <= kGUIMouseDrag)
    {
        if (enabled == 0 || (!inside && controlID != hot))
            return kGUIIgnore;
        return type;
    }
    return type;
}

void GUIState::SetNextControlName(const std::string& name)
{
    // A second name set before any control appears replaces the first.
    delete nextControlName;
    nextControlName = new std::string(name);
}

std::string GUIState::GetNameOfFocusedControl() const
{
    if (namedControls == nullptr)
        return std::string();
    for (const auto& [name, control] : *namedControls)
        if (control.controlID == keyboardControl)
            return name;
    return std::string();
}

void GUIState::FocusControl(const std::string& name)
{
    if (namedControls != nullptr)
    {
        auto found = namedControls->find(name);
        if (found != namedControls->end())
        {
            keyboardControl = found->second.controlID;
            FocusWindow(found->second.windowID);
            return;
        }
    }
    // An unknown name clears the keyboard focus and asks for no window to be focused.
    keyboardControl = 0;
    FocusWindow(-1);
}

// Made on demand, because the pointer is null whenever the manager has moved the windows out or
// none have existed yet.
GUIWindowState& GUIState::GetWindows()
{
    if (windows == nullptr)
        windows = new GUIWindowState;
    return *windows;
}

void GUIState::FocusWindow(int windowID)
{
    GUIWindowState& state = GetWindows();
    // A modal window keeps the focus: a request for any other ID, including -1, changes nothing.
    if (state.modalWindow != nullptr && state.modalWindow->id != windowID)
        return;
    state.focusedWindowID = windowID;
}

void GUIState::SetTooltip(const UTF16String& text)
{
    // Each slot gets its own copy, since the two are deleted separately.
    ReplaceTooltip(mouseTooltip, text);
    ReplaceTooltip(keyboardTooltip, text);
}

void GUIState::SetMouseTooltip(const UTF16String& text)
{
    ReplaceTooltip(mouseTooltip, text);
}

void GUIState::SetKeyboardTooltip(const UTF16String& text)
{
    ReplaceTooltip(keyboardTooltip, text);
}

void InitGUIState()
{
    if (s_State == nullptr)
        s_State = new GUIState;
}

void CleanupGUIState()
{
    delete s_State;
    s_State = nullptr;
}

GUIState* GetGUIStatePtr()
{
    return s_State;
}

// Creates the state when there is none, unlike GetGUIStatePtr, which returns null.
GUIState& GetGUIState()
{
    InitGUIState();
    return *s_State;
}

// Tab order.

int NextKeyboardControl(const std::vector<ObjectGUIState*>& states, bool forward)
{
    // The first list whose flag is set counts as the focus holder. Its own neighbour is preferred;
    // only at its edge does the search move on to the other lists. A result of 0 means no control
    // can take the focus.
    const int count = int(states.size());
    int holder = -1;
    for (int i = 0; i < count; ++i)
    {
        if (states[i]->hasKeyboardControl)
        {
            holder = i;
            break;
        }
    }
    if (forward)
    {
        if (holder >= 0 && states[holder]->nextKeyboardControl != -1)
            return states[holder]->nextKeyboardControl;
        const int start = holder >= 0 ? holder + 1 : 0;
        // With three lists and the holder at 1, the order is 2, 0, 1, so Tab wraps round to the
        // holder's own first control last. With no lists the loop does not run, so there is no
        // division by zero.
        for (int step = 0; step < count; ++step)
        {
            const ObjectGUIState* state = states[(start + step) % count];
            if (state->firstKeyboardControl != -1)
                return state->firstKeyboardControl;
        }
        return 0;
    }
    if (holder >= 0 && states[holder]->previousKeyboardControl != -1)
        return states[holder]->previousKeyboardControl;
    // Backwards from the one before the holder, ending with the holder; without one from the last.
    const int start = holder >= 0 ? holder - 1 + count : count - 1;
    // Adding the count keeps the remainder from going negative. With three lists and the holder at
    // 0, start is 2 and the order is 2, 1, 0.
    for (int step = 0; step < count; ++step)
    {
        const ObjectGUIState* state = states[(start - step + count) % count];
        if (state->lastKeyboardControl != -1)
            return state->lastKeyboardControl;
    }
    return 0;
}

// Native controls.

namespace
{
    bool MouseInside(const Rectf& rect, const InputEvent& event)
    {
        return rect.Contains(event.mousePosition.x, event.mousePosition.y);
    }

    // Returns true so that a caller can mark the change and report the click in one step.
    bool Click(GUIState& state)
    {
        state.changed = 1;
        return true;
    }
}

void DoLabel(const Rectf& position, GUIContent& content, GUIStyle* style)
{
    GUIState& state = GetGUIState();
    if (state.event->type != kGUIRepaint)
        return;
    if (style != nullptr)
        style->Draw(position, content, false, false, false, false);
    // The mouse must be inside both the label and the clip, so a part scrolled out of view shows
    // no tooltip.
    if (!content.tooltip.IsEmpty() && MouseInside(position, *state.event) && state.clip.mouseInsideClip)
        state.SetMouseTooltip(content.tooltip);
}

bool DoButton(const Rectf& position, GUIContent& content, GUIStyle* style)
{
    // All buttons made here share one hint, so only their order tells them apart. The ID is
    // requested on every event to keep the list position in step.
    const int id = GetGUIState().GetControlID(2001146706, 0, &position);
    return DoButtonWithID(position, id, content, style);
}

namespace
{
    // The press, release and key rules shared by buttons and toggles: true on a click.
    bool ButtonBehaviour(const Rectf& position, int id, GUIState& state)
    {
        InputEvent& event = *state.event;
        switch (state.GetEventTypeForControl(id))
        {
            case kGUIMouseDown:
                // A press only makes the control hot; the click waits for the release.
                if (MouseInside(position, event))
                {
                    state.SetHotControl(id);
                    event.type = kGUIUsed;
                }
                return false;
            case kGUIMouseUp:
                // The hot control is let go wherever the mouse is, but only a release inside
                // counts as a click. Pressing, dragging off and releasing therefore cancels.
                if (state.GetHotControl() == id)
                {
                    state.SetHotControl(0);
                    event.type = kGUIUsed;
                    if (MouseInside(position, event))
                        return Click(state);
                }
                return false;
            case kGUIMouseDrag:
                if (state.GetHotControl() == id)
                    event.type = kGUIUsed;
                return false;
            case kGUIKeyDown:
                // A key press clicks at once, with no hot phase, and only for the control that has
                // the keyboard focus.
                if (event.keyCode == 32 && state.keyboardControl == id)
                {
                    event.type = kGUIUsed;
                    return Click(state);
                }
                return false;
            default:
                return false;
        }
    }
}

bool DoButtonWithID(const Rectf& position, int id, GUIContent& content, GUIStyle* style)
{
    GUIState& state = GetGUIState();
    // Repaint only draws and never reports a click. Without a style nothing is drawn, but the
    // button still reacts to input.
    if (state.GetEventTypeForControl(id) == kGUIRepaint)
    {
        if (style != nullptr)
            style->DrawWithControlID(position, content, id, false);
        return false;
    }
    return ButtonBehaviour(position, id, state);
}

bool DoToggle(const Rectf& position, int id, bool value, GUIContent& content, GUIStyle* style)
{
    GUIState& state = GetGUIState();
    if (state.GetEventTypeForControl(id) == kGUIRepaint)
    {
        if (style != nullptr)
            style->DrawWithControlID(position, content, id, value);
        return value;
    }
    // The toggle stores nothing, so the caller must keep the result: true becomes false on a click
    // and stays true on every other event.
    return ButtonBehaviour(position, id, state) ? !value : value;
}
