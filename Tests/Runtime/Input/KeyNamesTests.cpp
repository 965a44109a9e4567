/*
 * Checks the table between key codes and key names in both directions: chosen pairs, codes and
 * names that have no partner, and then every code below kKeyCodeCount. A missing partner is an
 * empty name one way and code 0 the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Input/KeyNames.h"

TEST(KeyNames, NamesAndCodesMatchBothWays)
{
    struct Case
    {
        int code;
        const char* name;
    };
    // Joystick n starts at 330 + 20 * n: "joystick 3 button 7" is 390 + 7 = 397. The block at 330
    // itself is for any joystick and has no number in its name.
    const Case cases[] = {
        { 8, "backspace" }, { 13, "return" }, { 27, "escape" }, { 32, "space" }, { 33, "!" }, { 34, "\"" },
        { 36, "$" }, { 38, "&" }, { 48, "0" }, { 57, "9" }, { 64, "@" }, { 91, "[" }, { 92, "\\" }, { 96, "`" },
        { 97, "a" }, { 122, "z" }, { 127, "delete" }, { 160, "world 0" }, { 255, "world 95" }, { 256, "[0]" },
        { 265, "[9]" }, { 266, "[.]" }, { 270, "[+]" }, { 271, "enter" }, { 272, "equals" }, { 273, "up" },
        { 276, "left" }, { 281, "page down" }, { 282, "f1" }, { 296, "f15" }, { 300, "numlock" },
        { 306, "left ctrl" }, { 310, "left cmd" }, { 313, "alt gr" }, { 322, "undo" }, { 323, "mouse 0" },
        { 329, "mouse 6" }, { 330, "joystick button 0" }, { 349, "joystick button 19" },
        { 350, "joystick 1 button 0" }, { 397, "joystick 3 button 7" }, { 569, "joystick 11 button 19" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(KeyCodeToName(c.code), c.name) << c.code;
        EXPECT_EQ(KeyNameToKeyCode(c.name), c.code) << c.name;
    }
}

TEST(KeyNames, CodesWithoutNamesAndNamesOutsideTheTable)
{
    for (int code : { 0, 1, 7, 10, 11, 14, 18, 20, 26, 28, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299, 570, -1 })
        EXPECT_EQ(KeyCodeToName(code), "") << code;
    // Names must match exactly, including case and single spaces, and numbers just past a range
    // are refused.
    for (const char* name : { "Space", "left  ctrl", "A", "joystick 0 button 1", "joystick 12 button 0", "", "f16",
             "world 96", "mouse 7" })
        EXPECT_EQ(KeyNameToKeyCode(name), 0) << name;
}

TEST(KeyNames, EveryNamedCodeIsUnique)
{
    int named = 0;
    // Starts at 1 because 0 is the answer for an unknown name.
    for (int code = 1; code < kKeyCodeCount; ++code)
    {
        const std::string name = KeyCodeToName(code);
        if (name.empty())
            continue;
        ++named;
        // If two codes shared a name, one of them would not come back as itself.
        EXPECT_EQ(KeyNameToKeyCode(name), code) << name;
    }
    // 7 + 31 + 32 + 1 + 96 + 17 + 9 + 15 + 23 + 7 + 240
    EXPECT_EQ(named, 478);
}
