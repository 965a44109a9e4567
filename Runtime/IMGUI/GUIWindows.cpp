#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>
#include <climits>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    constexpr const char* kWindowsSource = "Runtime/IMGUI/GUIWindows";

    // The one drag of the process: the mouse's offset from the window origin and the window size when it
    // began.
    Vector2f s_DragStartOffset{ 0.0f, 0.0f };
    Vector2f s_DragStartSize{ 0.0f, 0.0f };

    int NewHandle(MonoObject* object)
    {
        const ScriptingHost* host = GetScriptingHost();
        return object != nullptr && host != nullptr ? host->newPinnedHandle(object) : 0;
    }

    MonoObject* HandleTarget(int handle)
    {
        const ScriptingHost* host = GetScriptingHost();
        return handle != 0 && host != nullptr ? host->handleTarget(handle) : nullptr;
    }

    GUIWindow* FindInList(GUIWindowState& state, int id)
    {
        for (GUIWindow* window : state.windows)
            if (window->id == id)
                return window;
        return nullptr;
    }

    // In the list, then the modal slot.
    GUIWindow* FindWindow(GUIWindowState& state, int id)
    {
        if (GUIWindow* window = FindInList(state, id))
            return window;
        return state.modalWindow != nullptr && state.modalWindow->id == id ? state.modalWindow : nullptr;
    }

    // What a window pass changes and puts back.
    struct SavedGUIState
    {
        explicit SavedGUIState(GUIState& state)
            : color(state.color), backgroundColor(state.backgroundColor), contentColor(state.contentColor),
              matrix(state.clip.matrix), enabled(state.enabled)
        {
        }

        void Restore(GUIState& state) const
        {
            state.color = color;
            state.backgroundColor = backgroundColor;
            state.contentColor = contentColor;
            state.enabled = enabled;
            GUIClip::SetMatrix(state.clip, *state.event, matrix);
        }

        ColorRGBAf color, backgroundColor, contentColor;
        Matrix4x4f matrix;
        int enabled;
    };

    bool MouseInside(const Rectf& rect, const InputEvent& event)
    {
        return rect.Contains(event.mousePosition.x, event.mousePosition.y);
    }

    // The window's mouse position: the event's under the window's GUI matrix.
    Vector2f MouseUnderMatrix(GUIState& state, InputEvent& probe, const Matrix4x4f& matrix)
    {
        if (state.clip.stack.empty())
        {
            Matrix4x4f inverse;
            if (!matrix.Invert(inverse))
                return probe.mousePosition;
            return GUIClip::ProjectPoint(inverse, probe.mousePosition);
        }
        GUIClip::SetMatrix(state.clip, probe, matrix);
        return probe.mousePosition;
    }

    void DestroyWindow(GUIWindow* window)
    {
        GUIWindowState* state = GetGUIState().windows;
        if (state != nullptr && state->currentWindow == window)
            state->currentWindow = nullptr;
        delete window;
    }

    void DoWindowPass(GUIWindow& window)
    {
        GUIState& state = GetGUIState();
        GUIWindowState& windows = *state.windows;
        InputEvent& event = *state.event;
        const bool focused = windows.focusedWindowID == window.id;
        auto takeWindowState = [&] {
            state.color = window.color;
            state.backgroundColor = window.backgroundColor;
            state.contentColor = window.contentColor;
            state.enabled = window.enabled;
        };

        takeWindowState();
        GUIClip::SetMatrix(state.clip, event, window.matrix);
        windows.currentWindow = &window;
        const bool repaint = event.type == kGUIRepaint;
        if (repaint && MouseInside(window.rect, event))
            state.mouseUsed = 1;
        if (repaint && window.nativeStyle != nullptr)
            window.nativeStyle->Draw(window.rect, window.title, MouseInside(window.rect, event), false, focused, false);

        const size_t clipDepth = state.clip.stack.size();
        GUIClip::Push(state.clip, event, window.rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
        ObjectGUIState* previousIDs = state.objectGUIState;
        state.BeginOnGUI(*window.objectGUIState);
        // The pass starts white and enabled; the window runs in the state it was declared in.
        takeWindowState();
        const int previousShowFocus = state.showKeyboardFocus;
        state.showKeyboardFocus = focused ? 1 : 0;

        const ScriptingHost* host = GetScriptingHost();
        const int id = window.id;
        // A null function goes to the script side as it is and fails there.
        if (host != nullptr)
        {
            const bool finished = host->callWindowDelegate(HandleTarget(window.callback), id, HandleTarget(window.skin),
                window.forceRect ? 1 : 0, window.rect.width, window.rect.height, HandleTarget(window.style));
            // A function that threw inside its own groups leaves them open.
            if (!finished && state.clip.stack.size() > clipDepth + 1)
                state.clip.stack.resize(clipDepth + 1);
        }

        state.EndOnGUI();
        state.objectGUIState = previousIDs;
        GUIClip::Pop(state.clip, *state.event);
        windows.currentWindow = nullptr;
        state.showKeyboardFocus = previousShowFocus;
    }
}

