#pragma once
// The GUI's windows: declared by scripts in every pass, kept by id between passes, ordered by depth,
// focused by clicks, handed the event they concern before the behaviours, painted back to front, each
// running its script function inside its own clip and control ids; at most one modal window, which takes
// all input while it exists.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// A declaration from a script's GUI handler: the window's rectangle (the dragged or moved one when it
// changed since the last declaration). A second modal window is refused with an error and gets the
// requested rectangle back.
Rectf DoWindow(int id, const Rectf& clientRect, MonoObject* callback, const GUIContent& title, GUIStyle* style,
    MonoObject* styleObject, MonoObject* skin, bool forceRect, bool modal);
// Inside a window function: the area (in window content coordinates) from which the window is dragged.
void DragWindow(const Rectf& dragRect);
void BringWindowToFront(int id);
void BringWindowToBack(int id);
// Refused while a modal window other than that one exists.
void FocusWindow(int id);
// Zero when no window has the id.
Rectf GetWindowRect(int id);
// A known window whose rectangle differs takes it and keeps it through its next declaration.
void MoveWindow(int id, const Rectf& rect);

// The window phases of a pass, around the behaviours.
void BeginWindows(bool setupClip, bool ignoreModality);
void EndWindows(bool ignoreModality);
void RepaintModalWindow();
void ReleaseWindowHandles();
// The window that has focus; null when none.
GUIWindow* FindFocusedWindow();

// Depths renumbered 0..n-1 in depth order.
void SortWindows(GUIWindowState& state);
// The window under the current event's mouse, the modal one tested first when it counts; null when none.
GUIWindow* FindWindowUnderMouse(bool modalCounts);
