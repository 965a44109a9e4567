/*
 * Keeps the current key, mouse and joystick state and turns it into named axis values. Setters
 * record raw input, ProcessInput merges the joysticks and lets each InputAxis update itself from
 * that state, and the name queries then search the axis list. InputEndFrame drops what belongs to
 * one frame, so input has to be set before ProcessInput and queried before InputEndFrame. The
 * default axes are built from key names through the key name table.
 */
#include "Runtime/Input/InputManager.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Misc/TimeManager.h"

InputAxis::InputAxis()
    : positiveButton(0)
    , negativeButton(0)
    , altPositiveButton(0)
    , altNegativeButton(0)
    , joyNum(0)
    , type(kKeyOrMouseButton)
    , value(0)
    , rawValue(0)
    , axis(0)
    , gravity(0)
    , dead(0.001f)
    , sensitivity(0.1f)
    , snap(false)
    , invert(false)
{
}

InputAxis::InputAxis(const std::string& name) : InputAxis()
{
    m_Name = name;
}

void InputAxis::Update(float dt)
{
    // The stored value is already inverted. It is turned back here so the key branch can move it
    // on from its true side, and inverted again at the end.
    if (invert)
        value = -value;

    InputManager& input = GetInputManager();
    switch (type)
    {
    case kJoystickAxis:
    {
        rawValue = input.GetJoystickPosition(joyNum, axis);
        // The dead zone applies after sensitivity, and the rest is rescaled so the value starts at
        // 0 on its edge. With dead 0.19 and sensitivity 1, a position of 0.5 gives (0.5 - 0.19) /
        // 0.81, about 0.38.
        const float v = rawValue * sensitivity;
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (v > -dead && v < dead)
            value = 0.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
        break;
    }
    case kMouseMovement:
    {
        const Vector3f& delta = input.GetMouseDelta();
        rawValue = axis == 0 ? delta.x : axis == 1 ? delta.y : delta.z;
        // Neither clamped nor scaled by dt, since the delta is already the movement of one frame.
        value = rawValue * sensitivity;
        break;
    }
    case kKeyOrMouseButton:
    {
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        rawValue = 0.0f;
        // Opposite keys together freeze the value where it is, while the raw value reads 0.
        if (positive && negative)
            break;
        if (positive)
        {
            // With snap, reversing direction spends one update at exactly 0 and grows from the
            // next. Without it the value climbs from the far side, helped by gravity for as long
            // as it is below 0.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                value += dt * sensitivity;
                if (value < 0.0f)
                    value += dt * gravity;
            }
            // With sensitivity 3 and dt 0.1 a held key adds 0.3 per update, reaching 1 on the
            // fourth.
            value = std::min(value, 1.0f);
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= dt * sensitivity;
                if (value > 0.0f)
                    value -= dt * gravity;
            }
            value = std::max(value, -1.0f);
            rawValue = -1.0f;
        }
        else if (gravity != 0.0f)
        {
            if (value > 0.0f)
                value = std::max(0.0f, value - dt * gravity);
            else if (value < 0.0f)
                value = std::min(0.0f, value + dt * gravity);
        }
        break;
    }
    default:
        break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

InputManager::InputManager(MemoryLabel label)
    : GlobalGameManager(label)
    , m_TextFieldInput(false)
    , m_IMECompositionMode(0)
    , m_ShouldQuit(false)
    , m_SimulateMouseWithTouches(true)
{
    // Works before InitializeClass too, because the name lookup builds its table on demand.
    SetupDefaultAxes();
    // One bit per key code, so codes 0 to 569 are valid indices.
    m_KeyHeld.resize(kKeyCodeCount, false);
    m_KeyDown.resize(kKeyCodeCount, false);
    m_KeyUp.resize(kKeyCodeCount, false);
    m_JoystickAxes.assign(kJoystickRowCount, std::vector<float>(kJoystickAxisCount, 0.0f));
}

void InputManager::InitializeClass()
{
    BuildKeyNameTable();
}

void InputManager::CleanupClass()
{
    DestroyKeyNameTable();
}

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    // SetupDefaultAxes appends, so without this the defaults would be added to the old axes.
    m_Axes.clear();
    m_CompositionString.clear();
    SetupDefaultAxes();
}

