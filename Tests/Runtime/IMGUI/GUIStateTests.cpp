/*
 * Checks the GUI state behind immediate-mode controls: control ids, keyboard order, event
 * filtering, the native button, toggle and label, and the lifetime of the state and its manager.
 * Work goes in passes: the event's type is set, BeginOnGUI attaches an object's id list, controls
 * ask for ids in order, and EndOnGUI detaches it. The id list lives in the ObjectGUIState and
 * lasts from pass to pass, while the hot control, keyboard focus and current event sit in one
 * shared GUIState. That sharing is why the fixture drops the state before and after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace
{
    // Hints are just compared for equality, so the values need to differ and mean nothing more.
    const int kA = 10, kB = 20, kC = 30, kX = 40;

    class GUIStateTest : public ::testing::Test
    {
    protected:
        // The next GetGUIState call after the clean-up makes a new state, so focus, windows and
        // the current event start from their defaults.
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

        // One OnGUI pass of the object asking for ids with the hints.
        std::vector<int> Pass(ObjectGUIState& object, const std::vector<int>& hints, int type = kGUILayout,
            int focusType = 1)
        {
            // The default focus type 1 makes keyboard controls. The ids come back in the order of
            // the hints, and the list in the object remembers them for the next pass.
            GUIState& state = GetGUIState();
            // BeginOnGUI and GetControlID both work by the event's type, so it is set before them.
            state.event->type = type;
            state.BeginOnGUI(object);
            std::vector<int> ids;
            for (int hint : hints)
                ids.push_back(state.GetControlID(hint, focusType));
            state.EndOnGUI();
            return ids;
        }
    };

    TEST_F(GUIStateTest, ControlIDsStayStableAcrossPasses)
    {
        ObjectGUIState object;
        // The first pass finds an empty list and takes consecutive ids from the counter.
        const std::vector<int> first = Pass(object, { kA, kB, kC });
        EXPECT_EQ(first[1], first[0] + 1);
        EXPECT_EQ(first[2], first[0] + 2);
        EXPECT_EQ(Pass(object, { kA, kB, kC }), first);
        // One left out: the later ones keep theirs.
        EXPECT_EQ(Pass(object, { kA, kC }), (std::vector<int>{ first[0], first[2] }));
        // One inserted: a fresh id, and fresh ones after it in that pass.
        const std::vector<int> inserted = Pass(object, { kA, kX, kB, kC });
        EXPECT_EQ(inserted[0], first[0]);
        EXPECT_GT(inserted[1], first[2]);
        EXPECT_EQ(inserted[2], inserted[1] + 1);
        EXPECT_EQ(inserted[3], inserted[1] + 2);
        // Stable from the next pass on.
        EXPECT_EQ(Pass(object, { kA, kX, kB, kC }), inserted);
        // Asked once more, because the pass before could still have changed the list.
        EXPECT_EQ(Pass(object, { kA, kX, kB, kC }), inserted);
        // A used event gives -1 and adds nothing.
        const size_t entries = object.idList.size();
        // Even known hints get -1 here, so a control must not treat its id as valid during a used
        // event.
        EXPECT_EQ(Pass(object, { kA, kX, kB }, kGUIUsed), (std::vector<int>{ -1, -1, -1 }));
        EXPECT_EQ(object.idList.size(), entries);
    }

    TEST_F(GUIStateTest, IdsOutsideAPassAndPermanentIdsShareOneCounter)
    {
        GUIState& state = GetGUIState();
        // The counter's value depends on what ran before, so the test measures from here instead
        // of expecting a fixed number.
        const int first = state.GetPermanentControlID();
        EXPECT_EQ(state.GetControlID(kA, 0), first + 1);
        EXPECT_EQ(state.GetPermanentControlID(), first + 2);
        ObjectGUIState object;
        // A new object has an empty list, so its first id comes from the same counter. Ids from
        // the three sources therefore do not collide.
        EXPECT_EQ(Pass(object, { kA }), std::vector<int>{ first + 3 });
        EXPECT_EQ(state.GetControlID(kA, 0), first + 4);
    }

    TEST_F(GUIStateTest, RectanglesAreKeptForKeyboardControlsOutsideLayout)
    {
        GUIState& state = GetGUIState();
        ObjectGUIState object;
        const Rectf rect(1, 2, 3, 4);
        // The layout pass comes first and creates the entries. The repaint pass finds the same two
        // by their hints and can fill in the rectangle.
        for (int type : { kGUILayout, kGUIRepaint })
        {
            state.event->type = type;
            state.BeginOnGUI(object);
            state.GetControlID(kA, 1, &rect);
            state.GetControlID(kB, 0, &rect);
            state.EndOnGUI();
            // The rectangle's x is 1, so -1 shows that nothing was stored. Layout stores none, and
            // repaint stores it for the control with focus type 1.
            EXPECT_EQ(object.idList[0].rect.x, type == kGUILayout ? -1.0f : 1.0f);
            // Focus type 0 is not a keyboard control, so its rectangle stays unset in both passes.
            EXPECT_EQ(object.idList[1].rect.x, -1.0f);
        }
        EXPECT_TRUE(object.idList[0].isKeyboard);
        EXPECT_FALSE(object.idList[1].isKeyboard);
    }

    TEST_F(GUIStateTest, TabMovesAcrossBehaviourListsBothWays)
    {
        GUIState& state = GetGUIState();
        ObjectGUIState first, second;
        // kA and kB appear in both lists. Each object has its own list, so equal hints still get
        // different ids.
        const std::vector<int> a = Pass(first, { kA, kB, kC }, kGUILayout);
        const std::vector<int> b = Pass(second, { kX, kA, kB }, kGUILayout);
        std::vector<ObjectGUIState*> states{ &first, &second };
        // A key-down pass of both lists with the focus on the control.
        auto KeyDownWithFocus = [&](int focused) {
            // The focus has to be set before the passes, because each list notes its first, last,
            // previous and next control relative to the focus while the ids are handed out.
            state.keyboardControl = focused;
            // The same hints as in the layout pass, so the ids in a and b stay valid.
            Pass(first, { kA, kB, kC }, kGUIKeyDown);
            Pass(second, { kX, kA, kB }, kGUIKeyDown);
        };

        // No holder: forward gives the first list's first, backward the last list's last.
        KeyDownWithFocus(0);
        // NextKeyboardControl answers from what the key-down passes recorded, in the order of the
        // states vector.
        EXPECT_EQ(NextKeyboardControl(states, true), a[0]);
        EXPECT_EQ(NextKeyboardControl(states, false), b[2]);

        // Focused last in its list: Tab goes to the next list's first.
        KeyDownWithFocus(a[2]);
        // The first list has nothing after a[2], so the search goes on in the second list.
        // Backward it stays in the first list and finds a[1].
        EXPECT_EQ(NextKeyboardControl(states, true), b[0]);
        EXPECT_EQ(NextKeyboardControl(states, false), a[1]);

        // Focused first: Shift+Tab goes to the previous list's last; Tab to the next in the list.
        KeyDownWithFocus(b[0]);
        EXPECT_EQ(NextKeyboardControl(states, false), a[2]);
        EXPECT_EQ(NextKeyboardControl(states, true), b[1]);

        // The last of the last list wraps to the first list's first.
        KeyDownWithFocus(b[2]);
        // No list follows the second one, so the search starts over at the front.
        EXPECT_EQ(NextKeyboardControl(states, true), a[0]);

        // Passive controls and a disabled GUI take no part.
        ObjectGUIState passive;
        Pass(passive, { kA }, kGUIKeyDown, kGUIFocusPassive);
        // -1 marks a list without a keyboard control.
        EXPECT_EQ(passive.firstKeyboardControl, -1);
        std::vector<ObjectGUIState*> none{ &passive };
        // 0 means no control, the same value that stands for no focus. An empty vector of lists
        // gets the same answer.
        EXPECT_EQ(NextKeyboardControl(none, true), 0);
        EXPECT_EQ(NextKeyboardControl({}, false), 0);
    }

    // One row of the filter table: the state to set up, then the type expected from each of the
    // two queries.
    struct FilterCase
    {
        int enabled;
        // Whether the mouse lies inside the current clip.
        bool inside;
        int type;
        int hot; // 0, or 1 = the asking control, 2 = another control
        bool keyboard; // the asking control holds keyboard focus
        // Expected from GetEventType, which knows nothing of a particular control.
        int eventType;
        // Expected from GetEventTypeForControl for the asking control.
        int forControl;
    };

    TEST_F(GUIStateTest, EventTypeFilters)
    {
        const int I = kGUIIgnore;
        // The two queries can differ. A mouse up outside the clip is ignored in general, yet the
        // hot control still gets it and can end its press. A drag outside goes the other way: it
        // passes in general but is ignored for a control while another one is hot. A key down with
        // another control hot reaches the asking control if that one holds the keyboard focus.
        const FilterCase cases[] = {
            // Disabled: only repaint, layout and used pass.
            { 0, true, kGUIKeyDown, 0, false, I, I },
            { 0, true, kGUIRepaint, 0, false, kGUIRepaint, kGUIRepaint },
            { 0, true, kGUILayout, 0, false, kGUILayout, kGUILayout },
            { 0, true, kGUIUsed, 0, false, kGUIUsed, kGUIUsed },
            { 0, true, kGUIMouseDown, 1, false, I, I },
            { 0, true, kGUIKeyDown, 1, true, I, I },
            // Enabled, mouse inside: everything passes.
            { 1, true, kGUIMouseDown, 0, false, kGUIMouseDown, kGUIMouseDown },
            { 1, true, kGUIMouseDown, 2, false, kGUIMouseDown, kGUIMouseDown },
            // Mouse outside the clip.
            { 1, false, kGUIMouseDown, 0, false, I, I },
            { 1, false, kGUIMouseUp, 0, false, I, I },
            { 1, false, 9, 0, false, I, I },
            { 1, false, kGUIMouseDrag, 0, false, kGUIMouseDrag, kGUIMouseDrag },
            { 1, false, kGUIMouseDrag, 2, false, kGUIMouseDrag, I },
            { 1, false, kGUIMouseUp, 1, false, I, kGUIMouseUp },
            { 1, false, kGUIMouseUp, 2, false, I, I },
            { 1, false, kGUIKeyDown, 2, false, kGUIKeyDown, I },
            { 1, false, kGUIKeyDown, 2, true, kGUIKeyDown, kGUIKeyDown },
            { 1, false, kGUIKeyDown, 1, false, kGUIKeyDown, kGUIKeyDown },
            { 1, false, kGUIRepaint, 2, false, kGUIRepaint, kGUIRepaint },
        };
        // Any two different nonzero ids would do, as 0 stands for none.
        const int control = 77, other = 78;
        GUIState& state = GetGUIState();
        for (const FilterCase& c : cases)
        {
            // Names the failing row, since the expectations below are the same two lines for each
            // of them.
            SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " inside " << c.inside << " type " << c.type
                                            << " hot " << c.hot << " keyboard " << c.keyboard);
            // The fields are set directly, without a pass, because BeginOnGUI would set enabled
            // back to 1.
            state.enabled = c.enabled;
            state.clip.mouseInsideClip = c.inside;
            state.event->type = c.type;
            state.SetHotControl(c.hot == 0 ? 0 : c.hot == 1 ? control : other);
            state.keyboardControl = c.keyboard ? control : 0;
            EXPECT_EQ(state.GetEventType(), c.eventType);
            EXPECT_EQ(state.GetEventTypeForControl(control), c.forControl);
        }
    }

    class NativeControls : public GUIStateTest
    {
    protected:
        // Kept between calls, so the button finds the same id on release that it took on press.
        ObjectGUIState object;
        GUIContent content;
        GUIStyle style;
        // Covers x 10 to 110 and y 10 to 30, with the far edges outside.
        const Rectf rect{ 10, 10, 100, 20 };

        // Runs one whole pass with a single button. The event keeps its type afterwards, so a test
        // can tell from kGUIUsed whether the button took it.
        bool Button(int type, float x, float y, int keyCode = 0)
        {
            GUIState& state = GetGUIState();
            state.event->type = type;
            state.event->mousePosition = Vector2f(x, y);
            state.event->keyCode = uint16_t(keyCode);
            state.BeginOnGUI(object);
            const bool clicked = DoButton(rect, content, &style);
            state.EndOnGUI();
            return clicked;
        }
    };

    TEST_F(NativeControls, PressInsideReleaseOutsideDoesNotClick)
    {
        GUIState& state = GetGUIState();
        // The press is no click yet. The button becomes the hot control and uses the event.
        EXPECT_FALSE(Button(kGUIMouseDown, 20, 15));
        EXPECT_EQ(state.event->type, kGUIUsed);
        const int id = object.idList[0].id;
        EXPECT_EQ(state.GetHotControl(), id);
        // At x 200 the mouse is far outside, but the hot button still takes the drag.
        EXPECT_FALSE(Button(kGUIMouseDrag, 200, 15));
        EXPECT_EQ(state.event->type, kGUIUsed);
        // The release gives up the hot control and uses the event wherever the mouse is. Outside
        // the rectangle it does not count as a click, so changed stays 0.
        EXPECT_FALSE(Button(kGUIMouseUp, 200, 15));
        EXPECT_EQ(state.GetHotControl(), 0);
        EXPECT_EQ(state.event->type, kGUIUsed);
        EXPECT_EQ(state.changed, 0);

        // Pressed and released inside: a click, which sets changed.
        EXPECT_FALSE(Button(kGUIMouseDown, 20, 15));
        // Written out instead of calling Button, so that changed is read within the pass. The
        // mouse position is still (20, 15) from the press, and BeginOnGUI has set changed to 0.
        state.BeginOnGUI(object);
        state.event->type = kGUIMouseUp;
        EXPECT_TRUE(DoButton(rect, content, &style));
        EXPECT_EQ(state.changed, 1);
        state.EndOnGUI();
        // The far edge is outside: a press there is not taken.
        EXPECT_FALSE(Button(kGUIMouseDown, 110, 15));
        EXPECT_EQ(state.event->type, kGUIMouseDown);
        EXPECT_EQ(state.GetHotControl(), 0);
    }

    TEST_F(NativeControls, SpaceClicksTheFocusedButtonOnly)
    {
        GUIState& state = GetGUIState();
        // This pass creates the list entry from which the button's id is read below.
        Button(kGUILayout, 0, 0);
        // Without the keyboard focus the space key is left alone, so the event keeps its type.
        EXPECT_FALSE(Button(kGUIKeyDown, 0, 0, 32));
        EXPECT_EQ(state.event->type, kGUIKeyDown);
        state.keyboardControl = object.idList[0].id;
        // With the focus, a key other than space still does not click.
        EXPECT_FALSE(Button(kGUIKeyDown, 0, 0, 13));
        EXPECT_TRUE(Button(kGUIKeyDown, 0, 0, 32));
        EXPECT_EQ(state.event->type, kGUIUsed);
    }

    TEST_F(NativeControls, ToggleFlipsOnClickAndSetsChanged)
    {
        GUIState& state = GetGUIState();
        // The toggle is given its id instead of asking for one by hint, so press and release are
        // matched by this number.
        const int id = state.GetPermanentControlID();
        state.event->mousePosition = Vector2f(20, 15);
        state.BeginOnGUI(object);
        state.event->type = kGUIMouseDown;
        // A press returns the value passed in, unchanged.
        EXPECT_TRUE(DoToggle(rect, id, true, content, &style));
        EXPECT_EQ(state.changed, 0);
        state.event->type = kGUIMouseUp;
        // The flipped value is just returned, while the toggle itself stores nothing. The caller
        // has to keep the result and pass it in next time.
        EXPECT_FALSE(DoToggle(rect, id, true, content, &style));
        EXPECT_EQ(state.changed, 1);
        state.event->type = kGUIRepaint;
        // The old value true is passed in again and comes back as it is, since a repaint flips
        // nothing.
        EXPECT_TRUE(DoToggle(rect, id, true, content, &style));
        state.EndOnGUI();
    }

    TEST_F(NativeControls, RepaintMarksTheMouseUsedAndTakesTooltips)
    {
        GUIState& state = GetGUIState();
        content.tooltip = UTF16String("tip");
        state.mouseUsed = 0;
        // The mouse at x 200 is outside, so a repaint does not mark it as used.
        Button(kGUIRepaint, 200, 15);
        EXPECT_EQ(state.mouseUsed, 0);
        // Written out, because the tooltip has to be read before EndOnGUI clears it.
        state.BeginOnGUI(object);
        state.event->type = kGUIRepaint;
        state.event->mousePosition = Vector2f(20, 15);
        DoButton(rect, content, &style);
        EXPECT_EQ(state.mouseUsed, 1);
        ASSERT_NE(state.mouseTooltip, nullptr);
        EXPECT_EQ(state.mouseTooltip->length, 3);
        // No control holds the keyboard focus, so no tooltip is set for it.
        EXPECT_EQ(state.keyboardTooltip, nullptr);
        // A label sets the mouse tooltip on repaint only.
        delete state.mouseTooltip;
        // The pointer has to be null after the delete, or the state would later work with freed
        // memory. Null also shows whether the label sets a tooltip of its own.
        state.mouseTooltip = nullptr;
        state.event->type = kGUIMouseDown;
        DoLabel(rect, content, &style);
        EXPECT_EQ(state.mouseTooltip, nullptr);
        state.event->type = kGUIRepaint;
        DoLabel(rect, content, &style);
        EXPECT_NE(state.mouseTooltip, nullptr);
        state.EndOnGUI();
        // The end of the pass drops the tooltip, so a pointer to it must not be kept beyond that.
        EXPECT_EQ(state.mouseTooltip, nullptr);
    }

    TEST_F(GUIStateTest, NamedControlsFocusByName)
    {
        GUIState& state = GetGUIState();
        ObjectGUIState object;
        state.event->type = kGUILayout;
        state.BeginOnGUI(object);
        // The name waits in the state for the next control that can take the keyboard focus.
        state.SetNextControlName("Name");
        const int named = state.GetControlID(kA, 1);
        state.SetNextControlName("passive");
        state.GetControlID(kB, kGUIFocusPassive);
        const int later = state.GetControlID(kC, 1);
        state.EndOnGUI();
        // Nothing is focused yet, which gives an empty name.
        EXPECT_EQ(state.GetNameOfFocusedControl(), "");
        state.FocusControl("Name");
        EXPECT_EQ(state.keyboardControl, named);
        EXPECT_EQ(state.GetNameOfFocusedControl(), "Name");
        // Focusing a control by name also takes the focus away from the windows.
        EXPECT_EQ(state.GetWindows().focusedWindowID, -1);
        // The passive control kept the name for the next one.
        state.FocusControl("passive");
        EXPECT_EQ(state.keyboardControl, later);
        // Names are case-sensitive. An unknown name clears the keyboard focus instead of leaving
        // the old one.
        state.FocusControl("name");
        EXPECT_EQ(state.keyboardControl, 0);
        // Set to a window first, to show that even a name that is not found takes the window's
        // focus away.
        state.GetWindows().focusedWindowID = 5;
        state.FocusControl("none");
        EXPECT_EQ(state.keyboardControl, 0);
        EXPECT_EQ(state.GetWindows().focusedWindowID, -1);
        // A modal window keeps the focus.
        GUIWindow modal;
        modal.id = 3;
        state.GetWindows().modalWindow = &modal;
        state.GetWindows().focusedWindowID = 3;
        state.FocusControl("Name");
        EXPECT_EQ(state.GetWindows().focusedWindowID, 3);
        EXPECT_TRUE(state.HasModalWindow());
        // The state holds a plain pointer to the local window, so it has to be cleared before the
        // window goes out of scope.
        state.GetWindows().modalWindow = nullptr;
    }

    TEST_F(GUIStateTest, BeginOnGUIResetsThePassAndEndOnGUIFreesIt)
    {
        GUIState& state = GetGUIState();
        ObjectGUIState object;
        // The fields are filled with values that differ from a pass's start values, so each check
        // below shows a real reset.
        object.tabState = 3;
        object.firstKeyboardControl = object.lastKeyboardControl = object.previousKeyboardControl = 4;
        object.nextKeyboardControl = 4;
        object.hasKeyboardControl = true;
        object.idListPosition = 2;
        state.color = ColorRGBAf(0.5f, 0.25f, 0.125f, 0.0f);
        state.enabled = 0;
        state.changed = 1;
        state.depth = 7;
        state.BeginOnGUI(object);
        EXPECT_EQ(state.color.r, 1.0f);
        EXPECT_EQ(state.color.a, 1.0f);
        EXPECT_EQ(state.enabled, 1);
        EXPECT_EQ(state.changed, 0);
        EXPECT_EQ(state.depth, 1);
        // Counts the pass now open; EndOnGUI brings it back to 0.
        EXPECT_EQ(state.guiDepth, 1);
        EXPECT_EQ(object.tabState, 1);
        // Four fields of -1 each, meaning no control, add up to -4. Before the pass they held 4
        // each.
        EXPECT_EQ(object.firstKeyboardControl + object.lastKeyboardControl + object.previousKeyboardControl
                + object.nextKeyboardControl,
            -4);
        EXPECT_FALSE(object.hasKeyboardControl);
        EXPECT_EQ(object.idListPosition, 0);
        // A name that no control takes and a tooltip must not leak into the next object's pass.
        state.SetNextControlName("x");
        state.SetTooltip(UTF16String("t"));
        state.EndOnGUI();
        EXPECT_EQ(state.guiDepth, 0);
        EXPECT_EQ(state.objectGUIState, nullptr);
        EXPECT_EQ(state.nextControlName, nullptr);
        EXPECT_EQ(state.keyboardTooltip, nullptr);
    }

    TEST_F(GUIStateTest, ForgettingTheCurrentEventGoesBackToTheStatesOwn)
    {
        GUIState& state = GetGUIState();
        InputEvent other;
        // The state can point at an event owned by someone else, so the owner has to have it
        // forgotten before the event goes away.
        state.event = &other;
        InputEvent unrelated;
        // An event that is not the current one changes nothing.
        state.ForgetEvent(&unrelated);
        EXPECT_EQ(state.event, &other);
        state.ForgetEvent(&other);
        EXPECT_EQ(state.event, state.GetOwnEvent());
        EXPECT_EQ(state.event->type, InputEvent::kNewEventType);
    }

    TEST(UTF16StringTest, ConvertsCopiesAndOwns)
    {
        // Six bytes of UTF-8 in sequences of one, two and three bytes. They become three UTF-16
        // units, so length counts units and not bytes.
        UTF16String text("a\xC3\xA9\xE2\x82\xAC");
        ASSERT_EQ(text.length, 3);
        EXPECT_EQ(text.text[0], 'a');
        EXPECT_EQ(text.text[1], 0xE9);
        EXPECT_EQ(text.text[2], 0x20AC);
        UTF16String copy(text);
        // The copy has a buffer of its own and owns it, so either text can be freed without
        // harming the other.
        EXPECT_NE(copy.text, text.text);
        EXPECT_TRUE(copy.owns);
        EXPECT_EQ(copy.text[2], 0x20AC);
        EXPECT_TRUE(UTF16String("").IsEmpty());
        // These bytes are not valid UTF-8, and the result is an empty text.
        EXPECT_TRUE(UTF16String("\xFF\xFE").IsEmpty());
        // Assigning an empty text over an owned one has to leave nothing of the old content.
        copy = UTF16String();
        EXPECT_TRUE(copy.IsEmpty());
    }
}

namespace
{
    TEST(GUIStateEvent, SetEventCopiesIntoTheCurrentRecordWithItsOwnCommandName)
    {
        CleanupGUIState();
        // The pointer getter does not create the state, unlike GetGUIState on the next line.
        EXPECT_EQ(GetGUIStatePtr(), nullptr);
        GUIState& state = GetGUIState();
        InputEvent source;
        source.type = kGUIKeyDown;
        source.keyCode = 9;
        source.SetCommandName("Copy");
        state.SetEvent(source);
        // Changing the source after the copy shows that the state has its own command name. With a
        // shared pointer, the check below would not find the old name.
        source.SetCommandName("Paste");
        // SetEvent fills the record that the state already points to and does not redirect the
        // pointer to the source.
        EXPECT_EQ(state.event, state.GetOwnEvent());
        EXPECT_EQ(state.event->keyCode, 9);
        EXPECT_STREQ(state.event->commandName, "Copy");
        CleanupGUIState();
    }
}

#include "Runtime/IMGUI/GUIManager.h"

namespace
{
    TEST(GUIManagerLifetime, StartUpMakesTheManagerThenTheStateAndCleanUpFreesBoth)
    {
        // Drops what earlier tests may have left, so that the null check below holds in any test
        // order.
        CleanupGUIManager();
        EXPECT_EQ(GetGUIStatePtr(), nullptr);
        InitGUIManager();
        ASSERT_NE(GetGUIStatePtr(), nullptr);
        // Both objects get a value that differs from the default, which the second start-up must
        // not show.
        GetGUIState().keyboardControl = 5;
        GetGUIManager().SetDidGUIWindowsEatLastEvent(true);
        EXPECT_TRUE(GetGUIManager().GetDidGUIWindowsEatLastEvent());
        CleanupGUIManager();
        EXPECT_EQ(GetGUIStatePtr(), nullptr);
        // A second start-up begins afresh.
        InitGUIManager();
        // Zero and false here mean that the state and the manager were both made anew, not reused.
        EXPECT_EQ(GetGUIState().keyboardControl, 0);
        EXPECT_FALSE(GetGUIManager().GetDidGUIWindowsEatLastEvent());
        CleanupGUIManager();
        // After its clean-up nothing makes it again: the pointer answers null and the reference is a fault.
        EXPECT_EQ(GetGUIManagerPtr(), nullptr);
        // The fatal error goes to the console, not to standard error.
        EXPECT_DEATH(GetGUIManager(), "");
        // The death test runs its statement in a child process, so this process goes on and its
        // manager pointer is still null.
        EXPECT_EQ(GetGUIManagerPtr(), nullptr);
    }
}