GUIWindow::GUIWindow()
    : objectGUIState(NewObjectGUIState())
{
    matrix.SetIdentity();
}

GUIWindow::~GUIWindow()
{
    ReleaseHandles();
    DestroyObjectGUIState(objectGUIState);
}

void GUIWindow::ReleaseHandles()
{
    const ScriptingHost* host = GetScriptingHost();
    for (int* handle : { &callback, &skin, &style })
    {
        if (*handle != 0 && host != nullptr)
            host->freeHandle(*handle);
        *handle = 0;
    }
    nativeStyle = nullptr;
}

GUIWindowState::~GUIWindowState()
{
    for (GUIWindow* window : windows)
        delete window;
    delete modalWindow;
}

Rectf DoWindow(int id, const Rectf& clientRect, MonoObject* callback, const GUIContent& title, GUIStyle* style,
    MonoObject* styleObject, MonoObject* skin, bool forceRect, bool modal)
{
    GUIState& state = GetGUIState();
    GUIWindowState& windows = state.GetWindows();
    GUIWindow* window = FindWindow(windows, id);
    if (window == nullptr)
    {
        if (modal && windows.modalWindow != nullptr)
        {
            ReportMessage("You cannot show two modal windows at once", 0, kWindowsSource, 145, kError);
            return clientRect;
        }
        window = new GUIWindow;
        window->id = id;
        window->depth = -1;
        if (modal)
        {
            windows.modalWindow = window;
        }
        else
        {
            windows.windows.push_back(window);
            windows.needsSort = true;
        }
    }
    else if (modal && window != windows.modalWindow)
    {
        if (windows.modalWindow == nullptr)
        {
            windows.windows.erase(std::find(windows.windows.begin(), windows.windows.end(), window));
            windows.modalWindow = window;
            windows.needsSort = true;
        }
        else
        {
            ReportMessage("Attempting to show modal windows at once; the newer windows will not be modal", 0,
                kWindowsSource, 183, kError);
        }
    }

    if (window->moved)
        window->moved = false;
    else
        window->rect = clientRect;
    window->title = title;
    window->ReleaseHandles();
    window->callback = NewHandle(callback);
    window->skin = NewHandle(skin);
    window->style = NewHandle(styleObject);
    window->nativeStyle = window->style != 0 ? style : nullptr;
    window->used = true;
    window->enabled = state.enabled;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clip.matrix;
    window->forceRect = forceRect;
    return window->rect;
}

