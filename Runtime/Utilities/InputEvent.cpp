#include "Runtime/Utilities/InputEvent.h"

#include <cstring>

namespace
{
    char* CopyCommandName(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        const size_t length = std::strlen(name);
        char* copy = new char[length + 1];
        std::memcpy(copy, name, length + 1);
        return copy;
    }
}

InputEvent::InputEvent()
    : type(kNewEventType), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0), pressure(0.0f),
      clickCount(0), character(0), keyCode(0), commandName(nullptr)
{
}

InputEvent::~InputEvent()
{
    delete[] commandName;
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount), character(other.character),
      keyCode(other.keyCode), commandName(CopyCommandName(other.commandName))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Copied before the old name is freed, so that assigning a record to itself keeps its name.
    char* name = CopyCommandName(other.commandName);
    delete[] commandName;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    commandName = name;
    return *this;
}

void InputEvent::SetCommandName(const char* name)
{
    char* copy = CopyCommandName(name);
    delete[] commandName;
    commandName = copy;
}
