// The GUI manager without behaviours: the frame's queued events keep the last one (a mouse move too) for
// the repaint, which carries its position and modifiers as type 7; nothing runs and the mouse counts as unused.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEventQueue.h"

namespace
{
    InputEvent MouseEvent(int type, float x, float y, int modifiers = 0)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.modifiers = modifiers;
        return event;
    }

    TEST(GUIManager, TheRepaintIsMadeFromTheFramesLastEvent)
    {
        InitGUIManager();
        GUIManager& manager = GetGUIManager();
        manager.SetMouseUsed(true);
        InputEventQueue& queue = GetInputEventQueue();
        queue.Clear();
        queue.Push(MouseEvent(kGUIMouseDown, 1, 2));
        queue.Push(MouseEvent(kGUIMouseUp, 3, 4));
        queue.Push(MouseEvent(kGUIMouseMove, 5, 6, 2));
        manager.SendQueuedEvents();
        EXPECT_EQ(manager.GetLastEvent().type, kGUIMouseMove);
        EXPECT_EQ(manager.GetLastEvent().mousePosition.x, 5.0f);
        EXPECT_FALSE(manager.GetMouseUsed()) << "no behaviour: nothing used the mouse";
        // The mouse move never reached a pass: the state's event is the mouse up.
        EXPECT_EQ(GetGUIState().event->type, kGUIMouseUp);
        EXPECT_EQ(GetGUIState().event->mousePosition.x, 3.0f);

        manager.Repaint();
        EXPECT_EQ(GetGUIState().event->type, kGUIRepaint);
        EXPECT_EQ(GetGUIState().event->mousePosition.x, 5.0f);
        EXPECT_EQ(GetGUIState().event->mousePosition.y, 6.0f);
        EXPECT_EQ(GetGUIState().event->modifiers, 2);
        EXPECT_EQ(manager.GetLastEvent().type, kGUIMouseMove) << "the repaint works on a copy";

        // An empty queue keeps the last event.
        queue.Clear();
        manager.SendQueuedEvents();
        EXPECT_EQ(manager.GetLastEvent().mousePosition.x, 5.0f);
        CleanupGUIManager();
    }
}
