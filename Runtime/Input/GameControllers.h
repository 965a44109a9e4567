#pragma once
// The shell's game-controller poll: controllers in list order are joysticks 1, 2, ...; their sticks go to
// the joystick axes and their buttons to the joystick keys, button 0 (pause) through the pause flags.

class InputManager;

struct GameControllerState
{
    // The extended profile has two sticks and two triggers; the plain one a d-pad only.
    bool extended;
    // Stick values with up positive.
    float leftStickX, leftStickY, rightStickX, rightStickY;
    float dpadX, dpadY;
    bool dpadUp, dpadRight, dpadDown, dpadLeft;
    bool leftShoulder, rightShoulder, leftTrigger, rightTrigger;
    bool buttonY, buttonB, buttonA, buttonX;
};

// Where controllers come from: the platform's controller list, or a scripted table.
class GameControllerSource
{
public:
    virtual ~GameControllerSource() {}
    // False when the platform has no controller support; nothing is polled then.
    virtual bool IsAvailable() = 0;
    // The current list; positions are taken afresh at every poll.
    virtual int GetControllerCount() = 0;
    virtual GameControllerState GetControllerState(int position) = 0;
};

// The platform's pause handler: toggles the flag of a list position 0..3; other positions change nothing.
void GameControllerPausePressed(int position);
// Clears the four pause flags.
void ResetGameControllerPauseFlags();

// Once per frame before the player loop, not while paused.
void PollGameControllers(GameControllerSource& source, InputManager& input);

// The source the touch update polls: the SDL2 list unless another was set (null sets the SDL2 list back).
GameControllerSource& GetGameControllerSource();
void SetGameControllerSource(GameControllerSource* source);

// Once at process start: starts SDL2's game-controller subsystem; later calls do nothing. Without it the
// SDL2 list is unavailable.
void LoadGameControllerFramework();
// The SDL2 controller list as SDL2 maps them to the extended profile; a press of a controller's start
// button reaches the pause handler at the next poll.
GameControllerSource& GetSDLGameControllerSource();
