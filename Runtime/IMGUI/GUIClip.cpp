/*
 * Keeps a stack of nested GUI clip rectangles and translates the mouse and the drawing into the
 * coordinates of the top one. Begin saves the absolute mouse position and pushes a huge base clip,
 * Push and Pop change the top, and End restores the event. Each change goes through Apply, which
 * recomputes the event's mouse position and delta from the saved absolute values and, on a repaint
 * event, sets the device matrices. Clip and Unclip use the same offsets and the matrix pair in
 * GUIClipState, so they undo each other.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    enum { kScrollWheel = 6, kRepaint = 7, kIgnore = 11, kUsed = 12 };

    Vector2f Add(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
    Vector2f Sub(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }

    // The size drawing lands on: the active render texture, else the screen.
    void GetTargetSize(const Nerra::GfxDevice& device, float& width, float& height)
    {
        if (const RenderTexture* texture = device.GetActiveRenderTexture())
        {
            width = float(texture->GetWidth());
            height = float(texture->GetHeight());
            return;
        }
        // Without a screen manager the size is 0 x 0, which leads ApplyToDevice into its branch
        // for no visible area.
        const Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
        width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
        height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    }

    // Positions the clip through the projection alone, as the viewport covers the whole target.
    // For a visible rect (100, 50, 200, 100) without offsets on a 1000 x 500 target, sx and sy are
    // 0.2. Local x 0 moves to 100 * 0.2 = 20, which is a tenth of the ortho width 200 and so lands
    // on pixel 100; local x 200 gives 60 and lands on pixel 300.
    void ApplyToDevice(const GUIClipState& state, const GUIClipEntry& entry)
    {
        if (!Nerra::IsGfxDevice())
            return;
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        // Adding 0.5 before floor snaps the corner and size to whole pixels.
        const float x0 = std::floor(entry.visibleRect.x - entry.renderOffset.x + 0.5f);
        const float y0 = std::floor(entry.visibleRect.y - entry.renderOffset.y + 0.5f);
        const float w0 = std::floor(std::max(0.0f, entry.visibleRect.width) + 0.5f);
        const float h0 = std::floor(std::max(0.0f, entry.visibleRect.height) + 0.5f);
        float targetWidth = 0.0f, targetHeight = 0.0f;
        GetTargetSize(device, targetWidth, targetHeight);
        const float sx = targetWidth > 0.0f ? w0 / targetWidth : 0.0f;
        const float sy = targetHeight > 0.0f ? h0 / targetHeight : 0.0f;

        const Vector2f p = GUIClip::ProjectPoint(state.matrix, Vector2f(x0, y0));
        Matrix4x4f t;
        t.SetScale(Vector3f(sx, sy, 1.0f));
        // Elements 12 and 13 are the x and y translation, in the same column order that
        // ProjectPoint reads.
        t[12] = p.x * sx;
        t[13] = p.y * sy;

        SetViewportFromRect(Rectf(0.0f, 0.0f, targetWidth, targetHeight));

        // Shifting the ortho by the scroll offset cancels it: the local point at -scrollOffset,
        // which is the visible corner, lands on the visible rect's corner.
        const Vector2f q = GUIClip::ProjectPoint(state.matrix, Vector2f(-entry.scrollOffset.x, -entry.scrollOffset.y));
        const float left = q.x * sx;
        const float top = q.y * sy;
        const float wr = std::floor(entry.visibleRect.width + 0.5f);
        const float hr = std::floor(entry.visibleRect.height + 0.5f);
        Matrix4x4f projection;
        if (wr > 0.0f && hr > 0.0f && sx > 0.0f && sy > 0.0f)
        {
            projection.SetOrtho(left, left + wr, top + hr, top, -1.0f, 100.0f);
            projection = projection * t * state.matrix;
        }
        else
        {
            // No visible area: an ortho over nothing would divide by zero; every point collapses to one.
            projection.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 100.0f);
            Matrix4x4f collapse;
            collapse.SetScale(Vector3f(0.0f, 0.0f, 1.0f));
            projection = projection * collapse;
        }
        ApplyHalfTexelOffset(true, projection);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::Identity().GetPtr());
        Nerra::SetBuiltinMatrix("_GUIClipTextureMatrix", GUIClip::ClipTextureMatrix(state.topRect));
    }
}

// Identity in both keeps the matrices inverse to each other even before Begin runs.
GUIClipState::GUIClipState()
{
    matrix.SetIdentity();
    inverseMatrix.SetIdentity();
}

namespace GUIClip
{
    // Treats the point as z = 0, so the third column is not read, and divides by w for perspective
    // matrices. A w near 0 has no usable quotient and gives (0, 0).
    Vector2f ProjectPoint(const Matrix4x4f& m, const Vector2f& point)
    {
        const float x = m[0] * point.x + m[4] * point.y + m[12];
        const float y = m[1] * point.x + m[5] * point.y + m[13];
        const float w = m[3] * point.x + m[7] * point.y + m[15];
        if (std::fabs(w) > 1e-7f)
            return Vector2f(x / w, y / w);
        return Vector2f(0.0f, 0.0f);
    }

    // Maps the rect to 0.0625 to 0.9375 on both axes, so points outside it fall beyond that range.
    // For x = 0 and width 200, a is 0.004375: x 0 gives 0.0625 and x 200 gives 0.9375. The
    // constant 1 in z and w leaves x and y unchanged by the divide.
    Matrix4x4f ClipTextureMatrix(const Rectf& rect)
    {
        Matrix4x4f m;
        m.SetZero();
        m.Get(2, 3) = 1.0f;
        m.Get(3, 3) = 1.0f;
        // With no area the scale would be infinite and infinity times a zero coordinate NaN; every point
        // then maps to the transparent texel (0, 0) instead.
        if (rect.width > 0.0f && rect.height > 0.0f)
        {
            const float a = 0.875f / rect.width;
            const float b = 0.875f / rect.height;
            m.Get(0, 0) = a;
            m.Get(0, 3) = 0.0625f - a * rect.x;
            m.Get(1, 1) = b;
            m.Get(1, 3) = 0.0625f - b * rect.y;
        }
        return m;
    }

    void Begin(GUIClipState& state, InputEvent& event)
    {
        state.absoluteMousePosition = event.mousePosition;
        // The previous position is rebuilt from the delta, so that both ends of the movement can
        // be clipped separately.
        state.absoluteLastMousePosition = Sub(event.mousePosition, event.delta);
        state.matrix.SetIdentity();
        state.inverseMatrix.SetIdentity();
        state.stack.clear();
        GUIClipEntry base;
        // The scroll offset cancels the rect's corner at -10000, so coordinates in the base clip
        // equal absolute ones, while content at negative positions still counts as visible.
        base.visibleRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
        base.physicalRect = base.visibleRect;
        base.scrollOffset = Vector2f(10000.0f, 10000.0f);
        state.stack.push_back(base);
        Apply(state, event);
    }

    void End(GUIClipState& state, InputEvent& event)
    {
        const size_t count = state.stack.size();
        // Events of type kIgnore or kUsed may end with an unbalanced stack without an error.
        if (count != 1 && event.type != kIgnore && event.type != kUsed)
        {
            if (count < 1)
            {
                ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
                return;
            }
            ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
        }
        // Removes one entry only; any left over from missing pops stay until the next Begin or
        // Reset clears them.
        if (!state.stack.empty())
            state.stack.pop_back();
        event.mousePosition = state.absoluteMousePosition;
        event.delta = Sub(state.absoluteMousePosition, state.absoluteLastMousePosition);
    }

    // r is in the parent's local coordinates, while visibleRect stays in the space before the
    // matrix. In the base clip, r = (100, 50, 200, 100) gives that same visible rect, and a mouse
    // at (120, 60) becomes (20, 10).
    void Push(GUIClipState& state, InputEvent& event, const Rectf& r, const Vector2f& scrollOffset,
              const Vector2f& renderOffset, bool resetOffset)
    {
        if (state.stack.empty())
        {
            ErrorString("GUIClip pushing empty stack not allowed.");
            return;
        }
        const GUIClipEntry parent = state.stack.back();
        const Rectf& pv = parent.visibleRect;
        Vector2f s = scrollOffset;
        float x = pv.x + parent.scrollOffset.x + r.x;
        // A left edge cut off by the parent moves into the scroll offset, so local 0 stays at the
        // uncut edge. Inside a visible rect starting at 100, r.x = -10 gives 90, hence x = 100 and
        // s.x = -10; a mouse at 120 then reads 30.
        if (x < pv.x)
        {
            s.x += x - pv.x;
            x = pv.x;
        }
        float y = pv.y + parent.scrollOffset.y + r.y;
        if (y < pv.y)
        {
            s.y += y - pv.y;
            y = pv.y;
        }
        const float right = std::min(parent.scrollOffset.x + pv.x + r.x + r.width, pv.x + pv.width);
        const float bottom = std::min(parent.scrollOffset.y + pv.y + r.y + r.height, pv.y + pv.height);

        GUIClipEntry entry;
        // A rect wholly outside the parent has right below x or bottom below y; the max makes that
        // side 0 instead of negative.
        entry.visibleRect = Rectf(x, y, std::max(x, right) - x, std::max(y, bottom) - y);
        entry.physicalRect = r;
        entry.scrollOffset = s;
        entry.globalScrollOffset = Add(s, parent.globalScrollOffset);
        // With resetOffset the clip draws relative to the target's origin: if renderOffset and s
        // are zero, its corner lands at (0, 0). Otherwise the parent's offset is carried on.
        entry.renderOffset = resetOffset ? Add(Add(renderOffset, s), Vector2f(x, y)) : Add(renderOffset, parent.renderOffset);
        state.stack.push_back(entry);
        Apply(state, event);
    }

    void Pop(GUIClipState& state, InputEvent& event)
    {
        // The base entry from Begin must stay for End to remove.
        if (state.stack.size() < 2)
        {
            ErrorString("Invalid GUIClip stack popping");
            return;
        }
        state.stack.pop_back();
        Apply(state, event);
    }

    Vector2f Unclip(const GUIClipState& state, const Vector2f& point)
    {
        if (state.stack.empty())
            return Vector2f(0.0f, 0.0f);
        // The matrix acts on the offset point, as the repaint projection does: Clip undoes this exactly.
        const GUIClipEntry& top = state.stack.back();
        return ProjectPoint(state.matrix, Vector2f(point.x + top.scrollOffset.x + top.visibleRect.x,
                                                   point.y + top.scrollOffset.y + top.visibleRect.y));
    }

    Vector2f Clip(const GUIClipState& state, const Vector2f& absolutePoint)
    {
        if (state.stack.empty())
            return Vector2f(0.0f, 0.0f);
        const GUIClipEntry& top = state.stack.back();
        const Vector2f p = ProjectPoint(state.inverseMatrix, absolutePoint);
        return Vector2f(p.x - top.scrollOffset.x - top.visibleRect.x, p.y - top.scrollOffset.y - top.visibleRect.y);
    }

    const Matrix4x4f& GetMatrix(const GUIClipState& state)
    {
        return state.matrix;
    }

    void SetMatrix(GUIClipState& state, InputEvent& event, const Matrix4x4f& m)
    {
        Matrix4x4f inverse;
        // On failure the old pair stays; storing both matrices only after success keeps Clip and
        // Unclip inverse to each other.
        if (!m.Invert(inverse))
        {
            ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
            return;
        }
        state.matrix = m;
        state.inverseMatrix = inverse;
        if (!state.stack.empty())
            Apply(state, event);
    }

    void Reset(GUIClipState& state)
    {
        state.stack.clear();
    }

    const Rectf& GetTopRect(const GUIClipState& state)
    {
        return state.topRect;
    }

    void Apply(GUIClipState& state, InputEvent& event)
    {
        if (state.stack.empty())
            return;
        const GUIClipEntry& entry = state.stack.back();
        // Starts from the saved absolute position, so calling Apply repeatedly does not add up
        // offsets.
        event.mousePosition = Clip(state, state.absoluteMousePosition);
        // visibleRect lies in the space before the local offsets are taken off, so the test needs
        // this point and not event.mousePosition.
        const Vector2f inverse = ProjectPoint(state.inverseMatrix, state.absoluteMousePosition);
        state.mouseInsideClip = entry.visibleRect.Contains(inverse.x, inverse.y);
        // A scroll-wheel event keeps the delta it came with.
        if (event.type != kScrollWheel)
            event.delta = Sub(event.mousePosition, Clip(state, state.absoluteLastMousePosition));
        // The visible part in local coordinates: a scroll offset of -10 and width 40 give x from
        // 10 to 50. It must be set before ApplyToDevice, which builds the clip texture matrix from
        // it.
        state.topRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, entry.visibleRect.width, entry.visibleRect.height);
        if (event.type == kRepaint)
            ApplyToDevice(state, entry);
    }
}