void InputManager::SetupDefaultAxes()
{
    struct DefaultAxis
    {
        const char* name;
        int type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        int axis;
        float gravity;
        float dead;
        float sensitivity;
        bool snap;
        bool invert;
    };
    // Names repeat on purpose of lookup: keyboard and joystick entries called "Horizontal" are
    // separate axes that GetAxis combines. The 1000s for gravity and sensitivity make buttons
    // jump: at dt 0.016 a press adds 16, clamped to 1.
    static const DefaultAxis kDefaults[] = {
        { "Horizontal", 0, "right", "left", "d", "a", 0, 3, 0.001f, 3, true, false },
        { "Vertical", 0, "up", "down", "w", "s", 0, 3, 0.001f, 3, true, false },
        { "Fire1", 0, "left ctrl", "", "mouse 0", "", 0, 1000, 0.001f, 1000, false, false },
        { "Fire2", 0, "left alt", "", "mouse 1", "", 0, 1000, 0.001f, 1000, false, false },
        { "Fire3", 0, "left cmd", "", "mouse 2", "", 0, 1000, 0.001f, 1000, false, false },
        { "Jump", 0, "space", "", "", "", 0, 1000, 0.001f, 1000, false, false },
        { "Mouse X", 1, "", "", "", "", 0, 0, 0, 0.1f, false, false },
        { "Mouse Y", 1, "", "", "", "", 1, 0, 0, 0.1f, false, false },
        { "Mouse ScrollWheel", 1, "", "", "", "", 2, 0, 0, 0.1f, false, false },
        { "Horizontal", 2, "", "", "", "", 0, 0, 0.19f, 1, false, false },
        { "Vertical", 2, "", "", "", "", 1, 0, 0.19f, 1, false, true },
        { "Fire1", 0, "joystick button 0", "", "", "", 0, 1000, 0.001f, 1000, false, false },
        { "Fire2", 0, "joystick button 1", "", "", "", 0, 1000, 0.001f, 1000, false, false },
        { "Fire3", 0, "joystick button 2", "", "", "", 0, 1000, 0.001f, 1000, false, false },
        { "Jump", 0, "joystick button 3", "", "", "", 0, 1000, 0.001f, 1000, false, false },
    };
    for (const DefaultAxis& entry : kDefaults)
    {
        InputAxis axis(entry.name);
        axis.type = entry.type;
        // A name missing from the table becomes code 0.
        axis.positiveButton = KeyNameToKeyCode(entry.positive);
        axis.negativeButton = KeyNameToKeyCode(entry.negative);
        axis.altPositiveButton = KeyNameToKeyCode(entry.altPositive);
        axis.altNegativeButton = KeyNameToKeyCode(entry.altNegative);
        axis.axis = entry.axis;
        axis.gravity = entry.gravity;
        axis.dead = entry.dead;
        axis.sensitivity = entry.sensitivity;
        axis.snap = entry.snap;
        axis.invert = entry.invert;
        m_Axes.push_back(axis);
    }
}

float InputManager::GetAxis(const std::string& name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        // Among axes sharing the name the one furthest from 0 wins with its sign kept: 0.3 and
        // -0.8 give -0.8. An unknown name gives 0.
        if (axis.m_Name == name && std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    }
    return result;
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        // Mouse and joystick axes are skipped, as they have no keys to press. One matching key on
        // an axis of this name is enough.
        if (axis.m_Name != name || axis.type != InputAxis::kKeyOrMouseButton)
            continue;
        if (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
            GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton))
            return true;
    }
    return false;
}

bool InputManager::GetButtonUp(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name != name || axis.type != InputAxis::kKeyOrMouseButton)
            continue;
        if (GetKeyUp(axis.positiveButton) || GetKeyUp(axis.negativeButton) ||
            GetKeyUp(axis.altPositiveButton) || GetKeyUp(axis.altNegativeButton))
            return true;
    }
    return false;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    // An unknown joystick or axis reads as centred.
    if (joystick < 0 || joystick >= int(m_JoystickAxes.size()))
        return 0.0f;
    const std::vector<float>& row = m_JoystickAxes[size_t(joystick)];
    if (axis < 0 || axis >= int(row.size()))
        return 0.0f;
    return row[size_t(axis)];
}

void InputManager::SetKeyState(int code, bool down)
{
    if (code < 0 || code >= kKeyCodeCount)
        return;
    // The down and up marks record changes only, so repeating "down" for a held key does not mark
    // a new press. A press and release within one frame leaves both marks set.
    const bool held = m_KeyHeld.test(size_t(code));
    if (down && !held)
        m_KeyDown.set(size_t(code));
    if (!down && held)
        m_KeyUp.set(size_t(code));
    m_KeyHeld.set(size_t(code), down);
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= int(m_JoystickAxes.size()))
        return;
    std::vector<float>& row = m_JoystickAxes[size_t(joystick)];
    if (axis < 0 || axis >= int(row.size()))
        return;
    row[size_t(axis)] = value;
}

void InputManager::ProcessInput()
{
    // Row 0 is rebuilt on each call from the other rows, so a value written to it through
    // SetJoystickPosition does not last. Each column takes the strongest deflection: 0.2 and -0.7
    // give -0.7.
    std::vector<float>& any = m_JoystickAxes[0];
    for (float& value : any)
        value = 0.0f;
    for (size_t row = 1; row < m_JoystickAxes.size(); ++row)
    {
        const std::vector<float>& values = m_JoystickAxes[row];
        const size_t columns = std::min(values.size(), any.size());
        for (size_t column = 0; column < columns; ++column)
        {
            if (std::fabs(values[column]) > std::fabs(any[column]))
                any[column] = values[column];
        }
    }

    // Without a time manager dt is 0: key axes stop moving, while joystick and mouse axes still
    // follow their input.
    TimeManager* time = GetTimeManagerPtr();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(dt);
}

void InputManager::InputEndFrame()
{
    // Held keys, the mouse position and the joystick rows stay, as they describe a lasting state.
    m_KeyDown.reset();
    m_KeyUp.reset();
    m_MouseDelta = Vector3f(0, 0, 0);
    m_InputString.clear();
}

void InputManager::ResetInput()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    // Held keys are forgotten without an up mark, so GetKeyUp does not report them.
    m_KeyHeld.reset();
    m_KeyDown.reset();
    m_KeyUp.reset();
    for (std::vector<float>& row : m_JoystickAxes)
    {
        for (float& value : row)
            value = 0.0f;
    }
    m_MouseDelta = Vector3f(0, 0, 0);
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
}

InputManager& GetInputManager()
{
    // The manager must already be in the context, as the pointer is used without a test.
    return *GetInputManagerPtr();
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(InputManager, "InputManager")
