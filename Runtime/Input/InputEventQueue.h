#pragma once
// The process-wide queue of input events and the mouse emulated from the touch slots (TouchInput.h).

#include <cstddef>
#include <deque>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/InputEvent.h"

class InputEventQueue
{
public:
    // Events of type 11 are not stored.
    void Push(const InputEvent& event);
    bool Pop(InputEvent& event);
    void Clear() { m_Events.clear(); }
    size_t Size() const { return m_Events.size(); }
    InputEvent& At(size_t index) { return m_Events[index]; }

private:
    std::deque<InputEvent> m_Events;
};

// Created and destroyed by runtime initialise and clean-up callbacks.
InputEventQueue& GetInputEventQueue();

// Once per frame after the touch slots were updated.
void UpdateMouseFromTouches();
void MakeMouseEvent(InputEvent& event);
void SendMouseButtonEvent(int button, bool down);
void SendMouseMoveEvents(const bool down[3]);
// A mouse moved with no button held, to a position in pixels from the bottom left: the position and this
// frame's delta, and a move event when it moved.
void MoveMouseWithoutButtons(const Vector2f& position);
// Forgets the emulation state (finger count, average position, button states).
void ResetMouseEmulation();
