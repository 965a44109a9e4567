/*
 * Builds and owns two maps that translate between key codes and names. The code-to-name map is
 * filled first from fixed ranges, and the name-to-code map is then derived from it, so a new key
 * needs adding in one place only. Both lookups build the maps on demand, which makes them usable
 * before the class set-up and again after DestroyKeyNameTable.
 */
#include "Runtime/Input/KeyNames.h"

#include <cstdio>
#include <map>

namespace
{
    std::map<int, std::string>* s_CodeToName;
    std::map<std::string, int>* s_NameToCode;
    bool s_Built = false;

    void Add(int code, const std::string& name)
    {
        (*s_CodeToName)[code] = name;
    }
}

void BuildKeyNameTable()
{
    if (s_Built)
        return;
    s_Built = true;
    if (s_CodeToName == nullptr)
        s_CodeToName = new std::map<int, std::string>();
    if (s_NameToCode == nullptr)
        s_NameToCode = new std::map<std::string, int>();

    Add(8, "backspace");
    Add(9, "tab");
    Add(12, "clear");
    Add(13, "return");
    Add(19, "pause");
    Add(27, "escape");
    Add(32, "space");
    // Printable characters are their own names, so code 49 is "1". Code 37 gets no name.
    for (int c = 33; c <= 64; ++c)
    {
        if (c != 37)
            Add(c, std::string(1, char(c)));
    }
    // Starts after the capitals: codes 65 to 90 have no name, and letters are found in lower case
    // only, "a" being 97.
    for (int c = 91; c <= 122; ++c)
        Add(c, std::string(1, char(c)));
    Add(127, "delete");
    char buffer[100];
    for (int n = 0; n <= 95; ++n)
    {
        snprintf(buffer, sizeof(buffer), "world %d", n);
        Add(160 + n, buffer);
    }
    for (int n = 0; n <= 9; ++n)
    {
        snprintf(buffer, sizeof(buffer), "[%d]", n);
        Add(256 + n, buffer);
    }
    static const char* const kNamed[] = {
        "[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals",                  // 266..272
        "up", "down", "right", "left", "insert", "home", "end", "page up", "page down", // 273..281
    };
    // The position in the list fixes the code, so an entry inserted in the middle would shift the
    // ones after it. The 16 names end at 281, just before "f1" at 282.
    for (int i = 0; i < int(sizeof(kNamed) / sizeof(kNamed[0])); ++i)
        Add(266 + i, kNamed[i]);
    for (int n = 1; n <= 15; ++n)
    {
        snprintf(buffer, sizeof(buffer), "f%d", n);
        Add(281 + n, buffer);
    }
    static const char* const kModifiers[] = {
        "numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl", "left ctrl",
        "right alt", "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr", "compose",
        "help", "print screen", "sys req", "break", "menu", "power", "euro", "undo",             // 300..322
    };
    // These 23 names end at 322, right below "mouse 0" at 323.
    for (int i = 0; i < int(sizeof(kModifiers) / sizeof(kModifiers[0])); ++i)
        Add(300 + i, kModifiers[i]);
    for (int b = 0; b <= 6; ++b)
    {
        snprintf(buffer, sizeof(buffer), "mouse %d", b);
        Add(kMouseButtonKeyCode + b, buffer);
    }
    for (int j = 0; j <= 11; ++j)
    {
        for (int b = 0; b < 20; ++b)
        {
            if (j == 0)
                snprintf(buffer, sizeof(buffer), "joystick button %d", b);
            else
                snprintf(buffer, sizeof(buffer), "joystick %d button %d", j, b);
            // Joystick 2 button 3 is 330 + 40 + 3 = 373, and the last, joystick 11 button 19, is
            // 569, the highest code the key bitsets hold.
            Add(kJoystickButtonKeyCode + 20 * j + b, buffer);
        }
    }

    s_NameToCode->clear();
    // Names have to be unique: if two codes shared one, the higher code would win, as the map runs
    // in ascending order.
    for (const auto& entry : *s_CodeToName)
        (*s_NameToCode)[entry.second] = entry.first;
}

void DestroyKeyNameTable()
{
    delete s_CodeToName;
    delete s_NameToCode;
    s_CodeToName = nullptr;
    s_NameToCode = nullptr;
    // Without this the next lookup would skip the build and use null tables.
    s_Built = false;
}

int KeyNameToKeyCode(const std::string& name)
{
    BuildKeyNameTable();
    std::map<std::string, int>::const_iterator it = s_NameToCode->find(name);
    // 0 cannot be mistaken for a key, as the lowest named code is 8.
    return it == s_NameToCode->end() ? 0 : it->second;
}

std::string KeyCodeToName(int code)
{
    BuildKeyNameTable();
    std::map<int, std::string>::const_iterator it = s_CodeToName->find(code);
    return it == s_CodeToName->end() ? std::string() : it->second;
}
