#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "Runtime/Input/InputEventQueue.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
    class MouseEmulationTest : public InputManagerFixture
    {
    protected:
        void SetUp() override
        {
            InputManagerFixture::SetUp();
            ResetMouseEmulation();
            SetInputScreenHeight(480);
            GetInputEventQueue().Clear();
        }
        void TearDown() override
        {
            SetTouches(nullptr, 0, 0);
            GetInputEventQueue().Clear();
            InputManagerFixture::TearDown();
        }

        // One frame of the shell's touch routine; the events it queued.
        std::vector<InputEvent> TouchFrame(std::vector<Touch> touches, int fingersDown)
        {
            input->InputEndFrame();
            GetInputEventQueue().Clear();
            SetTouches(touches.data(), int(touches.size()), fingersDown);
            UpdateMouseFromTouches();
            std::vector<InputEvent> events;
            InputEvent event;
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
    queue.Push(fresh);
    EXPECT_EQ(queue.Size(), 0u);
    for (int i = 0; i < 30; ++i)
    {
        InputEvent event;
        event.type = i % 4;
        event.button = i;
        event.SetCommandName(i == 3 ? "Copy" : nullptr);
        queue.Push(event);
    }
    EXPECT_EQ(queue.Size(), 30u);
    EXPECT_EQ(queue.At(29).button, 29);
    InputEvent out;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(queue.Pop(out));
    EXPECT_EQ(out.button, 3);
    EXPECT_STREQ(out.commandName, "Copy");
    queue.Clear();
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(out.button, 3);
}

TEST_F(MouseEmulationTest, OneFingerTouchingMovingAndLifting)
{
    std::vector<InputEvent> events = TouchFrame({ { { 100, 80 }, 1 } }, 1);
    EXPECT_TRUE(input->GetMouseButtonDown(0));
    // The first touch moves the mouse from (0, 0).
    ASSERT_EQ(Types(events), (std::vector<int>{ 2, 0 }));
    EXPECT_EQ(events[0].mousePosition.x, 100.0f);
    EXPECT_EQ(events[0].mousePosition.y, 400.0f); // flipped to a top-left origin
    EXPECT_EQ(events[0].delta.x, 100.0f);
    EXPECT_EQ(events[0].delta.y, 80.0f);
    EXPECT_EQ(events[0].pressure, 1.0f);
    EXPECT_EQ(events[0].clickCount, 1);
    EXPECT_EQ(events[1].button, 0);

    events = TouchFrame({ { { 110, 80 }, 2 } }, 1);
    ASSERT_EQ(Types(events), std::vector<int>{ 3 }); // drag
    EXPECT_EQ(events[0].delta.x, 10.0f);
    EXPECT_EQ(events[0].clickCount, 2);
    EXPECT_TRUE(input->GetMouseButton(0));

    // Still visible in the frame it ends, without moving.
    events = TouchFrame({ { { 110, 80 }, 1 } }, 0);
    EXPECT_TRUE(input->GetMouseButtonUp(0));
    EXPECT_FALSE(input->GetMouseButton(0));
    ASSERT_EQ(Types(events), (std::vector<int>{ 1, 1 }));
    EXPECT_EQ(events[0].mousePosition.x, 110.0f);
    EXPECT_EQ(events[1].mousePosition.x, FLT_MAX);
    EXPECT_EQ(events[1].mousePosition.y, 3.4028235e38f);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].pressure, 0.0f);
    EXPECT_EQ(events[1].clickCount, 0);
    EXPECT_EQ(input->GetMousePosition().x, 110.0f);

    // No touch: the mouse stays where it was and nothing is queued.
    events = TouchFrame({}, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(input->GetMousePosition().x, 110.0f);
}

TEST_F(MouseEmulationTest, TwoFingersDragWithButtonOneAndThreeHoldTheThirdKeyOnly)
{
    TouchFrame({ { { 10, 10 }, 1 }, { { 30, 10 }, 1 } }, 2);
    EXPECT_TRUE(input->GetMouseButton(0));
    EXPECT_TRUE(input->GetMouseButton(1));
    std::vector<InputEvent> events = TouchFrame({ { { 20, 20 }, 1 }, { { 40, 20 }, 1 } }, 2);
    ASSERT_EQ(Types(events), std::vector<int>{ 3 });
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(input->GetMousePosition().x, 30.0f);

    events = TouchFrame({ { { 20, 20 }, 1 }, { { 40, 20 }, 1 }, { { 60, 20 }, 1 } }, 3);
    EXPECT_TRUE(input->GetMouseButton(2));
    for (const InputEvent& event : events)
        EXPECT_NE(event.button, 2);

    events = TouchFrame({ { { 20, 20 }, 1 } }, 1);
    EXPECT_TRUE(input->GetMouseButtonUp(1));
    EXPECT_TRUE(input->GetMouseButtonUp(2));
    EXPECT_TRUE(input->GetMouseButton(0));
    int buttonOneUps = 0;
    for (const InputEvent& event : events)
        buttonOneUps += event.type == 1 && event.button == 1 ? 1 : 0;
    EXPECT_EQ(buttonOneUps, 1);
}

TEST_F(MouseEmulationTest, WithoutMouseSimulationEventsStillFlowButNoKeysChange)
{
    input->SetSimulateMouseWithTouches(false);
    std::vector<InputEvent> events = TouchFrame({ { { 50, 60 }, 1 } }, 1);
    EXPECT_FALSE(input->GetMouseButton(0));
    EXPECT_EQ(Types(events), (std::vector<int>{ 2, 0 }));
    EXPECT_EQ(input->GetMousePosition().y, 60.0f);
    events = TouchFrame({}, 0);
    EXPECT_EQ(Types(events), (std::vector<int>{ 1, 1 }));
    EXPECT_FALSE(input->GetMouseButtonUp(0));
}
