/*
 * Declares the input state and the axes computed from it, together with the templates that
 * serialise them. InputManager owns the axes by value, and each axis reads key, mouse or joystick
 * state back from the global InputManager when it updates. Only the axis settings are serialised;
 * key states, mouse data and text live for the session. Keys are held as codes in memory but go
 * through the key name table when transferred.
 */
#pragma once
// The engine's view of keys, mouse, joysticks and text input, and the input axes scripts query by name.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_bitset.h"

// One source of input with its response settings. Several axes may share a name; the
// InputManager's lookups then consider all of them.
class InputAxis
{
public:
    // Stored as plain ints in serialised data and in the default axis table, so the numbers must
    // not change.
    enum Type
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis();
    explicit InputAxis(const std::string& name);
    virtual ~InputAxis() {}

    // Moves the value from the current input; dt is the active delta time.
    virtual void Update(float dt);

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    // Key codes of the four keys: either positive key drives the value towards 1, either negative
    // key towards -1.
    int positiveButton;
    int negativeButton;
    int altPositiveButton;
    int altNegativeButton;
    // Row of the joystick table to read; 0 is the strongest of all joysticks.
    int joyNum;
    int type;
    // Key and joystick updates clamp this to -1..1, before inversion; mouse movement can exceed
    // it.
    float value;
    // The input before smoothing, dead zone or sensitivity: -1, 0 or 1 for keys.
    float rawValue;
    // Column in the joystick row, or for the mouse 0 for x, 1 for y and anything else for z. Key
    // axes ignore it.
    int axis;
    // Speed per second at which a key axis returns to 0.
    float gravity;
    float dead;
    // Growth per second for key axes, a plain factor for joystick and mouse axes.
    float sensitivity;
    bool snap;
    bool invert;
};

class InputManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::InputManager;
    enum
    {
        kJoystickRowCount = 12, // row 0 any joystick, rows 1..11 the joysticks
        kJoystickAxisCount = 20,
    };

    explicit InputManager(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    // Clears live input and axis values but keeps the axis settings.
    void CheckConsistency() override { ResetInput(); }
    void Reset() override;

    // Class callbacks: the key name tables live with the class.
    static void InitializeClass();
    static void CleanupClass();

    // The down mark counts as well, so a key pressed and released within one frame still reads as
    // held until InputEndFrame. The code must lie in 0..569, since only SetKeyState checks the
    // range.
    bool GetKey(int code) const { return m_KeyHeld.test(size_t(code)) || m_KeyDown.test(size_t(code)); }
    bool GetKeyDown(int code) const { return m_KeyDown.test(size_t(code)); }
    bool GetKeyUp(int code) const { return m_KeyUp.test(size_t(code)); }
    // Buttons are ordinary key codes, so button 1 is code 324. Valid buttons are 0 to 6; 7 would
    // already be the first joystick button.
    bool GetMouseButton(int button) const { return GetKey(kMouseButtonKeyCode + button); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(kMouseButtonKeyCode + button); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(kMouseButtonKeyCode + button); }
    float GetAxis(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    float GetJoystickPosition(int joystick, int axis) const;

    void SetKeyState(int code, bool down);
    void SetJoystickPosition(int joystick, int axis, float value);

    // Per frame: before the delayed calls, and after presentation.
    void ProcessInput();
    void InputEndFrame();
    void ResetInput();
    void SetupDefaultAxes();

    // Gives out the list itself, so changes by the caller take effect at the next update.
    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
    const std::string& GetInputString() const { return m_InputString; }
    void SetInputString(const std::string& text) { m_InputString = text; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    std::vector<InputAxis> m_Axes;
    dynamic_bitset m_KeyHeld;
    // Set by SetKeyState on a change and cleared by InputEndFrame, as is m_KeyUp.
    dynamic_bitset m_KeyDown;
    dynamic_bitset m_KeyUp;
    // x and y are the movement, z feeds the default "Mouse ScrollWheel" axis.
    Vector3f m_MouseDelta;
    Vector2f m_MousePosition;
    // Indexed by joystick, then axis; ProcessInput computes row 0 from the others.
    std::vector<std::vector<float>> m_JoystickAxes;
    // Text of one frame, emptied by InputEndFrame.
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    int m_IMECompositionMode;
    bool m_ShouldQuit;
    bool m_SimulateMouseWithTouches;
};

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    // Buttons are stored by name.
    std::string negative = KeyCodeToName(negativeButton);
    // The names are prepared for writing as well as reading; when writing, the codes themselves
    // stay untouched.
    std::string positive = KeyCodeToName(positiveButton);
    std::string altNegative = KeyCodeToName(altNegativeButton);
    std::string altPositive = KeyCodeToName(altPositiveButton);
    transfer.Transfer(negative, "negativeButton", 0x800);
    transfer.Transfer(positive, "positiveButton", 0x800);
    transfer.Transfer(altNegative, "altNegativeButton", 0x800);
    transfer.Transfer(altPositive, "altPositiveButton", 0x800);
    // Only reading turns names back into codes. A code without a name is written as an empty
    // string and a name not in the table is read as 0, so such a key does not survive a round
    // trip.
    if constexpr (TransferFunction::IsReading())
    {
        negativeButton = KeyNameToKeyCode(negative);
        positiveButton = KeyNameToKeyCode(positive);
        altNegativeButton = KeyNameToKeyCode(altNegative);
        altPositiveButton = KeyNameToKeyCode(altPositive);
    }
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", 0x800);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    // Follows the two bools, ahead of the int fields.
    transfer.Align();
    transfer.Transfer(type, "type", 0x800);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // Axes hold strings, numbers and flags but no object references, so there is nothing to remap.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
        transfer.Transfer(m_Axes, "m_Axes", 0x800);
}

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
