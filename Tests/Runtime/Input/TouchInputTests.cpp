/*
 * Plays scripted OS touches into the touch slots and checks the records that each frame shows.
 * Event changes the slots at once, while Frame ends the input frame, advances the slots and
 * collects the touches to show, so all events between two Frame calls merge into one record per
 * finger. Positions go in as points from the top left and come out as pixels from the bottom left.
 * Slots, frame counter and acceleration samples are global and restarted by ResetTouchSlots. The
 * last tests add samples from a second thread and read the touches from a script.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Tests/Common/ScriptingTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

using NerraTest::ScriptedTouch;
using NerraTest::ScriptedTouchView;

namespace
{
    class TouchSlotsTest : public NerraTest::TouchSlotsFixture
    {
    };

    // The record as a test states it: finger, phase, engine position and delta, tap count.
    struct Expected
    {
        int fingerId;
        int phase;
        Vector2f position;
        Vector2f delta;
        int tapCount;
    };

    // Takes the caller's line so that a failure names the frame checked and not this helper.
    void ExpectFrame(const std::vector<TouchRecord>& frame, const std::vector<Expected>& expected, int line)
    {
        // Protects the indexing below. A failure here leaves only this function, and the test
        // itself goes on.
        ASSERT_EQ(frame.size(), expected.size()) << "frame checked at line " << line;
        for (size_t i = 0; i < frame.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "line " << line << ", touch " << i);
            EXPECT_EQ(frame[i].fingerId, expected[i].fingerId);
            EXPECT_EQ(frame[i].phase, expected[i].phase);
            EXPECT_EQ(frame[i].position, expected[i].position);
            EXPECT_EQ(frame[i].positionDelta, expected[i].delta);
            EXPECT_EQ(frame[i].tapCount, expected[i].tapCount);
        }
    }
// Variadic because the preprocessor splits a braced list at its commas; __VA_ARGS__ joins it
// again.
#define EXPECT_FRAME(frame, ...) ExpectFrame(frame, __VA_ARGS__, __LINE__)
}

TEST_F(TouchSlotsTest, ATapWithinOneFrameIsShownAsBeganThenEndedThenGone)
{
    ScriptedTouch& tap = NewTouch();
    Event({ &tap.Set(kTouchBegan, Vector2f(100, 40), 2.0) });
    // The finger lifts 10 points further right, and that movement goes into the began record: x =
    // 110 * 2 = 220, delta 20, y = 960 - 80 = 880.
    Event({ &tap.Set(kTouchEnded, Vector2f(110, 40), 2.05) }, {});
    // Point (100, 40) of a 320 x 480 view on a 640 x 960 screen: x doubled, y flipped.
    EXPECT_FRAME(Frame(), { { 0, kTouchBegan, Vector2f(220, 880), Vector2f(20, 0), 1 } });
    // The end is known but held back for a frame, so the touch still counts as held while its
    // began phase is shown.
    EXPECT_EQ(CountHeldTouches(), 1);
    EXPECT_FRAME(Frame(), { { 0, kTouchEnded, Vector2f(220, 880), Vector2f(0, 0), 1 } });
    EXPECT_EQ(CountHeldTouches(), 0);
    EXPECT_FRAME(Frame(), {});

    // The next event frees the slot: a new touch takes finger 0 again.
    ScriptedTouch& next = NewTouch();
    // Point (0, 480) is the bottom left corner of the view, the engine's origin.
    Event({ &next.Set(kTouchBegan, Vector2f(0, 480), 3.0) });
    EXPECT_FRAME(Frame(), { { 0, kTouchBegan, Vector2f(0, 0), Vector2f(0, 0), 1 } });
}

TEST_F(TouchSlotsTest, GoldenFramesOfTwoFingers)
{
    ScriptedTouch& a = NewTouch();
    ScriptedTouch& b = NewTouch();
    Event({ &a.Set(kTouchBegan, Vector2f(10, 10), 1.0), &b.Set(kTouchBegan, Vector2f(20, 20), 1.0) });
    EXPECT_FRAME(Frame(), { { 0, kTouchBegan, Vector2f(20, 940), Vector2f(), 1 },
                              { 1, kTouchBegan, Vector2f(40, 920), Vector2f(), 1 } });

    // Two moves in one frame add up; a stationary event after a move keeps it moved.
    Event({ &a.Set(kTouchMoved, Vector2f(15, 10), 1.01, 2) }, { &a, &b });
    // The moves sum to 10 points right and 5 up, so the delta is (20, 10) pixels.
    Event({ &a.Set(kTouchMoved, Vector2f(20, 5), 1.03, 2) }, { &a, &b });
    Event({ &a.Set(kTouchStationary, Vector2f(20, 5), 1.04, 2) }, { &a, &b });
    std::vector<TouchRecord> frame = Frame();
    EXPECT_FRAME(frame, { { 0, kTouchMoved, Vector2f(40, 950), Vector2f(20, 10), 2 },
                          { 1, kTouchStationary, Vector2f(40, 920), Vector2f(), 1 } });
    // Time adds up over the three events, the stationary one included: 1.04 - 1.0.
    EXPECT_NEAR(frame[0].timeDelta, 0.04f, 1e-5f);
    // The raw position stays in points from the top left.
    EXPECT_EQ(frame[0].rawPosition, Vector2f(20, 5));

    // A stationary touch that then moves in the same frame becomes moved.
    Event({ &b.Set(kTouchStationary, Vector2f(20, 20), 1.05) }, { &a, &b });
    // The frame reports moved with (25 - 20) * 2 = 10 pixels, although the stationary event came
    // first.
    Event({ &b.Set(kTouchMoved, Vector2f(25, 20), 1.06) }, { &a, &b });
    // The first finger lifts; a new finger then takes its slot in a later frame.
    Event({ &a.Set(kTouchEnded, Vector2f(20, 5), 1.06) }, { &b });
    EXPECT_FRAME(Frame(), { { 0, kTouchEnded, Vector2f(40, 950), Vector2f(), 1 },
                              { 1, kTouchMoved, Vector2f(50, 920), Vector2f(10, 0), 1 } });
    EXPECT_EQ(CountHeldTouches(), 1);
    // The ended phase of the first finger has been shown, so slot 0 is free and the new touch
    // becomes finger 0.
    ScriptedTouch& c = NewTouch();
    Event({ &c.Set(kTouchBegan, Vector2f(160, 240), 1.1) }, { &b, &c });
    EXPECT_FRAME(Frame(), { { 0, kTouchBegan, Vector2f(320, 480), Vector2f(), 1 },
                              { 1, kTouchStationary, Vector2f(50, 920), Vector2f(), 1 } });
}

TEST_F(TouchSlotsTest, AStaleTouchIsCanceledAndLoggedOncePerSlot)
{
    ScriptedTouch& a = NewTouch();
    ScriptedTouch& b = NewTouch();
    ScriptedTouch& c = NewTouch();
    Event({ &a.Set(kTouchBegan, Vector2f(10, 10), 1.0), &b.Set(kTouchBegan, Vector2f(20, 20), 1.0) });
    // Shows both began phases first, so the cancellation below has no unseen began to wait for.
    Frame();

    NerraTest::LogCapture capture;
    // b's event moves it in this frame; the OS no longer lists a or b.
    Event({ &b.Set(kTouchMoved, Vector2f(30, 20), 1.1) }, { &c });
    ASSERT_EQ(capture.Messages().size(), 2u);
    for (const NerraTest::LogCapture::Message& message : capture.Messages())
    {
        EXPECT_EQ(message.text, "Stale touch detected!");
        EXPECT_EQ(message.type, LogType_Error);
    }
    // Canceled touches stop counting as held at once, before a frame has shown them.
    EXPECT_EQ(CountHeldTouches(), 0);
    // The slot not updated this frame is not counted; the updated one shows canceled, then both are gone.
    EXPECT_FRAME(Frame(), { { 1, kTouchCanceled, Vector2f(60, 920), Vector2f(20, 0), 1 } });
    // An event with empty lists would find stale touches again if the two were still held; no
    // further message may appear.
    Event({}, {});
    EXPECT_EQ(capture.Messages().size(), 2u);
    EXPECT_FRAME(Frame(), {});
}

TEST_F(TouchSlotsTest, ASeventeenthTouchIsDroppedUntilASlotIsFree)
{
    std::vector<const OSTouch*> all;
    // One touch more than there are slots. The x position is the index, so finger 15 is expected
    // at 15 * 2 = 30.
    for (int i = 0; i < 17; ++i)
    {
        ScriptedTouch& touch = NewTouch();
        touch.Set(kTouchBegan, Vector2f(float(i), 0), 1.0);
        all.push_back(&touch);
    }
    Event(all);
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 16u);
    EXPECT_EQ(frame[15].fingerId, 15);
    EXPECT_EQ(frame[15].position.x, 30.0f);

    // The dropped touch moves on; once finger 3 has ended and been shown, it gets slot 3.
    ScriptedTouch& extra = *touches[16];
    std::vector<const OSTouch*> others(all.begin(), all.end());
    // The list without finger 3, which is about to lift. The dropped touch stays in it as the OS
    // still knows it.
    others.erase(others.begin() + 3);
    // The extra touch is refused again here: finger 3 ends in this same event, but its slot is
    // taken until the end has been shown.
    Event({ &touches[3]->Set(kTouchEnded, Vector2f(3, 0), 1.1), &extra.Set(kTouchMoved, Vector2f(50, 0), 1.1) },
        others);
    frame = Frame();
    ASSERT_EQ(frame.size(), 16u);
    EXPECT_EQ(frame[3].phase, kTouchEnded);
    // Now slot 3 is free. The touch enters with its current phase, so it is first seen as moved,
    // without a began phase, at 60 * 2 = 120.
    Event({ &extra.Set(kTouchMoved, Vector2f(60, 0), 1.2) }, others);
    frame = Frame();
    ASSERT_EQ(frame.size(), 16u);
    EXPECT_EQ(frame[3].fingerId, 3);
    EXPECT_EQ(frame[3].phase, kTouchMoved);
    EXPECT_EQ(frame[3].position.x, 120.0f);
}

TEST_F(TouchSlotsTest, ViewTouchModes)
{
    ScriptedTouchView banner(100, 50, Vector2f(110, 400));
    ScriptedTouchView ignored(50, 50);
    ScriptedTouchView own(160, 120, Vector2f(0, 0));

    // Mode 0 drops touches that begin on the view.
    SetViewTouchMode(&ignored, 0);
    ScriptedTouch& dropped = NewTouch(&ignored);
    Event({ &dropped.Set(kTouchBegan, Vector2f(10, 10), 1.0) });
    EXPECT_FRAME(Frame(), {});

    // Main-view mode: measured in the main view; otherwise in the touch's own view.
    SetViewTouchMode(&banner, 1);
    ScriptedTouch& onBanner = NewTouch(&banner);
    ScriptedTouch& onOwn = NewTouch(&own);
    // The banner touch is measured in the main view: (10 + 110, 20 + 400) = (120, 420), giving
    // (240, 960 - 840). The other uses its own 160 x 120 view, so 40 * 4 = 160 and 960 - 30 * 8 =
    // 720.
    Event({ &onBanner.Set(kTouchBegan, Vector2f(10, 20), 2.0), &onOwn.Set(kTouchBegan, Vector2f(40, 30), 2.0) });
    std::vector<TouchRecord> frame = Frame();
    EXPECT_FRAME(frame, { { 0, kTouchBegan, Vector2f(240, 120), Vector2f(), 1 },
                          { 1, kTouchBegan, Vector2f(160, 720), Vector2f(), 1 } });
    EXPECT_EQ(frame[0].rawPosition, Vector2f(120, 420));

    // Registering again moves a view between the sets; another mode or forgetting takes it out.
    SetViewTouchMode(&banner, 0);
    ScriptedTouch& ignoredNow = NewTouch(&banner);
    Event({ &ignoredNow.Set(kTouchBegan, Vector2f(1, 1), 3.0) }, { &onBanner, &onOwn, &ignoredNow });
    EXPECT_EQ(Frame().size(), 2u);
    // Mode 7 belongs to neither set, which makes the view an ordinary one whose touches are
    // counted.
    SetViewTouchMode(&ignored, 7);
    ScriptedTouch& counted = NewTouch(&ignored);
    Event({ &counted.Set(kTouchBegan, Vector2f(25, 25), 4.0) }, { &onBanner, &onOwn, &counted });
    EXPECT_EQ(Frame().size(), 3u);
    // The views are locals, and the banner is still registered as ignored, so it is taken out
    // before it goes out of scope. Mode 7 has already done that for the other.
    ForgetViewTouchMode(&banner);
}

TEST_F(TouchSlotsTest, AViewWithoutExtentGivesFinitePositions)
{
    // A view laid out before it has a size: each empty axis puts the touch at that axis' origin.
    struct Case
    {
        Vector2f size;
        Vector2f position;
        Vector2f delta;
    };
    // With a full axis the touch at (12, 44) gives x = 24 and y = 960 - 88 = 872, with delta (4,
    // -8). An empty axis gives x = 0 or y = 960 and no delta, and a negative size counts as empty.
    const Case cases[] = {
        { Vector2f(0, 0), Vector2f(0, 960), Vector2f(0, 0) },
        { Vector2f(0, 480), Vector2f(0, 872), Vector2f(0, -8) },
        { Vector2f(320, 0), Vector2f(24, 960), Vector2f(4, 0) },
        { Vector2f(-5, 480), Vector2f(0, 872), Vector2f(0, -8) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "view " << c.size.x << " x " << c.size.y);
        // The touch of the previous case was never lifted and would still occupy slot 0.
        ResetTouchSlots();
        ScriptedTouchView empty(c.size.x, c.size.y);
        ScriptedTouch& touch = NewTouch(&empty);
        Event({ &touch.Set(kTouchBegan, Vector2f(10, 40), 1.0) });
        Event({ &touch.Set(kTouchMoved, Vector2f(12, 44), 1.1) });
        EXPECT_FRAME(Frame(), { { 0, kTouchBegan, c.position, c.delta, 1 } });
    }
}

TEST_F(TouchSlotsTest, TimeDeltasAreNeverNegative)
{
    ScriptedTouch& a = NewTouch();
    Event({ &a.Set(kTouchBegan, Vector2f(1, 1), 5.0) });
    Frame();
    // The clock runs back from 5.0 to 4.0, which gives 0 instead of -1.
    Event({ &a.Set(kTouchMoved, Vector2f(2, 1), 4.0) });
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].timeDelta, 0.0f);
    Event({ &a.Set(kTouchMoved, Vector2f(3, 1), 4.5) });
    frame = Frame();
    // Measured from 4.0, not 5.0, so the earlier time was taken over even though its delta was cut
    // to 0.
    EXPECT_FLOAT_EQ(frame[0].timeDelta, 0.5f);
    // A stationary frame keeps the last time delta.
    frame = Frame();
    EXPECT_EQ(frame[0].phase, kTouchStationary);
    EXPECT_FLOAT_EQ(frame[0].timeDelta, 0.5f);
}

TEST_F(TouchSlotsTest, ResetFreesEverySlotAndRestartsTheCounter)
{
    ScriptedTouch& a = NewTouch();
    Event({ &a.Set(kTouchBegan, Vector2f(1, 1), 1.0) });
    Frame();
    // The counter starts at 1 and one Frame has advanced it.
    EXPECT_EQ(GetTouchFrameCounter(), 2u);
    ResetTouchSlots();
    EXPECT_EQ(GetTouchFrameCounter(), 1u);
    EXPECT_EQ(GetActiveTouchCount(), 0);
    EXPECT_EQ(CountHeldTouches(), 0);
    TouchRecord record;
    // An index without a touch, negative ones included, returns false, which is also what ends the
    // loop in Frame.
    EXPECT_FALSE(GetTouch(0, record));
    EXPECT_FALSE(GetTouch(-1, record));
}

TEST_F(TouchSlotsTest, AccelerationListIsPerFrameAndItsFirstDeltaIsZero)
{
    // There is no earlier sample to measure from, so this one gets delta 0.
    AppendAccelerationEvent(0.5f, 0.0f, -1.0f, 10.0);
    AppendAccelerationEvent(0.25f, 0.0f, -1.0f, 10.0166);
    std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].deltaTime, 0.0f);
    EXPECT_NEAR(events[1].deltaTime, 0.0166f, 1e-6f);
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0.25f, 0.0f, -1.0f));

    // After the frame counter moved, the next sample starts a new list; its delta spans the gap.
    Frame();
    // 10.05 - 10.0166 = 0.0334: the old list is gone, but the time of its last sample is still
    // used.
    AppendAccelerationEvent(0.0f, 1.0f, 0.0f, 10.05);
    events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].deltaTime, 0.0334f, 1e-6f);

    // Clears the last acceleration together with the list.
    ClearAccelerationEvents();
    EXPECT_TRUE(GetAccelerationEvents().empty());
    EXPECT_EQ(GetLastAcceleration(), Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(TouchSlotsTest, GraphicsStartUpRestartsTheSampleClock)
{
    // A sensor session whose clock runs later than the next one's: after the reset the first delta is 0 again.
    AppendAccelerationEvent(0.0f, 0.0f, -1.0f, 500.0);
    // Without this the sample at 2.0 would be measured against 500.0.
    ResetTouchSlots();
    AppendAccelerationEvent(0.0f, 0.0f, -1.0f, 2.0);
    AppendAccelerationEvent(0.0f, 0.0f, -1.0f, 2.5);
    std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(events[1].deltaTime, 0.5f);

    // Clearing alone keeps the previous sample's time.
    ClearAccelerationEvents();
    AppendAccelerationEvent(0.0f, 0.0f, -1.0f, 3.0);
    // 3.0 - 2.5 = 0.5, so the clock survived the clearing.
    EXPECT_FLOAT_EQ(GetAccelerationEvents().at(0).deltaTime, 0.5f);
}

TEST_F(TouchSlotsTest, SamplesFromAnotherThreadWhileFramesRun)
{
    std::atomic<bool> stop{ false };
    // Appends as fast as it can while the main thread advances the frame counter and reads the
    // list. Its time only rises, so a negative delta would mean that state was mixed up between
    // the threads.
    std::thread sensor([&stop] {
        double time = 1.0;
        while (!stop.load())
        {
            AppendAccelerationEvent(0.0f, 0.0f, -1.0f, time);
            time += 0.01;
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        Frame();
        for (const AccelerationEvent& event : GetAccelerationEvents())
            EXPECT_GE(event.deltaTime, 0.0f);
    }
    // Must come before the join, which would otherwise wait forever. The join in turn has to
    // finish before stop goes out of scope and the fixture is torn down.
    stop = true;
    sensor.join();
}

namespace
{
    // Calls a static method of the script class and returns its string. The index pointer also
    // picks the method, with one parameter if given and none if null. A missing method, an
    // exception or a null result gives an empty string, the first two with a failed check.
    std::string CallTouchProbe(const char* method, int* index = nullptr)
    {
        MonoMethod* m = mono_class_get_method_from_name(NerraTest::TestScriptClass("TouchProbe"), method, index ? 1 : 0);
        EXPECT_NE(m, nullptr) << method;
        if (m == nullptr)
            return "";
        // Mono takes a value argument as a pointer to it, so the int's address goes into the
        // array.
        void* args[1] = { index };
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(m, nullptr, index ? args : nullptr, &exception);
        EXPECT_EQ(exception, nullptr) << method;
        // The result is cast without a type check, so the method called must return a string.
        return result && !exception ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "";
    }
}

TEST_F(TouchSlotsTest, ScriptsReadTheCountedTouches)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    EXPECT_EQ(CallTouchProbe("Describe"), "0");

    ScriptedTouch& a = NewTouch();
    ScriptedTouch& b = NewTouch();
    Event({ &a.Set(kTouchBegan, Vector2f(100, 40), 1.0), &b.Set(kTouchBegan, Vector2f(0, 0), 1.0, 2) });
    Frame();
    Event({ &a.Set(kTouchMoved, Vector2f(110, 40), 1.25) }, { &a, &b });
    Frame();
    // The count, then per touch: finger, phase, position, raw position, delta, time delta and tap
    // count. The first moved 10 points in 0.25 s; the second is stationary and keeps its tap count
    // of 2.
    EXPECT_EQ(CallTouchProbe("Describe"), "2;0 1 220,880 110,40 20,0 0.25 1;1 2 0,960 0,0 0,0 0 2");

    int index = 1;
    EXPECT_EQ(CallTouchProbe("Read", &index), "1");
    // The error text arrives as the method's normal return value; an exception that got out of the
    // script would fail the check in CallTouchProbe.
    for (int outside : { 2, -1 })
    {
        index = outside;
        EXPECT_EQ(CallTouchProbe("Read", &index), "Index out of bounds.");
    }
}
