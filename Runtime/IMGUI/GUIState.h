#pragma once
// The immediate-mode GUI's native state: the current event, colours and flags, control ids, keyboard
// focus, tooltips, named controls, the window record and the clip stack.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/InputEvent.h"

class GUIStyle;

enum GUIEventType
{
    kGUIMouseDown = 0,
    kGUIMouseUp = 1,
    kGUIMouseMove = 2,
    kGUIMouseDrag = 3,
    kGUIKeyDown = 4,
    kGUIKeyUp = 5,
    kGUIScrollWheel = 6,
    kGUIRepaint = 7,
    kGUILayout = 8,
    kGUIIgnore = 11,
    kGUIUsed = 12,
};

// Focus types as controls ask for them: 0 and 2 never take keyboard focus.
enum { kGUIFocusPassive = 2 };

struct ControlIDEntry
{
    int hint = 0;
    int id = 0;
    bool isKeyboard = false;
    Rectf rect{ -1.0f, -1.0f, -1.0f, -1.0f };
};

// What one behaviour (or window) keeps between its GUI passes.
struct ObjectGUIState
{
    enum { kFocusNotMet = 1, kFocusJustMet = 2, kFocusPassed = 3 };

    int tabState = kFocusNotMet;
    int firstKeyboardControl = -1;
    int lastKeyboardControl = -1;
    int previousKeyboardControl = -1;
    int nextKeyboardControl = -1;
    bool hasKeyboardControl = false;
    dynamic_array<ControlIDEntry> idList;
    int idListPosition = 0;
};

ObjectGUIState* NewObjectGUIState();
void DestroyObjectGUIState(ObjectGUIState* state);

// Shared by every GUI state for the whole run: ids never repeat.
struct GUIIDState
{
    int nextControlID = 1;
    int hotControl = 0;
    bool hoverAllowed = true;
};

struct NamedControl
{
    int controlID = 0;
    int windowID = -1;
};

// The native form of a managed GUIContent.
struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int image = 0;
};

// One window a script declares; the record lives from its first declaration to the first layout pass
// that does not declare it.
struct GUIWindow
{
    GUIWindow();
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // Frees the script handles taken at the last declaration.
    void ReleaseHandles();

    int id = 0;
    // The control ids of the window's function.
    ObjectGUIState* objectGUIState = nullptr;
    // In the coordinates of the GUI matrix the window was declared with.
    Rectf rect;
    // -1 for a new window, 0..n-1 after every sort (front first).
    int depth = -1;
    GUIContent title;
    bool used = false;
    // Dragged or moved since the last declaration: the next one keeps this rectangle.
    bool moved = false;
    bool forceRect = false;
    // Pinned script handles to the window function, skin and style (0 none); the native style the script
    // style holds, valid while its handle is.
    int callback = 0;
    int skin = 0;
    int style = 0;
    GUIStyle* nativeStyle = nullptr;
    // The GUI state at declaration, restored while the window runs.
    ColorRGBAf color{ 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf backgroundColor{ 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf contentColor{ 1.0f, 1.0f, 1.0f, 1.0f };
    Matrix4x4f matrix;
    int enabled = 1;
};

// The windows of the GUI, carried between passes by the GUI manager.
struct GUIWindowState
{
    GUIWindowState() = default;
    ~GUIWindowState();
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;

    // Kept sorted by depth, front first; never holds the modal window.
    std::vector<GUIWindow*> windows;
    int focusedWindowID = -1;
    bool needsSort = false;
    // The window whose function runs; null outside window functions.
    GUIWindow* currentWindow = nullptr;
    GUIWindow* modalWindow = nullptr;
};

class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    int keyboardControl = 0;
    std::map<std::string, NamedControl>* namedControls = nullptr;
    GUIWindowState* windows = nullptr;
    ColorRGBAf color{ 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf backgroundColor{ 1.0f, 1.0f, 1.0f, 1.0f };
    ColorRGBAf contentColor{ 1.0f, 1.0f, 1.0f, 1.0f };
    int enabled = 1;
    int changed = 0;
    int depth = 0;
    int showKeyboardFocus = 1;
    std::string* nextControlName = nullptr;
    UTF16String* mouseTooltip = nullptr;
    UTF16String* keyboardTooltip = nullptr;
    ObjectGUIState* objectGUIState = nullptr;
    GUIClipState clip;
    int mouseUsed = 0;
    GUIIDState* ids = nullptr;
    // The current event: the state's own record unless a script event was made current.
    InputEvent* event = nullptr;
    int guiDepth = 0;

    // The pass hooks of each OnGUI.
    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();
    // Makes the script side's master event current, then copies the event into the current record.
    void SetEvent(const InputEvent& event);
    // The record the state owns; the current event goes back to it when a script event is freed.
    InputEvent* GetOwnEvent() { return &m_OwnEvent; }
    // Called before a record is freed: the state stops pointing at it.
    void ForgetEvent(const InputEvent* event);

    int GetControlID(int hint, int focusType, const Rectf* rect = nullptr);
    int GetPermanentControlID() { return ids->nextControlID++; }
    int GetHotControl() const { return ids->hotControl; }
    void SetHotControl(int id) { ids->hotControl = id; }

    int GetEventType(const InputEvent& event) const;
    int GetEventType() const { return GetEventType(*event); }
    int GetEventTypeForControl(const InputEvent& event, int controlID) const;
    int GetEventTypeForControl(int controlID) const { return GetEventTypeForControl(*event, controlID); }

    void SetNextControlName(const std::string& name);
    std::string GetNameOfFocusedControl() const;
    void FocusControl(const std::string& name);
    // Focuses the window; refused while a modal window other than that one exists.
    void FocusWindow(int windowID);
    GUIWindowState& GetWindows();
    bool HasModalWindow() const { return windows != nullptr && windows->modalWindow != nullptr; }

    // Both tooltips become copies of the text.
    void SetTooltip(const UTF16String& text);
    void SetMouseTooltip(const UTF16String& text);
    void SetKeyboardTooltip(const UTF16String& text);

private:
    InputEvent m_OwnEvent;
};

// The one state, made by the GUI manager's start-up; on first use when start-up has not made it.
GUIState& GetGUIState();
// Null before start-up and after clean-up.
GUIState* GetGUIStatePtr();
void InitGUIState();
void CleanupGUIState();

// The keyboard control after Tab (forward) or Shift+Tab over the states in order; 0 when none.
int NextKeyboardControl(const std::vector<ObjectGUIState*>& states, bool forward);

// The controls implemented natively; the rectangle is in the current GUI coordinates.
void DoLabel(const Rectf& position, GUIContent& content, GUIStyle* style);
bool DoButton(const Rectf& position, GUIContent& content, GUIStyle* style);
bool DoButtonWithID(const Rectf& position, int id, GUIContent& content, GUIStyle* style);
bool DoToggle(const Rectf& position, int id, bool value, GUIContent& content, GUIStyle* style);
