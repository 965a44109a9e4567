#pragma once
// The player's scripted input (--input-script): touches, keys, typed text and screenshots, each at the start
// of a numbered frame. One line an event, "#" starts a comment:
//   <frame> tap|down|move|up <finger> <x> <y>   a touch in screen pixels, origin top left (tap: down and up)
//   <frame> hover <x> <y>                       the mouse pointer moves to a point without a button held
//   <frame> key <code> down|up                  a key of the engine's key codes (Escape is 27); while the
//                                               keyboard shows, Return (13) and Enter (271) take its Done and
//                                               Backspace (8) and Delete (127) its delete key
//   <frame> text <string>                       text typed into the field that has the keyboard
//   <frame> focus lost|gained                   the application loses the focus (resigns active, the player
//                                               pauses) or regains it (becomes active again)
//   <frame> shot <name>                         that frame's image as <name>.png in the screenshot folder
//   <frame> end                                 the run ends before that frame (as --frames ends it), once the
//                                               last shot has been taken; nothing may follow it
//   after <text> <limit>                        later frames count from the frame in which a log line holding
//                                               the text first appeared
// Frames count from 1, as --frames does; a frame takes one shot at most (a shot in frame 1 takes the place of
// the player's own first-frame screenshot; a shot due in a frame that took one already waits for the next, and
// a shot the scene's own screenshot replaced in its frame is taken again in the next).
// Each "after" looks for its text in the lines logged since the line the "after" before it found (from the
// start for the first). Once the events above it are sent its wait begins; when the text has not appeared
// within <limit> frames of that, or the run ends first, the run fails.

#include <cstddef>
#include <functional>
#include <mutex>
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
            kHover,
            kKey,
            kText,
            kFocus,
            kShot,
            kEnd,
        };
        int line = 0;
        // Counted from the frame the "after" before it found its text (from the start without one).
        int frame = 0;
        // How many "after" lines stand above it.
        int section = 0;
        Kind kind = kTouch;
        // Touches: the phases to send this frame (a tap has two), the finger and the point in pixels (also the
        // hover's point).
        std::vector<int> phases;
        int finger = 0;
        float x = 0.0f;
        float y = 0.0f;
        int key = 0;
        // A key's down, or the focus gained.
        bool down = false;
        // The typed text, or the shot's file name.
        std::string text;
    };

    struct InputScriptWait
    {
        int line = 0;
        std::string text;
        int limit = 0;
    };

    class InputScript
    {
    public:
        static constexpr int kFingerCount = 16;

        // False with "input script line N: <reason>" (or the file's problem) in error.
        bool Parse(const std::string& text, std::string& error);
        bool Load(const std::string& path, std::string& error);

        // In section order, then frame order, then line order.
        const std::vector<InputScriptEvent>& Events() const { return m_Events; }
        const std::vector<InputScriptWait>& Waits() const { return m_Waits; }
        bool HasShots() const;
        // What a focus line does: the application gains (true) or loses it. Without one the line does nothing.
        void SetFocusHandler(std::function<void(bool)> handler) { m_FocusHandler = std::move(handler); }

        // True once the script's "end" was due: the run is over.
        bool Ended() const;

        // A line the engine logged, from any thread: it may be the text the next "after" looks for, which
        // then counts as appeared in the frame last fed.
        void ObserveLogLine(const std::string& line);

        // The events due up to this frame not yet sent, in order: touches to the view (pixels divided by its
        // scale), keys to the engine's input, text to the keyboard, shots into the folder. False, with
        // "input script line N: ..." in error, once an "after" has waited past its limit.
        bool FeedFrame(int frame, NerraView* view, const std::string& screenshotFolder, std::string& error);

        // The name of the shot taken in this frame; empty when it took none.
        std::string ShotTakenIn(int frame) const { return frame == m_LastShotFrame ? m_LastShotName : std::string(); }

        // False, with "input script line N: ..." in error, while an "after" has not found its text: the run
        // ended before the script did.
        bool Finished(std::string& error) const;

    private:
        void Send(const InputScriptEvent& event, NerraView* view, const std::string& screenshotFolder);
        // The frame an event is due in; false while the "after" it follows has not found its text.
        bool DueFrame(const InputScriptEvent& event, int& frame) const;
        // The frame the wait of this "after" begins in, once the one before it has found its text.
        int WaitStart(size_t wait) const;

        std::function<void(bool)> m_FocusHandler;
        std::vector<InputScriptEvent> m_Events;
        std::vector<InputScriptWait> m_Waits;
        size_t m_Next = 0;
        int m_LastShotFrame = 0;
        bool m_Ended = false;
        std::string m_LastShotName;
        // The last shot sent, until its frame is known to have been captured.
        const InputScriptEvent* m_ShotInFlight = nullptr;
        std::string m_ShotInFlightPath;
        // Guard what the log may reach from other threads.
        mutable std::mutex m_Mutex;
        int m_CurrentFrame = 0;
        size_t m_Found = 0;
        // The frame each "after" found its text in, for the first m_Found of them.
        std::vector<int> m_FoundFrames;
    };
}
