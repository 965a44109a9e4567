#pragma once
// Key codes 1..569 and their names.

#include <string>

enum
{
    kKeyCodeCount = 570,
    kMouseButtonKeyCode = 323,   // + button 0..6
    kJoystickButtonKeyCode = 330,// + 20 * joystick + button
};

// Fills both tables once; later calls do nothing.
void BuildKeyNameTable();
// Frees both tables (the InputManager class clean-up).
void DestroyKeyNameTable();
// 0 for a name that is not in the table; the match is exact.
int KeyNameToKeyCode(const std::string& name);
// The empty string for a code without a name.
std::string KeyCodeToName(int code);
