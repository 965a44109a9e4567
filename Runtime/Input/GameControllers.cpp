#include "Runtime/Input/GameControllers.h"

#include <cstdio>
#include <map>
#include <vector>

#include <SDL2/SDL.h>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

namespace
{
    bool s_PauseFlags[4];

    void FeedButton(InputManager& input, int joystick, int button, bool pressed)
    {
        char name[100];
        snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
        input.SetKeyState(KeyNameToKeyCode(name), pressed);
        snprintf(name, sizeof(name), "joystick button %d", button);
        input.SetKeyState(KeyNameToKeyCode(name), pressed);
    }
}

void GameControllerPausePressed(int position)
{
    if (position >= 0 && position < 4)
        s_PauseFlags[position] = !s_PauseFlags[position];
}

void ResetGameControllerPauseFlags()
{
    for (bool& flag : s_PauseFlags)
        flag = false;
}

void PollGameControllers(GameControllerSource& source, InputManager& input)
{
    if (!source.IsAvailable())
        return;
    const int count = source.GetControllerCount();
    for (int position = 0; position < count; ++position)
    {
        const int joystick = position + 1;
        const GameControllerState state = source.GetControllerState(position);
        if (state.extended)
        {
            input.SetJoystickPosition(joystick, 0, state.leftStickX);
            input.SetJoystickPosition(joystick, 1, -state.leftStickY);
            input.SetJoystickPosition(joystick, 2, state.rightStickX);
            input.SetJoystickPosition(joystick, 3, -state.rightStickY);
        }
        else
        {
            input.SetJoystickPosition(joystick, 0, state.dpadX);
            input.SetJoystickPosition(joystick, 1, -state.dpadY);
        }
        FeedButton(input, joystick, 4, state.dpadUp);
        FeedButton(input, joystick, 5, state.dpadRight);
        FeedButton(input, joystick, 6, state.dpadDown);
        FeedButton(input, joystick, 7, state.dpadLeft);
        FeedButton(input, joystick, 8, state.leftShoulder);
        FeedButton(input, joystick, 9, state.rightShoulder);
        if (state.extended)
        {
            FeedButton(input, joystick, 10, state.leftTrigger);
            FeedButton(input, joystick, 11, state.rightTrigger);
        }
        FeedButton(input, joystick, 12, state.buttonY);
        FeedButton(input, joystick, 13, state.buttonB);
        FeedButton(input, joystick, 14, state.buttonA);
        FeedButton(input, joystick, 15, state.buttonX);
        // Controllers past the fourth have no pause flag: their button 0 is not reported.
        if (position < 4)
        {
            FeedButton(input, joystick, 0, s_PauseFlags[position]);
            s_PauseFlags[position] = false;
        }
    }
}

namespace
{
    class SDLGameControllerSource : public GameControllerSource
    {
    public:
        bool IsAvailable() override { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; }

        int GetControllerCount() override
        {
            SDL_GameControllerUpdate();
            Refresh();
            // The pause handler of each controller: a press of its start button toggles its flag.
            for (size_t i = 0; i < m_Controllers.size(); ++i)
            {
                const bool start = SDL_GameControllerGetButton(m_Controllers[i], SDL_CONTROLLER_BUTTON_START) != 0;
                bool& previous = m_StartHeld[InstanceOf(m_Controllers[i])];
                if (start && !previous)
                    GameControllerPausePressed(int(i));
                previous = start;
            }
            return int(m_Controllers.size());
        }

        GameControllerState GetControllerState(int position) override
        {
            GameControllerState state = {};
            if (position < 0 || position >= int(m_Controllers.size()))
                return state;
            SDL_GameController* controller = m_Controllers[size_t(position)];
            const auto axis = [controller](SDL_GameControllerAxis which) {
                return float(SDL_GameControllerGetAxis(controller, which)) / 32767.0f;
            };
            const auto button = [controller](SDL_GameControllerButton which) {
                return SDL_GameControllerGetButton(controller, which) != 0;
            };
            state.extended = true;
            // SDL's y axes grow downwards.
            state.leftStickX = axis(SDL_CONTROLLER_AXIS_LEFTX);
            state.leftStickY = -axis(SDL_CONTROLLER_AXIS_LEFTY);
            state.rightStickX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
            state.rightStickY = -axis(SDL_CONTROLLER_AXIS_RIGHTY);
            state.dpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
            state.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            state.dpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
            state.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
            state.dpadX = float(state.dpadRight) - float(state.dpadLeft);
            state.dpadY = float(state.dpadUp) - float(state.dpadDown);
            state.leftShoulder = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
            state.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
            state.leftTrigger = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384;
            state.rightTrigger = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384;
            state.buttonY = button(SDL_CONTROLLER_BUTTON_Y);
            state.buttonB = button(SDL_CONTROLLER_BUTTON_B);
            state.buttonA = button(SDL_CONTROLLER_BUTTON_A);
            state.buttonX = button(SDL_CONTROLLER_BUTTON_X);
            return state;
        }

    private:
        // Opens the attached controllers in device order, closing the ones that went away.
        void Refresh()
        {
            std::vector<SDL_GameController*> current;
            const int devices = SDL_NumJoysticks();
            for (int device = 0; device < devices; ++device)
            {
                if (!SDL_IsGameController(device))
                    continue;
                if (SDL_GameController* controller = SDL_GameControllerOpen(device))
                    current.push_back(controller);
            }
            // Open returns the same handle with one more reference: drop the old references.
            for (SDL_GameController* controller : m_Controllers)
                SDL_GameControllerClose(controller);
            m_Controllers.swap(current);
        }

        static SDL_JoystickID InstanceOf(SDL_GameController* controller)
        {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        }

        std::vector<SDL_GameController*> m_Controllers;
        std::map<SDL_JoystickID, bool> m_StartHeld;
    };

    SDLGameControllerSource& SDLSource()
    {
        static SDLGameControllerSource source;
        return source;
    }
}

GameControllerSource& GetSDLGameControllerSource()
{
    return SDLSource();
}

namespace
{
    GameControllerSource* s_Source = nullptr;
}

GameControllerSource& GetGameControllerSource()
{
    return s_Source ? *s_Source : SDLSource();
}

void SetGameControllerSource(GameControllerSource* source)
{
    s_Source = source;
}

void LoadGameControllerFramework()
{
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        SDL_ClearError();
}
