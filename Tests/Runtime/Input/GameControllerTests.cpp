#include <gtest/gtest.h>

#include <vector>

#include <SDL2/SDL.h>

#include "Runtime/Input/GameControllers.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/StringUtilities.h"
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

namespace
{
    // A virtual SDL2 game controller with every standard button and axis.
    class VirtualControllerTest : public GameControllerTest
    {
    protected:
        void SetUp() override
        {
            GameControllerTest::SetUp();
            LoadGameControllerFramework();
            ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << SDL_GetError();
            device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                SDL_CONTROLLER_BUTTON_MAX, 0);
            ASSERT_GE(device, 0) << SDL_GetError();
            joystick = SDL_JoystickOpen(device);
            ASSERT_NE(joystick, nullptr) << SDL_GetError();
        }
        void TearDown() override
        {
            // The source closes its handles at the next poll once the device is gone.
            SDL_JoystickClose(joystick);
            SDL_JoystickDetachVirtual(device);
            PollGameControllers(GetSDLGameControllerSource(), *input);
            GameControllerTest::TearDown();
        }
        void SDLFrame()
        {
            input->InputEndFrame();
            PollGameControllers(GetSDLGameControllerSource(), *input);
            Frame(0.02f);
        }
        void Press(SDL_GameControllerButton button, bool pressed)
        {
            SDL_JoystickSetVirtualButton(joystick, button, pressed ? 1 : 0);
        }

        int device = -1;
        SDL_Joystick* joystick = nullptr;
    };
}

TEST_F(VirtualControllerTest, ButtonsAxesAndPauseReachTheInputManager)
{
    SDLFrame();
    struct Case
    {
        SDL_GameControllerButton button;
        int number;
    };
    const Case cases[] = {
        { SDL_CONTROLLER_BUTTON_A, 14 }, { SDL_CONTROLLER_BUTTON_B, 13 }, { SDL_CONTROLLER_BUTTON_Y, 12 },
        { SDL_CONTROLLER_BUTTON_X, 15 }, { SDL_CONTROLLER_BUTTON_DPAD_UP, 4 },
        { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 5 }, { SDL_CONTROLLER_BUTTON_DPAD_DOWN, 6 },
        { SDL_CONTROLLER_BUTTON_DPAD_LEFT, 7 }, { SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 8 },
        { SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 9 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "button " << c.number);
        Press(c.button, true);
        SDLFrame();
        EXPECT_TRUE(input->GetKeyDown(KeyNameToKeyCode(FormatString("joystick 1 button %d", c.number))));
        EXPECT_TRUE(input->GetKeyDown(KeyNameToKeyCode(FormatString("joystick button %d", c.number))));
        Press(c.button, false);
        SDLFrame();
        EXPECT_TRUE(input->GetKeyUp(KeyNameToKeyCode(FormatString("joystick 1 button %d", c.number))));
    }

    // Triggers past half way are buttons 10 and 11; y axes grow downwards.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, -16384);
    SDLFrame();
    EXPECT_TRUE(input->GetKey(KeyNameToKeyCode("joystick 1 button 10")));
    EXPECT_FALSE(input->GetKey(KeyNameToKeyCode("joystick 1 button 11")));
    EXPECT_FLOAT_EQ(input->GetJoystickPosition(1, 0), -1.0f);
    EXPECT_FLOAT_EQ(input->GetJoystickPosition(1, 1), 1.0f);
    EXPECT_NEAR(input->GetJoystickPosition(1, 3), -0.5f, 0.001f);
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), -1.0f);

    // Start is the pause button: button 0 for one poll per press.
    Press(SDL_CONTROLLER_BUTTON_START, true);
    SDLFrame();
    EXPECT_TRUE(input->GetKeyDown(KeyNameToKeyCode("joystick 1 button 0")));
    EXPECT_TRUE(input->GetKey(KeyNameToKeyCode("joystick button 0")));
    SDLFrame();
    EXPECT_TRUE(input->GetKeyUp(KeyNameToKeyCode("joystick 1 button 0")));
    Press(SDL_CONTROLLER_BUTTON_START, false);
    SDLFrame();
    EXPECT_FALSE(input->GetKey(KeyNameToKeyCode("joystick 1 button 0")));
}
