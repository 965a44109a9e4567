#pragma once
// The system's alerts over the game: the front alert of the screen (the first shown) is laid out in the view's
// points, drawn over the finished frame before it is presented, and takes the touches and the Return, Enter and
// Escape keys while it shows, so the game hears none of them.

#include "Classes/Nerra/ShellViews.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kit
{
    class UIAlertView;
}

namespace Nerra
{
    // Rectangles in the view's points, origin top left. buttons[i] is the button of index i (the cancel button
    // 0 when there is one): two buttons stand side by side, the cancel button on the left; more stand one
    // above the other, the cancel button last.
    struct AlertLayout
    {
        CGRect panel;
        std::vector<CGRect> buttons;
        // Baselines of the title's line and the message's lines, in points from the panel's top.
        float titleBaseline = 0.0f;
        std::vector<float> messageBaselines;
        std::vector<std::string> messageLines;
    };

    // The alert the screen shows on top, or null.
    std::shared_ptr<Kit::UIAlertView> FrontAlertView();
    AlertLayout LayoutAlertView(const Kit::UIAlertView& alert, CGSize view);
    // The button under the point, or -1.
    int AlertButtonAt(const AlertLayout& layout, float x, float y);

    // A touch of the view's points: true when the alerts take it. A button answers when the finger goes up
    // on the button it went down on. Touches that began before an alert showed stay the game's.
    bool SendTouchToAlerts(int64_t id, int phase, float x, float y, CGSize view, bool gameHasTouch);
    // An engine key code pressed or let go: Return and Enter take the first button after the cancel button
    // (the cancel button when there is no other), Escape the cancel button. True when the alerts take it.
    bool SendKeyToAlerts(int key, bool down);

    // Draws the front alert over the frame in the framebuffer (pixels; the view's points scaled to them), with
    // the screen dimmed under it. Nothing without an alert.
    void DrawAlerts(uint32_t framebuffer, int width, int height, CGSize view);
}
