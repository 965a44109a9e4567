/*
 * Checks how key, mouse and joystick state becomes axis values and button answers. State is set
 * directly on the input manager, Frame moves the clock by dt and updates the axes, and Axis reads
 * a value back by name. Down and up bits last until InputEndFrame, which the tests call
 * themselves, so its place between two steps decides what a query still sees. The expected numbers
 * come from the built-in axes, whose speeds, dead zone and inversion are traced in the tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Input/KeyNames.h"
#include "Tests/Runtime/Input/InputTestSupport.h"

namespace
{
    class InputAxesTest : public InputManagerFixture
    {
    protected:
        // A name outside the key table gives code 0, so a misspelt key does not fail here but in a
        // later check.
        void Press(const char* key, bool down) { input->SetKeyState(KeyNameToKeyCode(key), down); }
        float Axis(const char* name) const { return input->GetAxis(name); }
    };
}

TEST_F(InputAxesTest, DefaultAxesAreBuiltInOrderWithTheirKeys)
{
    const std::vector<InputAxis>& axes = input->GetAxes();
    ASSERT_EQ(axes.size(), 15u);
    // Six names occur twice: keys and mouse come first, the joystick versions from index 9.
    // Several axes may thus answer to one name.
    const char* const names[] = { "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
        "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump" };
    for (size_t i = 0; i < axes.size(); ++i)
        EXPECT_EQ(axes[i].m_Name, names[i]);
    EXPECT_EQ(axes[0].positiveButton, 275);
    EXPECT_EQ(axes[0].altNegativeButton, 'a');
    // 323 is "mouse 0", 310 below is "left cmd" and 333 is "joystick button 3"; a code of 0 means
    // that no key is set.
    EXPECT_EQ(axes[2].altPositiveButton, 323);
    EXPECT_EQ(axes[4].positiveButton, 310);
    EXPECT_EQ(axes[5].negativeButton, 0);
    EXPECT_EQ(axes[8].axis, 2);
    EXPECT_EQ(axes[10].type, 2);
    EXPECT_TRUE(axes[10].invert);
    EXPECT_FLOAT_EQ(axes[9].dead, 0.19f);
    EXPECT_EQ(axes[14].positiveButton, 333);
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());

    // Emptied first to show that Reset builds the defaults again rather than keeping the current
    // list.
    input->GetAxes().clear();
    input->Reset();
    EXPECT_EQ(input->GetAxes().size(), 15u);
}

TEST_F(InputAxesTest, HorizontalKeysRampSnapAndFallBack)
{
    Press("right", true);
    Frame(0.1f);
    // The value climbs by 3 per second, so 0.1 s gives 0.3, while rawValue goes straight to the
    // target of 1.
    EXPECT_NEAR(Axis("Horizontal"), 0.3f, 1e-6);
    EXPECT_EQ(input->GetAxes()[0].rawValue, 1.0f);
    input->InputEndFrame();

    // Both held: unchanged.
    Press("a", true);
    Frame(0.1f);
    EXPECT_NEAR(Axis("Horizontal"), 0.3f, 1e-6);
    input->InputEndFrame();
    // With one direction left the ramp goes on from where it stood: 0.3 + 0.3 = 0.6.
    Press("a", false);
    Frame(0.1f);
    EXPECT_NEAR(Axis("Horizontal"), 0.6f, 1e-6);
    input->InputEndFrame();

    Press("right", false);
    Press("left", true);
    // Reversing from 0.6 snaps to 0 and uses up this frame; the ramp to the other side starts in
    // the next one with -0.3.
    Frame(0.1f);
    EXPECT_EQ(Axis("Horizontal"), 0.0f); // snapped
    Frame(0.1f);
    EXPECT_NEAR(Axis("Horizontal"), -0.3f, 1e-6);
    // -0.3 goes to -0.6 and -0.9, then is held at -1 for the remaining frames.
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_EQ(Axis("Horizontal"), -1.0f);

    input->InputEndFrame();
    Press("left", false);
    // Without a key the value falls back at 3 per second, from -1 to -0.7.
    Frame(0.1f);
    EXPECT_NEAR(Axis("Horizontal"), -0.7f, 1e-5);
    // 0.5 s would allow a step of 1.5, more than the 0.7 left, so the value must stop at 0 instead
    // of crossing to the other side.
    Frame(0.5f);
    EXPECT_EQ(Axis("Horizontal"), 0.0f); // stops at 0
}

TEST_F(InputAxesTest, FireButtonsReachFullValueAndZeroWithinOneFrame)
{
    Press("left ctrl", true);
    // One millisecond is enough for the full value, so these axes need a speed of at least 1000
    // per second both ways.
    Frame(0.001f);
    EXPECT_EQ(Axis("Fire1"), 1.0f);
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    // Drops the down bit, so that the release is seen in a frame of its own.
    input->InputEndFrame();
    Press("left ctrl", false);
    Frame(0.001f);
    EXPECT_EQ(Axis("Fire1"), 0.0f);
    EXPECT_TRUE(input->GetButtonUp("Fire1"));

    // The joystick's button of the second "Fire1" axis.
    input->SetKeyState(KeyNameToKeyCode("joystick button 0"), true);
    // No Frame is needed, because button queries read the key bits and not the axis values. The
    // name is case sensitive, as "fire1" below shows.
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    EXPECT_FALSE(input->GetButtonDown("Fire2"));
    EXPECT_FALSE(input->GetButtonDown("fire1"));
}

TEST_F(InputAxesTest, JoystickAxesUseTheDeadZoneTheLimitAndInversion)
{
    struct Case
    {
        int joystick;
        int axis;
        float stick;
        const char* name;
        float expected;
    };
    // Beyond the dead zone of 0.19 the rest is stretched to the full range: (0.595 - 0.19) / 0.81
    // = 0.5. Results are limited to 1, the sign is kept, and "Vertical" is inverted. Joystick 11
    // is the last one accepted.
    const Case cases[] = {
        { 1, 0, 0.1f, "Horizontal", 0.0f },
        { 1, 0, 0.595f, "Horizontal", 0.5f },
        { 2, 0, -0.595f, "Horizontal", -0.5f },
        { 1, 0, 3.0f, "Horizontal", 1.0f },
        { 1, 1, 0.595f, "Vertical", -0.5f },
        { 11, 1, -1.0f, "Vertical", 1.0f },
        { 12, 0, 0.9f, "Horizontal", 0.0f }, // no such joystick
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.joystick << "/" << c.axis << " " << c.stick);
        // Clears the sticks of the previous case, which would otherwise compete in the row for any
        // joystick.
        input->ResetInput();
        input->SetJoystickPosition(c.joystick, c.axis, c.stick);
        Frame(0.02f);
        EXPECT_NEAR(Axis(c.name), c.expected, 1e-5);
    }
}

TEST_F(InputAxesTest, AnyJoystickRowTakesTheLargestMagnitudeAndGetAxisTheStrongestAxis)
{
    input->SetJoystickPosition(1, 0, 0.3f);
    input->SetJoystickPosition(2, 0, -0.5f);
    input->SetJoystickPosition(3, 0, 0.4f);
    Frame(0.02f);
    // Row 0 stands for any joystick and keeps the sign: of 0.3, -0.5 and 0.4, the result is -0.5.
    // An axis or joystick out of range reads as 0.
    EXPECT_EQ(input->GetJoystickPosition(0, 0), -0.5f);
    EXPECT_EQ(input->GetJoystickPosition(0, 20), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(-1, 0), 0.0f);

    // Key axis at 0.3, joystick axis at -0.8.
    input->ResetInput();
    Press("right", true);
    // The dead zone formula backwards: a stick at -0.838 comes out as -0.8.
    input->SetJoystickPosition(1, 0, -(0.19f + 0.8f * 0.81f));
    Frame(0.1f);
    EXPECT_NEAR(input->GetAxes()[0].value, 0.3f, 1e-6);
    // Both "Horizontal" axes are active and the larger magnitude wins, so -0.8 beats 0.3. An
    // unknown name gives 0.
    EXPECT_NEAR(Axis("Horizontal"), -0.8f, 1e-5);
    EXPECT_EQ(Axis("Nothing"), 0.0f);
}

TEST_F(InputAxesTest, MouseAxesScaleTheMovementAndEndFrameClearsIt)
{
    input->SetMouseDelta(Vector3f(10.0f, -4.0f, 2.0f));
    // Called without moving the clock, since mouse movement is scaled by 0.1 and not by time: 10
    // becomes 1.0. The z of the delta feeds the scroll wheel.
    input->ProcessInput();
    EXPECT_FLOAT_EQ(Axis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Axis("Mouse Y"), -0.4f);
    EXPECT_FLOAT_EQ(Axis("Mouse ScrollWheel"), 0.2f);
    input->SetInputString("ab");
    input->SetMousePosition(Vector2f(5, 6));
    // Movement and typed text belong to one frame and are cleared; the mouse position is kept.
    input->InputEndFrame();
    Frame(0.02f);
    EXPECT_EQ(Axis("Mouse X"), 0.0f);
    EXPECT_EQ(input->GetInputString(), "");
    EXPECT_EQ(input->GetMousePosition().x, 5.0f);
}

TEST_F(InputAxesTest, KeyBitsOfOneFrame)
{
    const int space = KeyNameToKeyCode("space");
    // A key pressed and released within one frame still reads as held until the frame ends, so a
    // short tap is not lost.
    input->SetKeyState(space, true);
    input->SetKeyState(space, false);
    EXPECT_TRUE(input->GetKeyDown(space));
    EXPECT_TRUE(input->GetKeyUp(space));
    EXPECT_TRUE(input->GetKey(space));
    input->InputEndFrame();
    EXPECT_FALSE(input->GetKey(space));

    input->SetKeyState(space, true);
    // Ending the frame removes the down bit but leaves the key held.
    input->InputEndFrame();
    input->SetKeyState(space, true); // already held: no second down
    EXPECT_FALSE(input->GetKeyDown(space));
    EXPECT_TRUE(input->GetKey(space));
    EXPECT_FALSE(input->GetKey(0));
    input->SetKeyState(5000, true); // out of range: ignored
    EXPECT_FALSE(input->GetKey(5000));

    input->SetMouseDelta(Vector3f(1, 1, 1));
    // Unlike InputEndFrame, this lets go of held keys as well.
    input->ResetInput();
    EXPECT_FALSE(input->GetKey(space));
    EXPECT_EQ(input->GetMouseDelta().x, 0.0f);
    // Mouse buttons are ordinary key codes counted from kMouseButtonKeyCode, so this is button 1.
    input->SetKeyState(kMouseButtonKeyCode + 1, true);
    EXPECT_TRUE(input->GetMouseButtonDown(1));
    EXPECT_TRUE(input->GetMouseButton(1));
    EXPECT_FALSE(input->GetMouseButton(0));
}

TEST_F(InputAxesTest, ButtonQueriesIgnoreAxesOfOtherTypes)
{
    InputAxis mouse("Custom");
    mouse.type = InputAxis::kMouseMovement;
    mouse.positiveButton = KeyNameToKeyCode("k");
    InputAxis keys("Custom");
    keys.negativeButton = KeyNameToKeyCode("j");
    // Both axes share a name and the mouse one comes first, so the query has to skip it and go on
    // to the next.
    input->GetAxes().push_back(mouse);
    input->GetAxes().push_back(keys);

    input->SetKeyState(KeyNameToKeyCode("k"), true);
    EXPECT_FALSE(input->GetButtonDown("Custom"));
    // The negative button counts for button queries just like the positive one.
    input->SetKeyState(KeyNameToKeyCode("j"), true);
    EXPECT_TRUE(input->GetButtonDown("Custom"));
    input->InputEndFrame();
    input->SetKeyState(KeyNameToKeyCode("j"), false);
    EXPECT_TRUE(input->GetButtonUp("Custom"));
}
