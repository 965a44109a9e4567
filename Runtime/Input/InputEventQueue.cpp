/*
 * Turns touches into an emulated mouse and keeps the resulting input events in one first-in,
 * first-out queue. UpdateMouseFromTouches writes mouse key states, position and delta into the
 * InputManager, then SendMouseMoveEvents compares the buttons with the previous call and pushes
 * move, drag and button events. File-level statics carry the finger count, average position and
 * button states from one call to the next, so calls must follow frame order.
 */
#include "Runtime/Input/InputEventQueue.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

namespace
{
    InputEventQueue* s_Queue;


    int s_PreviousFingerCount = 0;
    Vector2f s_PreviousAverage;
    bool s_PreviousDown[2] = { false, false };

    void CreateQueue()
    {
        // GetInputEventQueue may have made the queue before this callback runs; replacing it here
        // would lose its events.
        if (s_Queue == nullptr)
            s_Queue = new InputEventQueue();
    }
    void DestroyQueue()
    {
        delete s_Queue;
        s_Queue = nullptr;
    }
    const RuntimeInitCleanupRegistration s_QueueCallbacks =
        AddRuntimeInitCleanupCallback(RuntimeInitCleanupRegistration(), &CreateQueue, &DestroyQueue, 0);
}

void InputEventQueue::Push(const InputEvent& event)
{
    if (event.type == InputEvent::kNewEventType)
        return;
    m_Events.push_back(event);
}

bool InputEventQueue::Pop(InputEvent& event)
{
    if (m_Events.empty())
        return false;
    event = m_Events.front();
    m_Events.pop_front();
    return true;
}

InputEventQueue& GetInputEventQueue()
{
    if (s_Queue == nullptr)
        CreateQueue();
    return *s_Queue;
}

void ResetMouseEmulation()
{
    // Only the remembered state goes: no up event is pushed for a button that was down.
    s_PreviousFingerCount = 0;
    s_PreviousAverage = Vector2f();
    s_PreviousDown[0] = s_PreviousDown[1] = false;
}

void MakeMouseEvent(InputEvent& event)
{
    event = InputEvent();
    InputManager& input = GetInputManager();
    const Vector2f& position = input.GetMousePosition();
    const Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
    const float screenHeight = screen ? float(screen->GetHeight()) : 0.0f;
    // Events measure y from the top, the InputManager from the bottom: with a height of 480, y 100
    // becomes 380.
    event.mousePosition = Vector2f(position.x, screenHeight - position.y);
    event.delta = Vector2f(input.GetMouseDelta().x, input.GetMouseDelta().y);
    event.pressure = 1.0f;
    int clicks = 1;
    const int visible = GetActiveTouchCount();
    for (int i = 0; i < visible; ++i)
    {
        TouchRecord touch;
        if (GetTouch(i, touch))
            clicks = std::max(clicks, touch.tapCount);
    }
    event.clickCount = clicks;
}

void SendMouseButtonEvent(int button, bool down)
{
    InputEventQueue& queue = GetInputEventQueue();
    InputEvent event;
    MakeMouseEvent(event);
    event.button = button;
    event.type = down ? 0 : 1;
    queue.Push(event);
    // A release therefore queues two events and a press one.
    if (!down)
    {
        // A second up far outside the screen.
        InputEvent far;
        far.type = 1;
        far.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        queue.Push(far);
    }
}

void SendMouseMoveEvents(const bool down[3])
{
    const Vector3f& delta = GetInputManager().GetMouseDelta();
    // The squared length is compared, so movement up to 0.001 counts as standing still.
    if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z > 0.000001f)
    {
        InputEvent event;
        MakeMouseEvent(event);
        event.type = 2;
        event.button = 0;
        // A drag needs the button down in both this call and the last. Movement in the call that
        // presses or releases it goes out as a plain move, ahead of the button event.
        if (down[0] && s_PreviousDown[0])
            event.type = 3;
        // Checked second, so button 1 wins when both are dragged.
        if (down[1] && s_PreviousDown[1])
        {
            event.type = 3;
            event.button = 1;
        }
        GetInputEventQueue().Push(event);
    }
    for (int button = 0; button < 2; ++button)
    {
        if (down[button] != s_PreviousDown[button])
        {
            SendMouseButtonEvent(button, down[button]);
            // Remembering the new state makes each change send its events once.
            s_PreviousDown[button] = down[button];
        }
    }
}

void MoveMouseWithoutButtons(const Vector2f& position)
{
    InputManager& input = GetInputManager();
    // Copied by value, because GetMousePosition returns a reference to the member that the next
    // line overwrites.
    const Vector2f last = input.GetMousePosition();
    input.SetMousePosition(position);
    input.SetMouseDelta(Vector3f(position.x - last.x, position.y - last.y, 0.0f));
    s_PreviousAverage = position;
    const bool none[3] = { false, false, false };
    SendMouseMoveEvents(none);
}

void UpdateMouseFromTouches()
{
    InputManager& input = GetInputManager();
    bool down[3];
    for (int i = 0; i < 3; ++i)
    {
        const int fingers = CountHeldTouches();
        down[i] = i < fingers;
        if (input.GetSimulateMouseWithTouches())
        {
            // One finger holds button 0, two hold 0 and 1, three or more all three. Only buttons
            // the previous fingers held are released: going from two to one releases button 1
            // (code 324).
            if (i < fingers)
                input.SetKeyState(kMouseButtonKeyCode + i, true);
            else if (i < s_PreviousFingerCount)
                input.SetKeyState(kMouseButtonKeyCode + i, false);
        }
    }
    s_PreviousFingerCount = CountHeldTouches();

    const int visible = GetActiveTouchCount();
    Vector2f sum;
    int count = 0;
    for (int i = 0; i < visible; ++i)
    {
        TouchRecord touch;
        if (!GetTouch(i, touch))
            continue;
        sum.x += touch.position.x;
        sum.y += touch.position.y;
        ++count;
    }
    // Without a readable touch the position stays and no division by zero occurs. Touches at (100,
    // 200) and (300, 400) put the mouse at (200, 300).
    if (count > 0)
    {
        const Vector2f average(sum.x / float(count), sum.y / float(count));
        input.SetMousePosition(average);
        input.SetMouseDelta(Vector3f(average.x - s_PreviousAverage.x, average.y - s_PreviousAverage.y, 0.0f));
        s_PreviousAverage = average;
    }
    SendMouseMoveEvents(down);
}
