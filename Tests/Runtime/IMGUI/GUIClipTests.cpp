/*
 * Checks the GUI clip stack: how pushed rectangles, scroll offsets and the GUI matrix turn
 * absolute points into local ones and back, and what a repaint sends to the device. The plain
 * tests keep a GUIClipState and an InputEvent side by side, because the calls change both: the
 * stack holds the entries, while the event's mouse position and delta are rewritten to suit the
 * top entry. The calls go in the order Begin, pushes and pops in pairs, End, and one test breaks
 * that order on purpose. The device tests draw a red quad on a 16 by 16 screen and read its bounds
 * back as pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

namespace
{
    // These texts are compared with what the clip code logs, so wording and spelling have to
    // change on both sides together.
    const char* const kPopMore = "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    const char* const kPushMore = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    const char* const kBadMatrix = "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?";

    // The delta defaults to zero for tests that look at the position alone.
    InputEvent MouseEvent(int type, float x, float y, float dx = 0.0f, float dy = 0.0f)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.delta = Vector2f(dx, dy);
        return event;
    }

    Matrix4x4f Scale(float x, float y, float z)
    {
        Matrix4x4f m;
        m.SetScale(Vector3f(x, y, z));
        return m;
    }

    // The tolerance leaves room for float rounding in points that pass through a matrix and its
    // inverse. The checks are non-fatal, so a wrong x does not hide a wrong y.
    void ExpectPoint(const Vector2f& actual, float x, float y, const char* what)
    {
        EXPECT_NEAR(actual.x, x, 1e-3f) << what;
        EXPECT_NEAR(actual.y, y, 1e-3f) << what;
    }
}

TEST(GUIClip, AfterBeginClipAndUnclipReturnTheirArgument)
{
    GUIClipState state;
    InputEvent event = MouseEvent(kGUIMouseMove, 30, 40, 3, 4);
    GUIClip::Begin(state, event);
    ASSERT_EQ(state.stack.size(), 1u);
    // With just the base entry and no matrix set, local and absolute coordinates are the same, so
    // both directions have to return the point itself.
    for (const Vector2f& p : { Vector2f(0, 0), Vector2f(12.5f, -7), Vector2f(1000, 2000) })
    {
        ExpectPoint(GUIClip::Clip(state, p), p.x, p.y, "clip");
        ExpectPoint(GUIClip::Unclip(state, p), p.x, p.y, "unclip");
    }
    ExpectPoint(event.mousePosition, 30, 40, "mouse");
    ExpectPoint(event.delta, 3, 4, "delta");
    EXPECT_TRUE(state.mouseInsideClip);
    const Rectf top = GUIClip::GetTopRect(state);
    // The base rectangle starts at -10000 and is 40000 wide, so it reaches x 30000 and the points
    // above lie well inside it.
    EXPECT_EQ(top.x, -10000.0f);
    EXPECT_EQ(top.width, 40000.0f);
}

TEST(GUIClip, PushMovesTheMouseIntoLocalCoordinatesAndPopAndEndGiveItBack)
{
    GUIClipState state;
    InputEvent event = MouseEvent(kGUIMouseDrag, 30, 40, 3, 4);
    GUIClip::Begin(state, event);
    // The clip's corner is subtracted from the mouse: (30, 40) - (10, 20) = (20, 20), which lies
    // inside the 50 by 30 area.
    GUIClip::Push(state, event, Rectf(10, 20, 50, 30), Vector2f(0, 0), Vector2f(0, 0), false);
    ExpectPoint(event.mousePosition, 20, 20, "local mouse");
    // The last position (27, 36) is (17, 16) locally: the delta is unchanged in size.
    ExpectPoint(event.delta, 3, 4, "local delta");
    EXPECT_TRUE(state.mouseInsideClip);
    ExpectPoint(GUIClip::Unclip(state, Vector2f(0, 0)), 10, 20, "origin");
    // The top rectangle is given in the clip's own coordinates, hence x 0 although the clip was
    // pushed at x 10.
    EXPECT_EQ(GUIClip::GetTopRect(state).x, 0.0f);
    EXPECT_EQ(GUIClip::GetTopRect(state).width, 50.0f);

    // The rectangle is relative to the outer clip. The local mouse (20, 20) becomes (20 - 30, 20 -
    // 0) = (-10, 20), left of the new clip, so the inside flag has to turn false.
    GUIClip::Push(state, event, Rectf(30, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    ExpectPoint(event.mousePosition, -10, 20, "inner mouse");
    EXPECT_FALSE(state.mouseInsideClip);

    // Pop has to restore the flag together with the position, since controls of the outer clip
    // rely on both.
    GUIClip::Pop(state, event);
    ExpectPoint(event.mousePosition, 20, 20, "after pop");
    EXPECT_TRUE(state.mouseInsideClip);
    // This takes off the outer clip and leaves the base entry, the one entry End expects to find.
    // End then removes it and logs nothing.
    GUIClip::Pop(state, event);
    NerraTest::LogCapture log;
    GUIClip::End(state, event);
    EXPECT_EQ(log.Count(), 0u);
    ExpectPoint(event.mousePosition, 30, 40, "absolute");
    ExpectPoint(event.delta, 3, 4, "absolute delta");
    EXPECT_TRUE(state.stack.empty());
}

TEST(GUIClip, AChildCutByItsParentKeepsItsContentInPlace)
{
    struct Case
    {
        const char* what;
        // In the parent's local coordinates, as Push takes it.
        Rectf child;
        // In screen coordinates, after the cut by the parent. For the child at -4, the screen span
        // 6 to 16 is cut at the parent's left edge 10, which leaves x 10 and width 6.
        Rectf visible;
        // What was cut off at the left or top, as a negative number: 6 - 10 = -4. A cut at the
        // right or bottom does not move the content's origin, so it leaves zero here.
        Vector2f scroll;
    };
    // The parent is (10, 10, 50, 30) on the screen.
    const Case cases[] = {
        { "inside", Rectf(5, 5, 10, 10), Rectf(15, 15, 10, 10), Vector2f(0, 0) },
        { "left of the parent", Rectf(-4, 5, 10, 10), Rectf(10, 15, 6, 10), Vector2f(-4, 0) },
        { "above the parent", Rectf(5, -3, 10, 10), Rectf(15, 10, 10, 7), Vector2f(0, -3) },
        { "past the right and bottom", Rectf(45, 25, 10, 10), Rectf(55, 35, 5, 5), Vector2f(0, 0) },
        { "wholly outside", Rectf(70, 5, 10, 10), Rectf(80, 15, 0, 10), Vector2f(0, 0) },
    };
    // Each case gets a new state, so no entry of an earlier case can cut the next one.
    for (const Case& c : cases)
    {
        GUIClipState state;
        InputEvent event = MouseEvent(kGUILayout, 0, 0);
        GUIClip::Begin(state, event);
        GUIClip::Push(state, event, Rectf(10, 10, 50, 30), Vector2f(0, 0), Vector2f(0, 0), false);
        GUIClip::Push(state, event, c.child, Vector2f(0, 0), Vector2f(0, 0), false);
        // The reference points into the stack, so it must not be used after another push or pop.
        const GUIClipEntry& entry = state.stack.back();
        EXPECT_EQ(entry.visibleRect.x, c.visible.x) << c.what;
        EXPECT_EQ(entry.visibleRect.y, c.visible.y) << c.what;
        EXPECT_EQ(entry.visibleRect.width, c.visible.width) << c.what;
        EXPECT_EQ(entry.visibleRect.height, c.visible.height) << c.what;
        EXPECT_EQ(entry.scrollOffset, c.scroll) << c.what;
        // The parent is not scrolled, so the child's global scroll offset equals its own.
        EXPECT_EQ(entry.globalScrollOffset, c.scroll) << c.what;
        // Local (0, 0) stays where the child was asked for, cut or not.
        ExpectPoint(GUIClip::Unclip(state, Vector2f(0, 0)), 10 + c.child.x, 10 + c.child.y, c.what);
    }
}

TEST(GUIClip, RenderOffsetsFollowTheResetFlag)
{
    GUIClipState state;
    InputEvent event = MouseEvent(kGUILayout, 0, 0);
    GUIClip::Begin(state, event);
    // With the reset flag set, the render offset is built from this call's values alone: render
    // offset (1, 1) plus scroll (2, 3) plus corner (10, 10) gives (13, 14).
    GUIClip::Push(state, event, Rectf(10, 10, 50, 30), Vector2f(2, 3), Vector2f(1, 1), true);
    ExpectPoint(state.stack.back().renderOffset, 1 + 2 + 10, 1 + 3 + 10, "reset");
    // Without the flag the parent's (13, 14) is added to the new (4, 5), giving (17, 19). Corner
    // and scroll are zero here, so they add nothing.
    GUIClip::Push(state, event, Rectf(0, 0, 5, 5), Vector2f(0, 0), Vector2f(4, 5), false);
    ExpectPoint(state.stack.back().renderOffset, 4 + 13, 5 + 14, "inherited");
    // The inner clip has no scroll of its own and takes over the outer clip's (2, 3).
    ExpectPoint(state.stack.back().globalScrollOffset, 2, 3, "global scroll");
}

TEST(GUIClip, UnbalancedStacksAndBadCallsAreLoggedAndLeaveTheStateUsable)
{
    NerraTest::LogCapture log;
    GUIClipState state;
    InputEvent event = MouseEvent(kGUIMouseMove, 5, 5);

    // No Begin has run yet, so there is no base entry to cut against. The push is refused and must
    // not leave an entry behind.
    GUIClip::Push(state, event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_TRUE(log.HasError("GUIClip pushing empty stack not allowed."));
    EXPECT_TRUE(state.stack.empty());

    GUIClip::Begin(state, event);
    // The base entry belongs to Begin and End, so Pop refuses to take it and the size stays at 1.
    GUIClip::Pop(state, event);
    EXPECT_TRUE(log.HasError("Invalid GUIClip stack popping"));
    EXPECT_EQ(state.stack.size(), 1u);

    GUIClip::Push(state, event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    // The stack holds the base entry and one unpopped clip. End reports the extra entry and takes
    // off one, so one is left over.
    GUIClip::End(state, event);
    EXPECT_TRUE(log.HasError(kPushMore));
    EXPECT_EQ(state.stack.size(), 1u);

    // Emptied by hand to reach End with no entry at all, the opposite imbalance.
    state.stack.clear();
    GUIClip::End(state, event);
    EXPECT_TRUE(log.HasError(kPopMore));
    // One error for each of the four bad calls above, and none from the valid ones between them.
    EXPECT_EQ(log.Count(LogType_Error), 4u);

    // Used and ignored events are not reported.
    for (int type : { int(kGUIUsed), int(kGUIIgnore) })
    {
        // Both imbalances from above are repeated with these types, and the error count after the
        // loop has to be the same as before it.
        event.type = type;
        GUIClip::Begin(state, event);
        GUIClip::Push(state, event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        GUIClip::End(state, event);
        // Clears what the unbalanced End left behind, so that the next End meets an empty stack.
        state.stack.clear();
        GUIClip::End(state, event);
    }
    EXPECT_EQ(log.Count(LogType_Error), 4u);

    // Reset empties the stack; Clip and Unclip then answer (0, 0).
    GUIClip::Begin(state, event);
    GUIClip::Reset(state);
    ExpectPoint(GUIClip::Clip(state, Vector2f(3, 4)), 0, 0, "empty clip");
    ExpectPoint(GUIClip::Unclip(state, Vector2f(3, 4)), 0, 0, "empty unclip");
}

TEST(GUIClip, SetMatrixRefusesSingularMatricesAndMapsTheMouse)
{
    NerraTest::LogCapture log;
    GUIClipState state;
    InputEvent event = MouseEvent(kGUIMouseMove, 40, 60, 4, 6);
    GUIClip::Begin(state, event);
    // The mouse goes through the inverse matrix: (40, 60) becomes (20, 30) and the delta (4, 6)
    // becomes (2, 3).
    GUIClip::SetMatrix(state, event, Scale(2, 2, 1));
    ExpectPoint(event.mousePosition, 20, 30, "scaled mouse");
    ExpectPoint(event.delta, 2, 3, "scaled delta");
    EXPECT_EQ(GUIClip::GetMatrix(state)[0], 2.0f);

    // A zero scale on Z makes the matrix singular even though x and y could still be mapped. It is
    // refused as a whole.
    GUIClip::SetMatrix(state, event, Scale(3, 3, 0));
    EXPECT_TRUE(log.HasError(kBadMatrix));
    EXPECT_EQ(GUIClip::GetMatrix(state)[0], 2.0f);
    // The stored inverse has to stay paired with the kept matrix: 1 / 2 = 0.5. If just one of them
    // changed, Clip and Unclip would no longer undo each other.
    EXPECT_EQ(state.inverseMatrix[0], 0.5f);
    ExpectPoint(event.mousePosition, 20, 30, "kept");

    // Scroll-wheel events keep their delta.
    InputEvent wheel = MouseEvent(kGUIScrollWheel, 40, 60, 0, 7);
    GUIClip::Begin(state, wheel);
    GUIClip::SetMatrix(state, wheel, Scale(2, 2, 1));
    ExpectPoint(wheel.mousePosition, 20, 30, "wheel mouse");
    // Halved like the mouse move's delta, it would be 3.5.
    ExpectPoint(wheel.delta, 0, 7, "wheel delta");
}

TEST(GUIClip, ClipUndoesUnclipUnderATransformedStack)
{
    GUIClipState state;
    InputEvent event = MouseEvent(kGUIMouseMove, 0, 0);
    GUIClip::Begin(state, event);
    // A negative corner and a nonzero scroll, so that the offsets take part in the round trip
    // along with the matrix.
    GUIClip::Push(state, event, Rectf(-8, 12, 200, 100), Vector2f(3, -2), Vector2f(0, 0), false);
    Matrix4x4f m;
    // Rotation, uneven scale and translation together. The Z scale of 1 keeps the matrix
    // invertible, as SetMatrix would otherwise refuse it.
    m.SetTRS(Vector3f(7, -4, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.4f), Vector3f(1.5f, 0.5f, 1));
    GUIClip::SetMatrix(state, event, m);
    // The point (-33, 71.5) lies left of the clip's local area and still has to come back, so
    // neither direction may clamp to the clip.
    for (const Vector2f& p : { Vector2f(0, 0), Vector2f(10, 5), Vector2f(-33, 71.5f) })
    {
        const Vector2f back = GUIClip::Clip(state, GUIClip::Unclip(state, p));
        ExpectPoint(back, p.x, p.y, "round trip");
    }
}

TEST(GUIClip, ProjectedTransformDividesByWAndGivesZeroForAVanishingW)
{
    Matrix4x4f m = Matrix4x4f::Identity();
    // Element 15 is the bottom right corner, so w becomes 2 and (6, 8) is divided to (3, 4).
    m[15] = 2.0f;
    ExpectPoint(GUIClip::ProjectPoint(m, Vector2f(6, 8)), 3, 4, "w 2");
    // Dividing by this w would give values in the hundreds of millions. The function answers (0,
    // 0) instead.
    m[15] = 1e-8f;
    ExpectPoint(GUIClip::ProjectPoint(m, Vector2f(6, 8)), 0, 0, "w near zero");
}

TEST(GUIClip, TheClipTextureMatrixMapsTheRectangleOntoTheOpaqueTexels)
{
    // The rectangle's 50 by 30 units are spread over 14 of the 16 texels: x -5 goes to 1/16 and x
    // 45 to 15/16. The outermost texels stay free for points outside the rectangle.
    const Matrix4x4f m = GUIClip::ClipTextureMatrix(Rectf(-5, 2, 50, 30));
    const Vector3f corner = m.MultiplyPoint3(Vector3f(-5, 2, 0));
    const Vector3f far = m.MultiplyPoint3(Vector3f(45, 32, 0));
    EXPECT_NEAR(corner.x, 1.0f / 16, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f / 16, 1e-6f);
    EXPECT_NEAR(far.x, 15.0f / 16, 1e-6f);
    EXPECT_NEAR(far.y, 15.0f / 16, 1e-6f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);
    EXPECT_EQ(m.Get(2, 3), 1.0f);

    // No area: every point goes to texel (0, 0) and nothing is infinite or NaN.
    for (const Rectf& empty : { Rectf(3, 3, 0, 10), Rectf(3, 3, 10, 0), Rectf(0, 0, -1, 5) })
    {
        // Scaling by 0.875 / width would divide by zero for the first rectangle. A negative width
        // counts as having no area too.
        const Matrix4x4f zero = GUIClip::ClipTextureMatrix(empty);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(zero[i])) << i;
        const Vector3f p = zero.MultiplyPoint3(Vector3f(4, 5, 0));
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
    }
}

// The repaint path: viewport, projection and clip texture matrix on a real device, read back as pixels.
namespace
{
    // The bool parameter picks the device: false for ES 2, true for ES 3.
    class GUIClipDeviceTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        // The screen manager has to exist and the size has to be set before the base fixture
        // starts. The 16 by 16 size is what Rows reads and what the expected bounds assume.
        void SetUp() override
        {
            if (Nerra::GetScreenManagerPtr() == nullptr)
                Nerra::CreateScreenManager();
            Nerra::ScreenManagerIPhone::SetScreenSizeFromSurface(16, 16);
            ES2ProgramTest::SetUp();
        }
        // Undone in the reverse order of SetUp.
        void TearDown() override
        {
            ES2ProgramTest::TearDown();
            Nerra::ScreenManagerIPhone::ResetPlatformState();
        }
        bool UsesES3() const override { return GetParam(); }

        // A red quad between two local corners.
        void Quad(float x0, float y0, float x1, float y1)
        {
            device->ImmediateBegin(Nerra::kPrimitiveQuads);
            // The corners go round the edge. In a crossed order the quad would fold over itself
            // and not fill its rectangle.
            const float corners[4][2] = { { x0, y0 }, { x0, y1 }, { x1, y1 }, { x1, y0 } };
            for (const float* corner : corners)
            {
                device->ImmediateColor(1, 0, 0, 1);
                device->ImmediateVertex(corner[0], corner[1], 0.0f);
            }
            device->ImmediateEnd();
        }
        // The red pixels, row by row from the top of the GUI (the device reads bottom-up).
        std::vector<std::string> Rows()
        {
            std::vector<std::string> rows;
            for (int y = 0; y < 16; ++y)
            {
                std::string row;
                for (int x = 0; x < 16; ++x)
                {
                    const std::vector<uint8_t> rgba = Pixel(x, 15 - y);
                    // The green test keeps a white pixel from counting as red.
                    row += rgba[0] == 255 && rgba[1] == 0 ? '#' : '.';
                }
                rows.push_back(row);
            }
            return rows;
        }
        // The red rectangle's left, top, right and bottom (exclusive); all -1 when none.
        std::vector<int> Bounds()
        {
            const std::vector<std::string> rows = Rows();
            // The start values lie outside the pixel range, so the first red pixel replaces them
            // all. Since a hit makes right at least 1, a right still at -1 means that none was
            // found.
            int left = 16, top = 16, right = -1, bottom = -1;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (rows[size_t(y)][size_t(x)] == '#')
                    {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        // One past the pixel, which makes the bound exclusive: columns 2 to 5 give
                        // left 2 and right 6.
                        right = std::max(right, x + 1);
                        bottom = std::max(bottom, y + 1);
                    }
            if (right < 0)
                return { -1, -1, -1, -1 };
            return { left, top, right, bottom };
        }
    };
}

TEST_P(GUIClipDeviceTest, RepaintDrawsLocalCoordinatesOnTheComputedPixels)
{
    struct Case
    {
        const char* what;
        // A width of 0 means that no clip is pushed and the base entry is used as it is.
        Rectf clip;
        Vector2f scroll;
        float scale;
        // In local coordinates, as position and size.
        Rectf quad;
        std::vector<int> bounds;
    };
    // Scaling by two also moves the clip's corner, (2, 3) to (4, 6), and the 2 by 1 quad covers 4
    // by 2 pixels, so it ends at (8, 8). In the scrolled case the quad begins at column 1, left of
    // the clip's edge at 2: the scroll moves it, and the quad drawn here is not cut there.
    const Case cases[] = {
        { "plain", Rectf(2, 3, 10, 8), Vector2f(0, 0), 1, Rectf(0, 0, 4, 2), { 2, 3, 6, 5 } },
        { "scrolled", Rectf(2, 3, 10, 8), Vector2f(-1, 0), 1, Rectf(0, 0, 4, 2), { 1, 3, 5, 5 } },
        { "scaled by two", Rectf(2, 3, 10, 8), Vector2f(0, 0), 2, Rectf(0, 0, 2, 1), { 4, 6, 8, 8 } },
        { "base entry scaled", Rectf(0, 0, 0, 0), Vector2f(0, 0), 2, Rectf(1, 1, 3, 2), { 2, 2, 8, 6 } },
    };
    for (const Case& c : cases)
    {
        // Each case needs a frame of its own, as red pixels left from the case before would widen
        // the bounds.
        StartPlainFrame();
        GUIClipState state;
        InputEvent event = MouseEvent(kGUIRepaint, 0, 0);
        GUIClip::Begin(state, event);
        if (c.clip.width > 0)
            GUIClip::Push(state, event, c.clip, c.scroll, Vector2f(0, 0), false);
        // Set after the push, so it has to reach the entry already on the stack.
        if (c.scale != 1)
            GUIClip::SetMatrix(state, event, Scale(c.scale, c.scale, 1));
        int viewport[4];
        device->GetViewport(viewport);
        // The viewport stays the whole screen for each clip, so the placement has to come from the
        // matrices.
        EXPECT_EQ(viewport[2], 16) << c.what;
        EXPECT_EQ(viewport[3], 16) << c.what;
        Quad(c.quad.x, c.quad.y, c.quad.x + c.quad.width, c.quad.y + c.quad.height);
        EXPECT_EQ(Bounds(), c.bounds) << c.what;
    }
}

TEST_P(GUIClipDeviceTest, RepaintSetsTheClipTextureMatrixAndAnEmptyClipDrawsNothing)
{
    StartPlainFrame();
    GUIClipState state;
    InputEvent event = MouseEvent(kGUIRepaint, 0, 0);
    GUIClip::Begin(state, event);
    GUIClip::Push(state, event, Rectf(2, 3, 8, 4), Vector2f(0, 0), Vector2f(0, 0), false);
    const Matrix4x4f& clip = device->GetBuiltinParamValues().GetMatrixParam(13);
    // The 14 opaque texels are 14/16 = 0.875 of the texture, spread over the clip's width of 8 and
    // height of 4.
    EXPECT_NEAR(clip.Get(0, 0), 0.875f / 8, 1e-6f);
    EXPECT_NEAR(clip.Get(1, 1), 0.875f / 4, 1e-6f);
    // Just the one-texel border, because the matrix takes local coordinates. With the screen x of
    // 2 it would be 0.0625 - 2 * 0.109375 = -0.15625.
    EXPECT_NEAR(clip.Get(0, 3), 0.0625f, 1e-6f);

    // A child wholly outside its parent: a finite matrix pair and no pixel drawn.
    GUIClip::Push(state, event, Rectf(20, 0, 5, 5), Vector2f(0, 0), Vector2f(0, 0), false);
    // The checks below mean something just for an empty clip. The child starts at 20, beyond the
    // parent's width of 8, so nothing of it is left.
    ASSERT_EQ(state.stack.back().visibleRect.width, 0.0f);
    const float* projection = device->GetProjectionMatrix();
    for (int i = 0; i < 16; ++i)
    {
        // A projection or clip matrix scaled by one over the width would hold infinities here.
        EXPECT_TRUE(std::isfinite(projection[i])) << "projection " << i;
        EXPECT_TRUE(std::isfinite(clip[i])) << "clip " << i;
    }
    // Far larger than the screen, so a single pixel that could still be drawn would show up red.
    Quad(-100, -100, 100, 100);
    EXPECT_EQ(Bounds(), std::vector<int>({ -1, -1, -1, -1 }));
}

// The name function gives the tests the suffixes ES2 and ES3 in place of a number.
INSTANTIATE_TEST_SUITE_P(BothDevices, GUIClipDeviceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
