#pragma once
// The GUI clip stack: nested clip rectangles and the GUI matrix. It converts between absolute and local
// coordinates, rewrites the current event's mouse into local coordinates after every change, tells the
// event filter whether the mouse is inside the innermost visible rectangle and, on repaint, sets the
// device's viewport, projection and the clip texture matrix the GUI clip shaders cut with.

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/InputEvent.h"

// 14 floats per entry.
struct GUIClipEntry
{
    // The visible part in absolute coordinates, cut to the parent's.
    Rectf visibleRect;
    // As pushed, in the parent's local coordinates.
    Rectf physicalRect;
    // As pushed, less what the parent's left and top edges cut off.
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

struct GUIClipState
{
    GUIClipState();

    std::vector<GUIClipEntry> stack;
    Matrix4x4f matrix;
    Matrix4x4f inverseMatrix;
    Vector2f absoluteMousePosition{ 0.0f, 0.0f };
    Vector2f absoluteLastMousePosition{ 0.0f, 0.0f };
    // The innermost visible rectangle in its own local coordinates.
    Rectf topRect;
    // Whether the mouse lies inside the innermost clip's visible rectangle.
    bool mouseInsideClip = true;
};

namespace GUIClip
{
    // The base entry: local and absolute coordinates coincide.
    void Begin(GUIClipState& state, InputEvent& event);
    // Pops the base entry and gives the event its absolute mouse back; unbalanced stacks are logged.
    void End(GUIClipState& state, InputEvent& event);
    void Push(GUIClipState& state, InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset);
    void Pop(GUIClipState& state, InputEvent& event);
    // Local to absolute and back; (0, 0) with an empty stack.
    Vector2f Unclip(const GUIClipState& state, const Vector2f& point);
    Vector2f Clip(const GUIClipState& state, const Vector2f& absolutePoint);
    const Matrix4x4f& GetMatrix(const GUIClipState& state);
    // Refused (logged, nothing changes) when the matrix has no inverse.
    void SetMatrix(GUIClipState& state, InputEvent& event, const Matrix4x4f& matrix);
    // Empties the stack after an exception left a pass.
    void Reset(GUIClipState& state);
    const Rectf& GetTopRect(const GUIClipState& state);
    // Brings the event and, on repaint, the device up to the innermost entry.
    void Apply(GUIClipState& state, InputEvent& event);

    // The projected transform of (x, y, 0, 1); (0, 0) when |w| is not above 1e-7.
    Vector2f ProjectPoint(const Matrix4x4f& matrix, const Vector2f& point);
    // Maps the local rectangle onto texture coordinates 1/16 to 15/16; with no area every point maps to (0, 0).
    Matrix4x4f ClipTextureMatrix(const Rectf& topRect);
}
