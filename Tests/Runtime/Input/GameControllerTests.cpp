#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Input/GameControllers.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
    // Controllers as a test lists them.
    class ScriptedControllers : public GameControllerSource
    {
    public:
        bool IsAvailable() override { return available; }
        int GetControllerCount() override { return int(controllers.size()); }
        GameControllerState GetControllerState(int position) override { return controllers[size_t(position)]; }

        bool available = true;
        std::vector<GameControllerState> controllers;
    };

    GameControllerState Extended()
    {
        GameControllerState state = {};
        state.extended = true;
        return state;
    }

    class GameControllerTest : public InputManagerFixture
    {
    protected:
        void SetUp() override
        {
            InputManagerFixture::SetUp();
            ResetGameControllerPauseFlags();
        }
        // One frame as the shell runs it: poll, input processing, then the end of the frame.
        void PollFrame()
        {
            input->InputEndFrame();
            PollGameControllers(source, *input);
            Frame(0.02f);
        }

        ScriptedControllers source;
    };
}

TEST_F(GameControllerTest, APausePressGoesDownAtTheNextPollAndUpAtThePollAfter)
{
    source.controllers = { Extended() };
    PollFrame();
    GameControllerPausePressed(0);
    PollFrame();
    EXPECT_TRUE(input->GetKeyDown(350));
    EXPECT_TRUE(input->GetKeyDown(330));
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    PollFrame();
    EXPECT_TRUE(input->GetKeyUp(350));
    EXPECT_TRUE(input->GetKeyUp(330));
    EXPECT_FALSE(input->GetKey(350));

    // Two presses between the same polls cancel out.
    GameControllerPausePressed(0);
    GameControllerPausePressed(0);
    PollFrame();
    EXPECT_FALSE(input->GetKey(350));
    EXPECT_FALSE(input->GetKeyDown(350));
}

TEST_F(GameControllerTest, PausePressesPastTheFourthControllerAreIgnored)
{
    source.controllers.assign(5, Extended());
    GameControllerPausePressed(4);
    GameControllerPausePressed(-1);
    PollFrame();
    for (int joystick = 1; joystick <= 5; ++joystick)
        EXPECT_FALSE(input->GetKey(330 + 20 * joystick)) << joystick;
    EXPECT_FALSE(input->GetKey(330));

    GameControllerPausePressed(3);
    PollFrame();
    EXPECT_TRUE(input->GetKeyDown(330 + 20 * 4));
}

TEST_F(GameControllerTest, SticksAreStoredWithYNegatedAndReadThroughTheDefaultAxes)
{
    GameControllerState extended = Extended();
    extended.leftStickY = 1.0f;
    extended.leftStickX = -0.595f;
    extended.rightStickX = 0.25f;
    extended.rightStickY = 0.5f;
    GameControllerState plain = {};
    plain.dpadX = 1.0f;
    plain.dpadY = 1.0f;
    plain.leftStickX = 0.9f; // not read without the extended profile
    source.controllers = { extended, plain };
    PollFrame();

    EXPECT_EQ(input->GetJoystickPosition(1, 1), -1.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 0), -0.595f);
    EXPECT_EQ(input->GetJoystickPosition(1, 2), 0.25f);
    EXPECT_EQ(input->GetJoystickPosition(1, 3), -0.5f);
    EXPECT_EQ(input->GetJoystickPosition(2, 0), 1.0f);
    EXPECT_EQ(input->GetJoystickPosition(2, 1), -1.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 1.0f); // controller 2's d-pad is the strongest
}

TEST_F(GameControllerTest, ButtonsGoToTheirOwnAndTheAnyJoystickKeys)
{
    struct Case
    {
        bool GameControllerState::*button;
        int number;
        bool extendedOnly;
    };
    const Case cases[] = {
        { &GameControllerState::dpadUp, 4, false }, { &GameControllerState::dpadRight, 5, false },
        { &GameControllerState::dpadDown, 6, false }, { &GameControllerState::dpadLeft, 7, false },
        { &GameControllerState::leftShoulder, 8, false }, { &GameControllerState::rightShoulder, 9, false },
        { &GameControllerState::leftTrigger, 10, true }, { &GameControllerState::rightTrigger, 11, true },
        { &GameControllerState::buttonY, 12, false }, { &GameControllerState::buttonB, 13, false },
        { &GameControllerState::buttonA, 14, false }, { &GameControllerState::buttonX, 15, false },
    };
    for (bool extended : { true, false })
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "button " << c.number << " extended " << extended);
            input->ResetInput();
            GameControllerState state = {};
            state.extended = extended;
            state.*c.button = true;
            source.controllers = { state };
            PollFrame();
            const bool fed = extended || !c.extendedOnly;
            EXPECT_EQ(input->GetKey(350 + c.number), fed);
            EXPECT_EQ(input->GetKey(330 + c.number), fed);
            int held = 0;
            for (int code = 330; code < 370; ++code)
                held += input->GetKey(code) ? 1 : 0;
            EXPECT_EQ(held, fed ? 2 : 0);
        }
    }
}

TEST_F(GameControllerTest, TheAnyJoystickKeyTakesTheLastControllersState)
{
    GameControllerState first = Extended();
    first.buttonA = true;
    source.controllers = { first, Extended() };
    for (int frame = 0; frame < 3; ++frame)
    {
        PollFrame();
        EXPECT_TRUE(input->GetKeyDown(344));
        EXPECT_TRUE(input->GetKeyUp(344));
        EXPECT_TRUE(input->GetKey(364));
        input->InputEndFrame();
        EXPECT_FALSE(input->GetKey(344));
    }
}

TEST_F(GameControllerTest, NoControllerSupportMeansNoInput)
{
    GameControllerState state = Extended();
    state.buttonA = true;
    state.leftStickX = 1.0f;
    source.controllers = { state };
    source.available = false;
    GameControllerPausePressed(0);
    PollFrame();
    EXPECT_FALSE(input->GetKey(364));
    EXPECT_EQ(input->GetJoystickPosition(1, 0), 0.0f);
}
