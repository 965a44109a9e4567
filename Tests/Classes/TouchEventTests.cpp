/*
 * Feeds hand-made SDL mouse and finger events through the shell's touch dispatch and checks the
 * touch records each frame yields. A test sends events, then calls Frame, which advances the input
 * by one update and collects what can be read. The main view is 320 x 480 points on a surface of
 * 640 x 960 pixels, so positions double, and y is flipped to count from the bottom.
 */
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/Input/TouchInput.h"
#include "Tests/Classes/ShellTestController.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

using namespace Nerra;

namespace
{
    class TouchEventTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            controller = std::make_unique<NerraTest::ViewOnlyAppController>();
            // Comes after the controller, whose constructor creates the screen manager.
            ScreenManagerIPhone::SetScreenSizeFromSurface(640, 960);
            ResetTouchSlots();
        }
        void TearDown() override
        {
            ShutdownTouchInput();
            controller.reset();
        }
        // SDL_Event is a union, so only the member that belongs to the type is filled. The held
        // flag matters for motion alone.
        static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 milliseconds, bool held = true)
        {
            SDL_Event event = {};
            event.type = type;
            if (type == SDL_MOUSEMOTION)
            {
                event.motion.x = x;
                event.motion.y = y;
                event.motion.state = held ? SDL_BUTTON_LMASK : 0;
                event.motion.timestamp = milliseconds;
            }
            else
            {
                event.button.button = SDL_BUTTON_LEFT;
                event.button.x = x;
                event.button.y = y;
                event.button.clicks = 1;
                event.button.timestamp = milliseconds;
            }
            return event;
        }
        // Finger coordinates are fractions of the surface from 0 to 1, unlike the mouse's points.
        static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, Uint32 milliseconds)
        {
            SDL_Event event = {};
            event.type = type;
            event.tfinger.fingerId = id;
            event.tfinger.x = x;
            event.tfinger.y = y;
            event.tfinger.timestamp = milliseconds;
            return event;
        }
        bool Send(const SDL_Event& event) { return DispatchSDLTouchEvent(&event, controller->nerraView()); }
        // Each call moves the input on by one frame, so events sent between two calls fall into
        // the same frame. Records are read by index until GetTouch returns false.
        std::vector<TouchRecord> Frame()
        {
            ShellUpdateInput();
            std::vector<TouchRecord> records;
            TouchRecord record;
            for (int i = 0; GetTouch(i, record); ++i)
                records.push_back(record);
            return records;
        }

        std::unique_ptr<NerraTest::ViewOnlyAppController> controller;
    };
}

TEST_F(TouchEventTest, TheMouseIsOneTouchOfTheMainView)
{
    EXPECT_TRUE(Send(Mouse(SDL_MOUSEMOTION, 5, 5, 900, false)));   // no button: no touch
    EXPECT_TRUE(Send(Mouse(SDL_MOUSEBUTTONDOWN, 100, 40, 1000)));
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchBegan);
    // x is 100 * 2 = 200 and y is 960 - 40 * 2 = 880.
    EXPECT_EQ(frame[0].position, Vector2f(200, 880));

    EXPECT_TRUE(Send(Mouse(SDL_MOUSEMOTION, 110, 40, 1100)));
    EXPECT_TRUE(Send(Mouse(SDL_MOUSEBUTTONUP, 120, 40, 1200)));
    // The move and the release fall into one frame and come out as one ended record. Its delta
    // covers both: (120 - 100) * 2 = 40 pixels, over 1200 - 1000 = 200 ms.
    frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].phase, kTouchEnded);
    EXPECT_EQ(frame[0].positionDelta, Vector2f(40, 0));
    EXPECT_NEAR(frame[0].timeDelta, 0.2f, 1e-5f);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(TouchEventTest, FingersAreTouchesOfTheirOwn)
{
    EXPECT_TRUE(Send(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f, 10)));
    EXPECT_TRUE(Send(Finger(SDL_FINGERDOWN, 9, 0.25f, 0.0f, 10)));
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    // Half of 640 x 960 is 320, 480. The second finger, at the top edge, gets 0.25 * 640 = 160 and
    // the full height of 960.
    EXPECT_EQ(frame[0].position, Vector2f(320, 480));
    EXPECT_EQ(frame[1].position, Vector2f(160, 960));

    // The first finger lifts while the second stays: no stale touch, the second is stationary.
    EXPECT_TRUE(Send(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f, 30)));
    frame = Frame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].phase, kTouchEnded);
    EXPECT_EQ(frame[1].phase, kTouchStationary);
    // The ended touch is still reported in this frame but no longer counts as held.
    EXPECT_EQ(CountHeldTouches(), 1);

    // The dispatcher returns false for an event that is not a touch.
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(Send(key));
}
