/*
 * Covers the GUI event queue on its own, then the mouse that is driven by touches. In the fixture
 * tests, scripted touches go into the slots through Event, and TouchFrame then runs one input
 * update and drains the events it queued. Button state is read from the input manager, GUI events
 * from the queue, and the two are checked separately because they can differ. Queue, emulation
 * state and screen size are global, so the fixture resets them in SetUp and a test starts from a
 * mouse at (0, 0).
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "Runtime/Input/InputEventQueue.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
    using NerraTest::ScriptedTouch;

    // The mouse emulated from the touch slots, on a screen as large in pixels as the main view in points.
    class MouseEmulationTest : public NerraTest::TouchSlotsFixture
    {
    protected:
        void SetUp() override
        {
            // The base has to run first: it creates the screen manager and sets 640 x 960, which
            // the next call replaces so that one point equals one pixel.
            TouchSlotsFixture::SetUp();
            Nerra::ScreenManagerIPhone::SetScreenSizeFromSurface(320, 480);
            ResetMouseEmulation();
            GetInputEventQueue().Clear();
        }
        void TearDown() override
        {
            // The queue is not owned by the fixture, so events left here would still be waiting
            // when the next test starts.
            GetInputEventQueue().Clear();
            TouchSlotsFixture::TearDown();
        }

        // A touch event at engine position (x, y) (origin bottom left).
        static Vector2f At(float x, float y) { return Vector2f(x, 480.0f - y); }
        // The shell's input update after the events; the GUI events it queued.
        std::vector<InputEvent> TouchFrame()
        {
            // Events from earlier frames go first, since the tests compare the complete list of
            // one frame.
            GetInputEventQueue().Clear();
            // Frame ends the previous input frame before it updates the slots, so the down and up
            // bits set by this update can still be read after TouchFrame returns.
            Frame();
            std::vector<InputEvent> events;
            InputEvent event;
            // Pop returns false once the queue is empty, which ends the loop.
            while (GetInputEventQueue().Pop(event))
                events.push_back(event);
            return events;
        }
        static std::vector<int> Types(const std::vector<InputEvent>& events)
        {
            std::vector<int> types;
            for (const InputEvent& event : events)
                types.push_back(event.type);
            return types;
        }
    };
}

TEST(InputEventQueue, KeepsEventsInOrderAndDropsNewEvents)
{
    InputEventQueue queue;
    InputEvent fresh;
    // An event as constructed, with no type set, is dropped by Push.
    queue.Push(fresh);
    EXPECT_EQ(queue.Size(), 0u);
    for (int i = 0; i < 30; ++i)
    {
        InputEvent event;
        event.type = i % 4;
        // The button carries the index, so it tells later which event came out.
        event.button = i;
        event.SetCommandName(i == 3 ? "Copy" : nullptr);
        queue.Push(event);
    }
    EXPECT_EQ(queue.Size(), 30u);
    EXPECT_EQ(queue.At(29).button, 29);
    InputEvent out;
    // Four pops take events 0 to 3, leaving the fourth in out: button 3, the one with a command
    // name.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(queue.Pop(out));
    EXPECT_EQ(out.button, 3);
    EXPECT_STREQ(out.commandName, "Copy");
    queue.Clear();
    // A Pop that fails leaves its argument as it was, so the button of the last popped event is
    // still there.
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(out.button, 3);
}

TEST_F(MouseEmulationTest, OneFingerTouchingMovingAndLifting)
{
    ScriptedTouch& finger = NewTouch();
    // Engine y 80 becomes view y 400, which is also the y a GUI event reports.
    Event({ &finger.Set(kTouchBegan, At(100, 80), 1.0) });
    std::vector<InputEvent> events = TouchFrame();
    EXPECT_TRUE(input->GetMouseButtonDown(0));
    // The first touch moves the mouse from (0, 0).
    ASSERT_EQ(Types(events), (std::vector<int>{ 2, 0 }));
    EXPECT_EQ(events[0].mousePosition.x, 100.0f);
    EXPECT_EQ(events[0].mousePosition.y, 400.0f); // flipped to a top-left origin
    // The delta keeps the engine's upward y although the position is flipped: (0, 0) to (100, 80)
    // gives (100, 80), not (100, -80).
    EXPECT_EQ(events[0].delta.x, 100.0f);
    EXPECT_FLOAT_EQ(events[0].delta.y, 80.0f);
    EXPECT_EQ(events[0].pressure, 1.0f);
    EXPECT_EQ(events[0].clickCount, 1);
    EXPECT_EQ(events[1].button, 0);

    // The tap count of 2 must arrive as the event's click count.
    Event({ &finger.Set(kTouchMoved, At(110, 80), 1.1, 2) });
    events = TouchFrame();
    ASSERT_EQ(Types(events), std::vector<int>{ 3 }); // drag
    EXPECT_EQ(events[0].delta.x, 10.0f);
    EXPECT_EQ(events[0].clickCount, 2);
    EXPECT_TRUE(input->GetMouseButton(0));

    // Still visible in the frame it ends, without moving.
    Event({ &finger.Set(kTouchEnded, At(110, 80), 1.2) }, {});
    events = TouchFrame();
    EXPECT_TRUE(input->GetMouseButtonUp(0));
    EXPECT_FALSE(input->GetMouseButton(0));
    // The first up is where the finger lifted; the second moves the GUI pointer to FLT_MAX on both
    // axes, while the input manager's mouse stays at 110.
    ASSERT_EQ(Types(events), (std::vector<int>{ 1, 1 }));
    EXPECT_EQ(events[0].mousePosition.x, 110.0f);
    EXPECT_EQ(events[1].mousePosition.x, FLT_MAX);
    // The literal is FLT_MAX as a float. The y is not flipped here, as 480 - FLT_MAX would be
    // negative.
    EXPECT_EQ(events[1].mousePosition.y, 3.4028235e38f);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].pressure, 0.0f);
    EXPECT_EQ(events[1].clickCount, 0);
    EXPECT_EQ(input->GetMousePosition().x, 110.0f);

    // No touch: the mouse stays where it was and nothing is queued.
    events = TouchFrame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(input->GetMousePosition().x, 110.0f);
}

TEST_F(MouseEmulationTest, TwoFingersDragWithButtonOneAndThreeHoldTheThirdKeyOnly)
{
    ScriptedTouch& first = NewTouch();
    ScriptedTouch& second = NewTouch();
    Event({ &first.Set(kTouchBegan, At(10, 10), 1.0), &second.Set(kTouchBegan, At(30, 10), 1.0) });
    TouchFrame();
    EXPECT_TRUE(input->GetMouseButton(0));
    EXPECT_TRUE(input->GetMouseButton(1));
    Event({ &first.Set(kTouchMoved, At(20, 20), 1.1), &second.Set(kTouchMoved, At(40, 20), 1.1) });
    std::vector<InputEvent> events = TouchFrame();
    // Two moving fingers give one drag, not two, and it carries the higher button.
    ASSERT_EQ(Types(events), std::vector<int>{ 3 });
    EXPECT_EQ(events[0].button, 1);
    // The mouse is midway between the fingers: (20 + 40) / 2 = 30.
    EXPECT_EQ(input->GetMousePosition().x, 30.0f);

    ScriptedTouch& third = NewTouch();
    // The second list has to name the fingers still down, because a held touch missing from it is
    // canceled as stale.
    Event({ &third.Set(kTouchBegan, At(60, 20), 1.2) }, { &first, &second, &third });
    events = TouchFrame();
    EXPECT_TRUE(input->GetMouseButton(2));
    for (const InputEvent& event : events)
        EXPECT_NE(event.button, 2);

    Event({ &second.Set(kTouchEnded, At(40, 20), 1.3), &third.Set(kTouchEnded, At(60, 20), 1.3) }, { &first });
    events = TouchFrame();
    EXPECT_TRUE(input->GetMouseButtonUp(1));
    EXPECT_TRUE(input->GetMouseButtonUp(2));
    EXPECT_TRUE(input->GetMouseButton(0));
    // Counted rather than compared as a list, so other events of this frame may come and go, but
    // button 1 must go up exactly once.
    int buttonOneUps = 0;
    for (const InputEvent& event : events)
        buttonOneUps += event.type == 1 && event.button == 1 ? 1 : 0;
    EXPECT_EQ(buttonOneUps, 1);
}

TEST_F(MouseEmulationTest, WithoutMouseSimulationEventsStillFlowButNoKeysChange)
{
    input->SetSimulateMouseWithTouches(false);
    ScriptedTouch& finger = NewTouch();
    Event({ &finger.Set(kTouchBegan, At(50, 60), 1.0) });
    std::vector<InputEvent> events = TouchFrame();
    EXPECT_FALSE(input->GetMouseButton(0));
    // The same events as with simulation on; the setting affects the mouse keys, not the queue or
    // the mouse position.
    EXPECT_EQ(Types(events), (std::vector<int>{ 2, 0 }));
    EXPECT_EQ(input->GetMousePosition().y, 60.0f);
    Event({ &finger.Set(kTouchEnded, At(50, 60), 1.1) }, {});
    events = TouchFrame();
    EXPECT_EQ(Types(events), (std::vector<int>{ 1, 1 }));
    EXPECT_FALSE(input->GetMouseButtonUp(0));
}
