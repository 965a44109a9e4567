#pragma once
// The native record behind the script Event: a value type that owns its command name.

#include "Runtime/Math/Vector2.h"

#include <cstdint>

struct InputEvent
{
    enum { kNewEventType = 11 };

    int32_t type;
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    // NUL-terminated, owned by the record; null when there is none.
    char* commandName;

    InputEvent();
    ~InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);

    // Replaces the command name with a copy of name (null clears it).
    void SetCommandName(const char* name);
};
