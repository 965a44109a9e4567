#include <gtest/gtest.h>

#include <vector>

#include "Runtime/IMGUI/GUIWindows.h"
#include "Tests/Common/TestSupport.h"

// The window records without scripts: declarations carry no function, so no window pass calls out.
namespace
{
    class GUIWindowsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            CleanupGUIState();
            GetGUIState().SetHotControl(0);
        }
        void TearDown() override
        {
            GetGUIState().SetHotControl(0);
            CleanupGUIState();
        }

        static Rectf Declare(int id, const Rectf& rect, bool modal = false)
        {
            return DoWindow(id, rect, nullptr, GUIContent(), nullptr, nullptr, nullptr, false, modal);
        }

        static GUIWindowState& Windows() { return GetGUIState().GetWindows(); }

        static std::vector<int> Order()
        {
            std::vector<int> ids;
            for (const GUIWindow* window : Windows().windows)
                ids.push_back(window->id);
            return ids;
        }

        static std::vector<int> Depths()
        {
            std::vector<int> depths;
            for (const GUIWindow* window : Windows().windows)
                depths.push_back(window->depth);
            return depths;
        }

        // A layout pass declaring the ids, as the GUI manager runs one.
        static void LayoutPass(const std::vector<int>& ids)
        {
            GUIState& state = GetGUIState();
            state.event->type = kGUILayout;
            BeginWindows(true, !state.HasModalWindow());
            for (int id : ids)
                Declare(id, Rectf(float(10 * id), 0.0f, 10.0f, 10.0f));
            GUIClip::Begin(state.clip, *state.event);
            EndWindows(!state.HasModalWindow());
            GUIClip::End(state.clip, *state.event);
        }

        // The type an input event has after the windows saw it.
        static int AfterWindows(int type, float x, float y)
        {
            GUIState& state = GetGUIState();
            state.event->type = type;
            state.event->mousePosition = Vector2f(x, y);
            BeginWindows(true, !state.HasModalWindow());
            return state.event->type;
        }
    };

    bool SameRect(const Rectf& a, const Rectf& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }

    TEST_F(GUIWindowsTest, NewWindowsSortInFrontAndDepthsAreRenumbered)
    {
        LayoutPass({ 1 });
        LayoutPass({ 1, 2 });
        EXPECT_EQ(Order(), (std::vector<int>{ 2, 1 }));
        EXPECT_EQ(Depths(), (std::vector<int>{ 0, 1 }));
        LayoutPass({ 1, 2, 3 });
        EXPECT_EQ(Order(), (std::vector<int>{ 3, 2, 1 }));
        EXPECT_EQ(Depths(), (std::vector<int>{ 0, 1, 2 }));
    }

    TEST_F(GUIWindowsTest, FrontAndBackGoBeyondTheExtremeDepthsAndLeaveTheModalWindowAlone)
    {
        LayoutPass({ 1 });
        LayoutPass({ 1, 2 });
        LayoutPass({ 1, 2, 3 });
        ASSERT_EQ(Order(), (std::vector<int>{ 3, 2, 1 }));
        BringWindowToFront(1);
        EXPECT_EQ(Windows().windows[2]->depth, -1);
        EXPECT_TRUE(Windows().needsSort);
        BringWindowToBack(3);
        EXPECT_EQ(Windows().windows[0]->depth, 2);   // one past window 2's 1
        SortWindows(Windows());
        EXPECT_EQ(Order(), (std::vector<int>{ 1, 2, 3 }));
        EXPECT_EQ(Depths(), (std::vector<int>{ 0, 1, 2 }));
        EXPECT_FALSE(Windows().needsSort);

        Declare(9, Rectf(1, 2, 3, 4), true);
        BringWindowToFront(9);
        BringWindowToBack(42);
        EXPECT_EQ(Windows().modalWindow->depth, -1);
        EXPECT_FALSE(Windows().needsSort);
        EXPECT_EQ(Order(), (std::vector<int>{ 1, 2, 3 }));
    }

    TEST_F(GUIWindowsTest, ModalDeclarationsRefuseASecondAndKeepTheFirst)
    {
        NerraTest::LogCapture log;
        EXPECT_TRUE(SameRect(Declare(5, Rectf(1, 1, 50, 50), true), Rectf(1, 1, 50, 50)));
        EXPECT_TRUE(SameRect(Declare(6, Rectf(7, 8, 9, 10), true), Rectf(7, 8, 9, 10)));
        EXPECT_TRUE(log.HasError("You cannot show two modal windows at once"));
        EXPECT_NE(log.ConsoleText().find("Runtime/IMGUI/GUIWindows Line: 145"), std::string::npos) << log.ConsoleText();
        EXPECT_EQ(Windows().modalWindow->id, 5);
        EXPECT_TRUE(Order().empty());

        // A known window declared modal becomes the modal one when none is, else stays as it was.
        CleanupGUIState();
        Declare(1, Rectf(0, 0, 10, 10));
        Declare(2, Rectf(0, 0, 10, 10));
        Declare(1, Rectf(0, 0, 10, 10), true);
        EXPECT_EQ(Windows().modalWindow->id, 1);
        EXPECT_EQ(Order(), (std::vector<int>{ 2 }));
        log.Clear();
        Declare(2, Rectf(0, 0, 10, 10), true);
        EXPECT_TRUE(log.HasError("Attempting to show modal windows at once; the newer windows will not be modal"));
        EXPECT_NE(log.ConsoleText().find("Runtime/IMGUI/GUIWindows Line: 183"), std::string::npos);
        EXPECT_EQ(Windows().modalWindow->id, 1);
        EXPECT_EQ(Order(), (std::vector<int>{ 2 }));
    }

    TEST_F(GUIWindowsTest, AMovedRectangleOutlivesOneDeclarationAndUnknownIdsAreZero)
    {
        Declare(4, Rectf(10, 20, 30, 40));
        MoveWindow(4, Rectf(11, 21, 31, 41));
        EXPECT_TRUE(Windows().windows[0]->moved);
        EXPECT_TRUE(SameRect(Declare(4, Rectf(10, 20, 30, 40)), Rectf(11, 21, 31, 41)));
        EXPECT_FALSE(Windows().windows[0]->moved);
        EXPECT_TRUE(SameRect(Declare(4, Rectf(10, 20, 30, 40)), Rectf(10, 20, 30, 40)));
        // The same rectangle is no move.
        MoveWindow(4, Rectf(10, 20, 30, 40));
        EXPECT_FALSE(Windows().windows[0]->moved);
        EXPECT_TRUE(SameRect(GetWindowRect(4), Rectf(10, 20, 30, 40)));
        EXPECT_TRUE(SameRect(GetWindowRect(77), Rectf()));
        MoveWindow(77, Rectf(1, 1, 1, 1));
        EXPECT_TRUE(SameRect(GetWindowRect(77), Rectf()));
    }

    TEST_F(GUIWindowsTest, UndeclaredWindowsGoWithTheirFocus)
    {
        LayoutPass({ 1, 2 });
        FocusWindow(2);
        LayoutPass({ 1, 2 });
        EXPECT_EQ(Windows().focusedWindowID, 2);
        LayoutPass({ 2 });
        EXPECT_EQ(Windows().focusedWindowID, 2);
        EXPECT_EQ(Order(), (std::vector<int>{ 2 }));
        LayoutPass({ 1 });
        EXPECT_EQ(Windows().focusedWindowID, -1);
        EXPECT_EQ(Order(), (std::vector<int>{ 1 }));
    }

    TEST_F(GUIWindowsTest, AClickFocusesAndRaisesTheWindowUnderTheMouseThroughItsMatrix)
    {
        GUIState& state = GetGUIState();
        state.event->type = kGUILayout;
        Declare(1, Rectf(0, 0, 100, 100));
        SortWindows(Windows());
        // Declared under a GUI matrix scaling by 2: it covers (200..300, 0..200) on the screen.
        Matrix4x4f scale;
        scale.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
        state.clip.matrix = scale;
        Declare(2, Rectf(100, 0, 50, 100));
        state.clip.matrix.SetIdentity();
        SortWindows(Windows());
        ASSERT_EQ(Order(), (std::vector<int>{ 2, 1 }));

        struct Case
        {
            float x, y;
            int focused;
            std::vector<int> order;
        };
        const Case cases[] = {
            { 50, 50, 1, { 1, 2 } },
            { 250, 150, 2, { 2, 1 } },
            { 150, 50, -1, { 2, 1 } },   // under 2's declared rectangle, outside it on the screen
            { 350, 50, -1, { 2, 1 } },
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(AfterWindows(kGUIMouseDown, c.x, c.y), kGUIMouseDown) << c.x;
            EXPECT_EQ(Windows().focusedWindowID, c.focused) << c.x;
            EXPECT_EQ(Order(), c.order) << c.x;
        }
    }

    // Behind a modal window clicks and wheels are ignored, and so are moves without a hot control; keys stay.
    TEST_F(GUIWindowsTest, EventsBehindAModalWindowAreIgnored)
    {
        Declare(3, Rectf(0, 0, 10, 10), true);
        struct Case
        {
            int type;
            int hot;
            int after;
        };
        const Case cases[] = {
            { kGUIMouseDown, 0, kGUIIgnore },
            { kGUIScrollWheel, 0, kGUIIgnore },
            { kGUIMouseUp, 0, kGUIIgnore },
            { kGUIMouseDrag, 0, kGUIIgnore },
            { kGUIMouseDrag, 99, kGUIMouseDrag },
            { kGUIMouseUp, 99, kGUIMouseUp },
            { kGUIKeyDown, 0, kGUIKeyDown },
        };
        for (const Case& c : cases)
        {
            GetGUIState().SetHotControl(c.hot);
            EXPECT_EQ(AfterWindows(c.type, 500, 500), c.after) << c.type << " hot " << c.hot;
        }
        GetGUIState().SetHotControl(0);
        // The modal window takes the focus of a click anywhere.
        AfterWindows(kGUIMouseDown, 500, 500);
        EXPECT_EQ(Windows().focusedWindowID, 3);
        // Ignoring modality, nothing changes.
        GUIState& state = GetGUIState();
        state.event->type = kGUIMouseDown;
        BeginWindows(true, true);
        EXPECT_EQ(state.event->type, kGUIMouseDown);
    }

    TEST_F(GUIWindowsTest, TheRepaintAllowsHoverOnlyOutsideWindowsAndNeverBesideAModalOne)
    {
        GUIState& state = GetGUIState();
        Declare(1, Rectf(0, 0, 100, 100));
        state.event->type = kGUIRepaint;
        state.event->mousePosition = Vector2f(50, 50);
        BeginWindows(false, true);
        EXPECT_FALSE(state.ids->hoverAllowed);
        state.event->mousePosition = Vector2f(150, 50);
        BeginWindows(false, true);
        EXPECT_TRUE(state.ids->hoverAllowed);
        Declare(2, Rectf(300, 300, 10, 10), true);
        BeginWindows(false, false);
        EXPECT_FALSE(state.ids->hoverAllowed);
        state.ids->hoverAllowed = true;
    }

    TEST_F(GUIWindowsTest, DragWindowOutsideAWindowFunctionIsRefused)
    {
        NerraTest::LogCapture log;
        DragWindow(Rectf(0, 0, 10, 10));
        Declare(1, Rectf(0, 0, 10, 10));
        DragWindow(Rectf(0, 0, 10, 10));
        EXPECT_EQ(log.Count(LogType_Error), 2u);
        EXPECT_TRUE(log.HasError("Dragwindow can only be called within a window callback"));
    }
}
