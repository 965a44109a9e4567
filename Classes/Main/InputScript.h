#pragma once
// The player's scripted input (--input-script): touches, keys, typed text and screenshots, each at the start
// of a numbered frame. One line an event, "#" starts a comment:
//   <frame> tap|down|move|up <finger> <x> <y>   a touch in screen pixels, origin top left (tap: down and up)
//   <frame> key <code> down|up                  a key of the engine's key codes (Escape is 27)
//   <frame> text <string>                       text typed into the field that has the keyboard
//   <frame> shot <name>                         that frame's image as <name>.png in the screenshot folder
// Frames count from 1, as --frames does; a frame takes one shot at most (a shot in frame 1 takes the place of
// the player's own first-frame screenshot).

#include <cstddef>
#include <string>
#include <vector>

namespace Nerra
{
    class NerraView;

    struct InputScriptEvent
    {
        enum Kind
        {
            kTouch,
            kKey,
            kText,
            kShot,
        };
        int line = 0;
        int frame = 0;
        Kind kind = kTouch;
        // Touches: the phases to send this frame (a tap has two), the finger and the point in pixels.
        std::vector<int> phases;
        int finger = 0;
        float x = 0.0f;
        float y = 0.0f;
        int key = 0;
        bool down = false;
        // The typed text, or the shot's file name.
        std::string text;
    };

    class InputScript
    {
    public:
        static constexpr int kFingerCount = 16;

        // False with "input script line N: <reason>" (or the file's problem) in error.
        bool Parse(const std::string& text, std::string& error);
        bool Load(const std::string& path, std::string& error);

        const std::vector<InputScriptEvent>& Events() const { return m_Events; }
        bool HasShots() const;

        // The events of every frame up to this one not yet sent, in frame order, then line order: touches
        // to the view (pixels divided by its scale), keys to the engine's input, text to the keyboard, shots
        // into the folder.
        void FeedFrame(int frame, NerraView* view, const std::string& screenshotFolder);

    private:
        std::vector<InputScriptEvent> m_Events;
        size_t m_Next = 0;
    };
}