void SortWindows(GUIWindowState& state)
{
    std::sort(state.windows.begin(), state.windows.end(),
        [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < state.windows.size(); ++i)
        state.windows[i]->depth = int(i);
    state.needsSort = false;
}

void BringWindowToFront(int id)
{
    GUIWindowState* state = GetGUIState().windows;
    GUIWindow* window = state != nullptr ? FindInList(*state, id) : nullptr;
    if (window == nullptr)
        return;
    int smallest = 0;
    for (const GUIWindow* other : state->windows)
        smallest = std::min(smallest, other->depth);
    window->depth = smallest - 1;
    state->needsSort = true;
}

void BringWindowToBack(int id)
{
    GUIWindowState* state = GetGUIState().windows;
    GUIWindow* window = state != nullptr ? FindInList(*state, id) : nullptr;
    if (window == nullptr)
        return;
    int largest = 0;
    for (const GUIWindow* other : state->windows)
        largest = std::max(largest, other->depth);
    window->depth = largest + 1;
    state->needsSort = true;
}

void FocusWindow(int id)
{
    GetGUIState().FocusWindow(id);
}

Rectf GetWindowRect(int id)
{
    GUIWindowState* state = GetGUIState().windows;
    GUIWindow* window = state != nullptr ? FindWindow(*state, id) : nullptr;
    return window != nullptr ? window->rect : Rectf();
}

void MoveWindow(int id, const Rectf& rect)
{
    GUIWindowState* state = GetGUIState().windows;
    GUIWindow* window = state != nullptr ? FindWindow(*state, id) : nullptr;
    const Rectf& old = window != nullptr ? window->rect : rect;
    if (window == nullptr ||
        (old.x == rect.x && old.y == rect.y && old.width == rect.width && old.height == rect.height))
        return;
    window->rect = rect;
    window->moved = true;
}

GUIWindow* FindFocusedWindow()
{
    GUIWindowState* state = GetGUIState().windows;
    if (state == nullptr || state->focusedWindowID == -1)
        return nullptr;
    return FindWindow(*state, state->focusedWindowID);
}

GUIWindow* FindWindowUnderMouse(bool modalCounts)
{
    GUIState& state = GetGUIState();
    GUIWindowState* windows = state.windows;
    if (windows == nullptr)
        return nullptr;
    InputEvent probe = *state.event;
    if (modalCounts && windows->modalWindow != nullptr && MouseInside(windows->modalWindow->rect, probe))
        return windows->modalWindow;
    const Matrix4x4f saved = state.clip.matrix;
    GUIWindow* hit = nullptr;
    for (GUIWindow* window : windows->windows)
    {
        const Vector2f mouse = MouseUnderMatrix(state, probe, window->matrix);
        if (window->rect.Contains(mouse.x, mouse.y))
        {
            hit = window;
            break;
        }
    }
    if (!state.clip.stack.empty())
        GUIClip::SetMatrix(state.clip, probe, saved);
    return hit;
}

void BeginWindows(bool setupClip, bool ignoreModality)
{
    GUIState& state = GetGUIState();
    GUIWindowState* windows = state.windows;
    if (windows == nullptr)
        return;
    const SavedGUIState saved(state);
    if (setupClip)
        GUIClip::Begin(state.clip, *state.event);
    if (windows->needsSort)
        SortWindows(*windows);

    GUIWindow* modal = ignoreModality ? nullptr : windows->modalWindow;
    const int type = state.event->type;
    GUIWindow* target = nullptr;
    switch (type)
    {
        case kGUIMouseDown:
            windows->focusedWindowID = -1;
            target = modal != nullptr ? modal : FindWindowUnderMouse(false);
            if (target != nullptr)
            {
                target->depth = -1;
                windows->focusedWindowID = target->id;
                SortWindows(*windows);
            }
            break;
        case kGUIMouseUp:
        case kGUIMouseMove:
        case kGUIMouseDrag:
            if (modal != nullptr)
                target = modal;
            else if (state.GetHotControl() != 0)
                target = FindWindow(*windows, windows->focusedWindowID);
            else
                target = FindWindowUnderMouse(false);
            break;
        case kGUIScrollWheel:
        case 9:
        case 10:
        case 15:
            target = modal != nullptr ? modal : FindWindowUnderMouse(false);
            break;
        case kGUIRepaint:
            state.ids->hoverAllowed = modal == nullptr && FindWindowUnderMouse(false) == nullptr;
            saved.Restore(state);
            if (setupClip)
                GUIClip::End(state.clip, *state.event);
            return;
        case kGUILayout:
            for (GUIWindow* window : windows->windows)
                window->used = false;
            if (modal != nullptr)
                modal->used = false;
            break;
        default:
            target = modal != nullptr ? modal : FindWindow(*windows, windows->focusedWindowID);
            break;
    }

    if (target != nullptr && target->callback != 0)
        DoWindowPass(*target);
    // Nothing behind a modal window reacts to clicks and wheels, nor to moves without a hot control.
    if (modal != nullptr)
    {
        if (type == kGUIMouseDown || type == kGUIScrollWheel ||
            (type >= kGUIMouseUp && type <= kGUIMouseDrag && state.GetHotControl() == 0))
            state.event->type = kGUIIgnore;
    }

    saved.Restore(state);
    if (setupClip)
        GUIClip::End(state.clip, *state.event);
}

void EndWindows(bool ignoreModality)
{
    GUIState& state = GetGUIState();
    GUIWindowState* windows = state.windows;
    if (windows == nullptr)
        return;
    const SavedGUIState saved(state);
    GUIWindow* modal = ignoreModality ? nullptr : windows->modalWindow;
    const int type = state.event->type;
    if (type == kGUIRepaint)
    {
        GUIWindow* hit = modal != nullptr ? modal : FindWindowUnderMouse(false);
        for (auto it = windows->windows.rbegin(); it != windows->windows.rend(); ++it)
        {
            state.ids->hoverAllowed = *it == hit && modal == nullptr;
            DoWindowPass(**it);
        }
        state.ids->hoverAllowed = modal == nullptr;
    }
    else if (type == kGUILayout)
    {
        for (size_t i = windows->windows.size(); i-- > 0;)
        {
            GUIWindow* window = windows->windows[i];
            if (window->used)
                continue;
            windows->windows.erase(windows->windows.begin() + std::ptrdiff_t(i));
            DestroyWindow(window);
            windows->needsSort = true;
        }
        if (modal != nullptr && !modal->used)
        {
            windows->modalWindow = nullptr;
            DestroyWindow(modal);
            modal = nullptr;
        }
        // Focus stays only with a window that is still there (the modal one keeps it too).
        if (FindWindow(*windows, windows->focusedWindowID) == nullptr)
            windows->focusedWindowID = -1;
        if (windows->needsSort)
            SortWindows(*windows);
        if (modal != nullptr)
            DoWindowPass(*modal);
        for (size_t i = 0; i < windows->windows.size(); ++i)
            DoWindowPass(*windows->windows[i]);
    }

    saved.Restore(state);
    if (state.event->type != kGUILayout && modal == nullptr)
        ReleaseWindowHandles();
}

void RepaintModalWindow()
{
    GUIState& state = GetGUIState();
    GUIWindowState* windows = state.windows;
    if (windows == nullptr)
        return;
    if (state.event->type == kGUIRepaint)
    {
        state.ids->hoverAllowed = true;
        if (windows->modalWindow != nullptr)
        {
            const SavedGUIState saved(state);
            DoWindowPass(*windows->modalWindow);
            saved.Restore(state);
        }
    }
    if (state.event->type != kGUILayout)
        ReleaseWindowHandles();
}

void ReleaseWindowHandles()
{
    GUIState* state = GetGUIStatePtr();
    GUIWindowState* windows = state != nullptr ? state->windows : nullptr;
    if (windows == nullptr)
        return;
    for (GUIWindow* window : windows->windows)
        window->ReleaseHandles();
    if (windows->modalWindow != nullptr)
        windows->modalWindow->ReleaseHandles();
}

void DragWindow(const Rectf& dragRect)
{
    GUIState& state = GetGUIState();
    GUIWindow* window = state.windows != nullptr ? state.windows->currentWindow : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    const int id = state.GetControlID(0, kGUIFocusPassive);
    InputEvent& event = *state.event;
    const Vector2f mouse = state.clip.absoluteMousePosition;
    switch (state.GetEventTypeForControl(id))
    {
        case kGUIMouseDown:
            if (MouseInside(dragRect, event))
            {
                state.SetHotControl(id);
                event.type = kGUIUsed;
                const Vector2f origin = GUIClip::ProjectPoint(window->matrix, Vector2f(window->rect.x, window->rect.y));
                s_DragStartOffset = Vector2f(mouse.x - origin.x, mouse.y - origin.y);
                s_DragStartSize = Vector2f(window->rect.width, window->rect.height);
            }
            break;
        case kGUIMouseDrag:
            if (state.GetHotControl() == id)
            {
                Matrix4x4f inverse;
                if (!window->matrix.Invert(inverse))
                    inverse.SetIdentity();
                const Vector2f origin =
                    GUIClip::ProjectPoint(inverse, Vector2f(mouse.x - s_DragStartOffset.x, mouse.y - s_DragStartOffset.y));
                window->rect = Rectf(origin.x, origin.y, s_DragStartSize.x, s_DragStartSize.y);
                window->moved = true;
                event.type = kGUIUsed;
            }
            break;
        case kGUIMouseUp:
            if (state.GetHotControl() == id)
            {
                state.SetHotControl(0);
                event.type = kGUIUsed;
            }
            break;
        default:
            break;
    }
}
