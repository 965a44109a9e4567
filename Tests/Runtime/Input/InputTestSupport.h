#pragma once
// A time manager and an input manager in their slots for the input tests.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Common/ObjectModelTestSupport.h"

class InputManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NerraTest::EnsureObjectModel();
        time = NerraTest::NewObject<TimeManager>(kMemManager);
        input = NerraTest::NewObject<InputManager>(kMemManager);
        SetManagerInContext(ManagerContext::kTimeManager, time);
        SetManagerInContext(ManagerContext::kInputManager, input);
    }
    void TearDown() override
    {
        DeleteObject(input);
        DeleteObject(time);
    }

    // The clock moves by dt, then the axes update (the frame's key bits stay until InputEndFrame).
    void Frame(float dt)
    {
        time->SetTime(time->GetCurTime() + dt);
        input->ProcessInput();
    }

    TimeManager* time = nullptr;
    InputManager* input = nullptr;
};

#include <memory>
#include <vector>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TouchInput.h"

namespace NerraTest
{
    // A view at an origin inside the main view, with its bounds size.
    class ScriptedTouchView : public TouchView
    {
    public:
        ScriptedTouchView(float width, float height, Vector2f originInMain = Vector2f())
            : size(width, height), origin(originInMain) {}
        Vector2f GetTouchBoundsSize() const override { return size; }
        Vector2f size;
        Vector2f origin;
    };

    // An OS touch whose fields the test sets before each event.
    class ScriptedTouch : public OSTouch
    {
    public:
        explicit ScriptedTouch(const ScriptedTouchView* onView) : view(onView) {}
        const TouchView* GetView() const override { return view; }
        int GetPhase() const override { return phase; }
        int GetTapCount() const override { return tapCount; }
        double GetTimestamp() const override { return timestamp; }
        Vector2f GetLocationInView(const TouchView& in) const override { return In(location, in); }
        Vector2f GetPreviousLocationInView(const TouchView& in) const override { return In(previous, in); }

        // One event of this touch: where it is now, where it was, and when.
        ScriptedTouch& Set(int newPhase, Vector2f at, double time, int taps = 1)
        {
            previous = newPhase == kTouchBegan ? at : location;
            location = at;
            phase = newPhase;
            timestamp = time;
            tapCount = taps;
            return *this;
        }

        const ScriptedTouchView* view;
        int phase = kTouchBegan;
        int tapCount = 1;
        double timestamp = 0.0;
        Vector2f location; // in the touch's own view
        Vector2f previous;

    private:
        Vector2f In(Vector2f point, const TouchView& in) const
        {
            const ScriptedTouchView& target = static_cast<const ScriptedTouchView&>(in);
            return Vector2f(point.x + view->origin.x - target.origin.x, point.y + view->origin.y - target.origin.y);
        }
    };

    // The touch slots over a screen of 640 x 960 pixels and a main view of 320 x 480 points.
    class TouchSlotsFixture : public InputManagerFixture
    {
    protected:
        void SetUp() override
        {
            InputManagerFixture::SetUp();
            Nerra::CreateScreenManager();
            Nerra::ScreenManagerIPhone::SetScreenSizeFromSurface(640, 960);
            ResetTouchSlots();
        }
        void TearDown() override
        {
            ShutdownTouchInput();
            Nerra::ReleaseScreenManager();
            InputManagerFixture::TearDown();
        }

        ScriptedTouch& NewTouch(const ScriptedTouchView* view = nullptr)
        {
            touches.push_back(std::make_unique<ScriptedTouch>(view ? view : &mainView));
            return *touches.back();
        }
        // One OS event: the changed touches, and every touch the event knows (the changed ones and held).
        void Event(std::vector<const OSTouch*> changed, std::vector<const OSTouch*> all)
        {
            ProcessTouchEvents(changed.data(), changed.size(), all.data(), all.size(), &mainView);
        }
        void Event(std::vector<const OSTouch*> changed) { Event(changed, changed); }
        // The frame as scripts see it after the shell's input update.
        std::vector<TouchRecord> Frame()
        {
            input->InputEndFrame();
            UpdateTouchSlots();
            std::vector<TouchRecord> records;
            TouchRecord record;
            for (int i = 0; GetTouch(i, record); ++i)
                records.push_back(record);
            EXPECT_EQ(int(records.size()), GetActiveTouchCount());
            return records;
        }

        ScriptedTouchView mainView{ 320, 480 };
        std::vector<std::unique_ptr<ScriptedTouch>> touches;
    };
}
