/*
 * Reads a text script of input events and plays it into the running game frame by frame. Parse
 * turns the lines into one sorted event list and a list of log texts to wait for; each "after"
 * line opens a new section whose frames count from the moment its text is found. ObserveLogLine
 * marks those texts as found, and FeedFrame uses that progress to pick the events due in a frame
 * and hands them to Send. A mutex guards the progress shared by the two, and Finished tells at the
 * end of the run whether a text is still awaited.
 */
#include "Classes/Main/InputScript.h"

#include "Classes/Main/ShellProcess.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/UI/AlertLayer.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Input/InputEventQueue.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/PlayerClock.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Nerra
{
    namespace
    {
        // The engine's key codes of Return, the keypad's Enter, Backspace and Delete.
        constexpr int kReturnKeyCode = 13;
        constexpr int kEnterKeyCode = 271;
        constexpr int kBackspaceKeyCode = 8;
        constexpr int kDeleteKeyCode = 127;

        // A whole decimal number in [low, high], digits only.
        bool ReadInt(const std::string& word, long long low, long long high, int& value)
        {
            // At most 12 digits keeps strtoll far from overflow, so the range check below sees the
            // true number. A sign, a space or a decimal point refuses the word.
            if (word.empty() || word.size() > 12 || word.find_first_not_of("0123456789") != std::string::npos)
                return false;
            const long long number = std::strtoll(word.c_str(), nullptr, 10);
            if (number < low || number > high)
                return false;
            value = int(number);
            return true;
        }

        bool ReadCoordinate(const std::string& word, float& value)
        {
            if (word.empty())
                return false;
            // strtof sets errno on a range error but does not clear it, so an old error would
            // refuse a good number. The end check refuses "12px", and the finite check refuses
            // "inf" and "nan", which strtof accepts.
            errno = 0;
            char* end = nullptr;
            const float number = std::strtof(word.c_str(), &end);
            if (errno != 0 || *end != '\0' || !std::isfinite(number))
                return false;
            value = number;
            return true;
        }

        // A file name of its own: no folder, not empty, not a dot name.
        bool IsPlainFileName(const std::string& name)
        {
            // The ".png" ending is added later, so the 200 characters count the name without it.
            return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                name.find('\0') == std::string::npos && name.size() <= 200;
        }

        // The carriage return is among the trimmed characters because Load reads the file in
        // binary mode, which leaves the one of a Windows line ending in place. A blank text gives
        // an empty string.
        std::string Trim(const std::string& text)
        {
            const size_t first = text.find_first_not_of(" \t\r");
            if (first == std::string::npos)
                return std::string();
            const size_t last = text.find_last_not_of(" \t\r");
            return text.substr(first, last - first + 1);
        }

        // Empty when the line is good.
        std::string ParseLine(const std::string& line, InputScriptEvent& event)
        {
            // Expects a trimmed line that is not empty. On an error the event may be half filled,
            // so the caller has to drop it. A line with a frame alone leaves the verb empty and
            // ends at the unknown event message.
            std::istringstream words(line);
            std::string frameWord, verb;
            words >> frameWord >> verb;
            if (!ReadInt(frameWord, 1, INT_MAX, event.frame))
                return "the frame '" + frameWord + "' is not a whole number from 1";
            if (verb == "text" || verb == "shot")
            {
                // The rest of the line after one space, as it stands.
                const size_t at = line.find(verb, line.find(frameWord) + frameWord.size()) + verb.size();
                // The search for the verb starts behind the frame word, and one separator after
                // the verb is skipped. In "10 text  hi" the verb ends at index 7 and the rest
                // starts at 8, so the second space is typed too.
                std::string rest = at < line.size() ? line.substr(at + 1) : std::string();
                if (!rest.empty() && rest.back() == '\r')
                    rest.pop_back();
                event.kind = verb == "text" ? InputScriptEvent::kText : InputScriptEvent::kShot;
                // Spaces in front of a typed text are kept, those around a file name are not.
                event.text = verb == "shot" ? Trim(rest) : rest;
                if (event.kind == InputScriptEvent::kText && event.text.empty())
                    return "text needs a string to type";
                if (event.kind == InputScriptEvent::kShot && !IsPlainFileName(event.text))
                    return "a shot needs a file name without folders";
                return std::string();
            }
            // The other verbs take words split at white space, and their exact number is checked
            // so that a stray word is an error.
            std::vector<std::string> rest;
            for (std::string word; words >> word;)
                rest.push_back(word);
            if (verb == "end")
            {
                event.kind = InputScriptEvent::kEnd;
                if (!rest.empty())
                    return "end takes nothing after it";
                return std::string();
            }
            if (verb == "key")
            {
                event.kind = InputScriptEvent::kKey;
                if (rest.size() != 2)
                    return "key needs a code and down or up";
                if (!ReadInt(rest[0], 0, kKeyCodeCount - 1, event.key))
                    return "the key code '" + rest[0] + "' is not one of 0 to " + std::to_string(kKeyCodeCount - 1);
                if (rest[1] != "down" && rest[1] != "up")
                    return "a key goes down or up, not '" + rest[1] + "'";
                event.down = rest[1] == "down";
                return std::string();
            }
            if (verb == "focus")
            {
                event.kind = InputScriptEvent::kFocus;
                if (rest.size() != 1 || (rest[0] != "lost" && rest[0] != "gained"))
                    return "focus is lost or gained";
                // The flag of a key press is used again here: true stands for focus gained.
                event.down = rest[0] == "gained";
                return std::string();
            }
            if (verb == "hover")
            {
                event.kind = InputScriptEvent::kHover;
                if (rest.size() != 2)
                    return "hover needs a point x y";
                if (!ReadCoordinate(rest[0], event.x) || !ReadCoordinate(rest[1], event.y))
                    return "the point '" + rest[0] + " " + rest[1] + "' is not two numbers";
                return std::string();
            }
            // The verbs left are touches, which differ in their phases alone. A tap holds two, so
            // its press and release go out in the same frame.
            event.kind = InputScriptEvent::kTouch;
            if (verb == "tap")
                event.phases = { kTouchBegan, kTouchEnded };
            else if (verb == "down")
                event.phases = { kTouchBegan };
            else if (verb == "move")
                event.phases = { kTouchMoved };
            else if (verb == "up")
                event.phases = { kTouchEnded };
            else
                return "unknown event '" + verb + "' (tap, down, move, up, hover, key, text, focus, shot or end)";
            if (rest.size() != 3)
                return verb + " needs a finger and a point x y";
            if (!ReadInt(rest[0], 0, InputScript::kFingerCount - 1, event.finger))
                return "the finger '" + rest[0] + "' is not one of 0 to " + std::to_string(InputScript::kFingerCount - 1);
            if (!ReadCoordinate(rest[1], event.x) || !ReadCoordinate(rest[2], event.y))
                return "the point '" + rest[1] + " " + rest[2] + "' is not two numbers";
            return std::string();
        }

        // Touch times on the player clock, so that a stepped run times its touches by its frames.
        double Now()
        {
            return GetPlayerClockSeconds();
        }
    }

    // Resets all progress first, so one object can parse again. It takes no lock, so no log line
    // may be observed from another thread meanwhile.
    bool InputScript::Parse(const std::string& text, std::string& error)
    {
        m_Events.clear();
        m_Waits.clear();
        m_Next = 0;
        m_LastShotFrame = 0;
        m_Ended = false;
        m_ShotInFlight = nullptr;
        m_ShotInFlightPath.clear();
        m_CurrentFrame = 0;
        m_Found = 0;
        m_FoundFrames.clear();
        std::istringstream lines(text);
        int number = 0;
        // A failed parse leaves no events and no waits. The line is passed by value because
        // clearing m_Events destroys the event that some callers read it from.
        auto fail = [&](int line, const std::string& reason) {
            error = "input script line " + std::to_string(line) + ": " + reason;
            m_Events.clear();
            m_Waits.clear();
            return false;
        };
        for (std::string line; std::getline(lines, line);)
        {
            ++number;
            const std::string content = Trim(line);
            if (content.empty() || content[0] == '#')
                continue;
            // The word must end after "after": "afterwards 5" goes on to ParseLine and is refused
            // there for its frame.
            if (content.compare(0, 5, "after") == 0 && (content.size() == 5 || content[5] == ' ' || content[5] == '\t'))
            {
                InputScriptWait wait;
                wait.line = number;
                // The last word is the limit and all before it is the text, so the text may hold
                // spaces: "after level ready 300" waits for "level ready" for 300 frames. In
                // "after 300" the text is empty, which is an error.
                const size_t last = content.find_last_of(" \t");
                if (last == std::string::npos || last < 5)
                    return fail(number, "after needs a text and a limit in frames");
                wait.text = Trim(content.substr(5, last - 5));
                const std::string limit = content.substr(last + 1);
                if (wait.text.empty())
                    return fail(number, "after needs a text and a limit in frames");
                if (!ReadInt(limit, 1, INT_MAX, wait.limit))
                    return fail(number, "the limit '" + limit + "' is not a whole number of frames from 1");
                m_Waits.push_back(std::move(wait));
                continue;
            }
            InputScriptEvent event;
            event.line = number;
            // The section is the number of "after" lines above the event: 0 counts from the start
            // of the run, 2 from the frame in which the second text was found.
            event.section = int(m_Waits.size());
            const std::string reason = ParseLine(content, event);
            if (!reason.empty())
                return fail(number, reason);
            m_Events.push_back(std::move(event));
        }
        // FeedFrame walks the list with one index and relies on this order. The sort must be
        // stable so that events of the same frame keep their order in the script, such as a down
        // before its up.
        std::stable_sort(m_Events.begin(), m_Events.end(), [](const InputScriptEvent& a, const InputScriptEvent& b) {
            return a.section != b.section ? a.section < b.section : a.frame < b.frame;
        });
        // The engine keeps one shot pending: a second in the same frame would replace the first.
        const InputScriptEvent* lastShot = nullptr;
        // After the sort, shots of the same section and frame follow one another among the shots,
        // so comparing with the previous one is enough. Shots of different sections can still meet
        // in one frame; FeedFrame then holds the later one back.
        for (const InputScriptEvent& event : m_Events)
        {
            if (event.kind != InputScriptEvent::kShot)
                continue;
            if (lastShot != nullptr && lastShot->section == event.section && lastShot->frame == event.frame)
                return fail(std::max(lastShot->line, event.line),
                    "frame " + std::to_string(event.frame) + " takes a shot already");
            lastShot = &event;
        }
        // The end stands below every "after" and after every other event.
        for (size_t i = 0; i < m_Events.size(); ++i)
        {
            // The check runs on the sorted list, so frames count as well as lines: "10 end" fails
            // if its section has an event at frame 12. With two "after" lines the end must be in
            // section 2.
            const InputScriptEvent& event = m_Events[i];
            if (event.kind == InputScriptEvent::kEnd &&
                (i + 1 != m_Events.size() || size_t(event.section) != m_Waits.size()))
                return fail(event.line, "end must come after every other event and every after");
        }
        return true;
    }

    // An empty file is no error: it gives a script without events.
    bool InputScript::Load(const std::string& path, std::string& error)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
        {
            error = "cannot read the input script " + path;
            return false;
        }
        std::ostringstream text;
        text << file.rdbuf();
        return Parse(text.str(), error);
    }

    bool InputScript::HasShots() const
    {
        return std::any_of(m_Events.begin(), m_Events.end(),
            [](const InputScriptEvent& event) { return event.kind == InputScriptEvent::kShot; });
    }

    bool InputScript::Ended() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Ended;
    }

    // Tests the line for the next awaited text alone, and one line can satisfy one wait at most. A
    // later text that shows up too early is not remembered. Each match adds one entry to
    // m_FoundFrames, so its size stays equal to m_Found.
    void InputScript::ObserveLogLine(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Found < m_Waits.size() && line.find(m_Waits[m_Found].text) != std::string::npos)
        {
            m_FoundFrames.push_back(m_CurrentFrame);
            ++m_Found;
        }
    }

    // Needs m_Mutex held. Answers false while the text that opens the event's section has not been
    // found. With the text found in frame 120, an event at frame 30 of that section is due in
    // frame 150.
    bool InputScript::DueFrame(const InputScriptEvent& event, int& frame) const
    {
        if (event.section == 0)
        {
            frame = event.frame;
            return true;
        }
        if (size_t(event.section) > m_Found)
            return false;
        // Added as long long and capped, because both parts can be near INT_MAX.
        const long long due = (long long)m_FoundFrames[size_t(event.section) - 1] + event.frame;
        frame = int(std::min<long long>(due, INT_MAX));
        return true;
    }

    // The frame from which a wait's limit counts: that of the last event before its "after", or
    // the start of the section if it has none. Needs m_Mutex held and every earlier wait found, or
    // the m_FoundFrames entry would not exist.
    int InputScript::WaitStart(size_t wait) const
    {
        long long start = wait == 0 ? 0 : m_FoundFrames[wait - 1];
        int last = 0;
        for (const InputScriptEvent& event : m_Events)
            if (size_t(event.section) == wait)
                last = std::max(last, event.frame);
        return int(std::min<long long>(start + last, INT_MAX));
    }

    // Expects rising frame numbers. An event whose frame was passed over is still sent, late. When
    // a wait runs out it answers false, and what was gathered for that frame is not sent.
    bool InputScript::FeedFrame(int frame, NerraView* view, const std::string& screenshotFolder, std::string& error)
    {
        // What is due is taken under the lock and sent without it: sending can log.
        std::vector<const InputScriptEvent*> due;
        {
            // ObserveLogLine locks the same mutex, and std::mutex cannot be locked twice by one
            // thread, so the lock must be released before Send runs.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_CurrentFrame = frame;
            // The last shot's frame has been presented: captured, still waiting, or replaced by the scene's
            // own screenshot, which took that frame; then it is taken in this one.
            if (m_ShotInFlight != nullptr)
            {
                // Until the captured path matches, the shot stays in flight and m_LastShotFrame is
                // moved to the current frame, which stops a new shot below from replacing it.
                if (GetLastCapturedScreenshotPath() == m_ShotInFlightPath)
                    m_ShotInFlight = nullptr;
                else if (!IsScreenshotQueued())
                {
                    due.push_back(m_ShotInFlight);
                    m_LastShotFrame = frame;
                }
                else
                    m_LastShotFrame = frame;
            }
            for (; m_Next < m_Events.size(); ++m_Next)
            {
                const InputScriptEvent& event = m_Events[m_Next];
                int at = 0;
                // Stops instead of skipping, so nothing overtakes an earlier event. An event of a
                // later section therefore also waits for all events of the sections before it.
                if (!DueFrame(event, at) || at > frame)
                    break;
                // The end is held back while this frame still has something to send, so it comes
                // at least one frame after the last event.
                if (event.kind == InputScriptEvent::kEnd)
                {
                    // The last shot is taken before the run ends.
                    if (m_ShotInFlight != nullptr || !due.empty())
                        break;
                    m_Ended = true;
                    continue;
                }
                if (event.kind == InputScriptEvent::kShot)
                {
                    // The shot and all events behind it wait for a later frame. The initial 0
                    // blocks no first shot, since events are due from frame 1 on.
                    if (m_LastShotFrame == frame)
                        break;
                    m_LastShotFrame = frame;
                    m_LastShotName = event.text;
                    m_ShotInFlight = &event;
                    // Must be built just as Send builds it, because the capture is recognised by
                    // comparing the two paths.
                    m_ShotInFlightPath = AppendPathName(screenshotFolder, event.text + ".png");
                }
                due.push_back(&event);
            }
            if (m_Found < m_Waits.size())
            {
                const size_t wait = m_Found;
                // The limit is judged only once every event before the "after" has been taken,
                // since one of them may cause the awaited text.
                const bool before = m_Next == m_Events.size() || size_t(m_Events[m_Next].section) > wait;
                // With the last event at frame 40 of section 0 and a limit of 300, frame 340 still
                // passes and frame 341 fails.
                const long long end = (long long)WaitStart(wait) + m_Waits[wait].limit;
                if (before && frame > end)
                {
                    error = "input script line " + std::to_string(m_Waits[wait].line) + ": '" + m_Waits[wait].text +
                        "' did not appear within " + std::to_string(m_Waits[wait].limit) + " frames";
                    return false;
                }
            }
        }
        for (const InputScriptEvent* event : due)
            Send(*event, view, screenshotFolder);
        return true;
    }

    // Looks at the awaited texts alone: a script without waits passes, and events not yet sent do
    // not count.
    bool InputScript::Finished(std::string& error) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Found >= m_Waits.size())
            return true;
        const InputScriptWait& wait = m_Waits[m_Found];
        error = "input script line " + std::to_string(wait.line) + ": the run ended before '" + wait.text + "' appeared";
        return false;
    }

    void InputScript::Send(const InputScriptEvent& event, NerraView* view, const std::string& screenshotFolder)
    {
        switch (event.kind)
        {
        case InputScriptEvent::kTouch:
        {
            if (view == nullptr)
                break;
            // Script points are in pixels and the view takes its own units: at a scale of 2, the
            // point 640 300 becomes 320 150. A scale of zero or less counts as 1, which avoids a
            // division by zero.
            const float scale = view->contentScaleFactor() > 0.0f ? view->contentScaleFactor() : 1.0f;
            for (int phase : event.phases)
                SendViewTouch(view, event.finger, phase, Vector2f(event.x / scale, event.y / scale), Now(), 1);
            break;
        }
        case InputScriptEvent::kHover:
        {
            if (view == nullptr)
                break;
            // The engine's mouse is in pixels from the bottom left.
            const float scale = view->contentScaleFactor() > 0.0f ? view->contentScaleFactor() : 1.0f;
            // Script points count from the top, so y is turned over: a view 480 high at a scale of
            // 2 has 960 pixels, and y 100 becomes 860.
            MoveMouseWithoutButtons(Vector2f(event.x, view->bounds().height * scale - event.y));
            break;
        }
        case InputScriptEvent::kKey:
        {
            // An alert that shows takes its keys, as the system's alert window does.
            if (SendKeyToAlerts(event.key, event.down))
                break;
            // Set for presses and releases alike, while the keyboard below reacts to presses only.
            GetInputManager().SetKeyState(event.key, event.down);
            // Return, Enter, Backspace and Delete also reach the keyboard that shows, as a window's keys do.
            SystemKeyboard& keyboard = SystemKeyboard::shared();
            if (!event.down || !keyboard.isShown())
                break;
            if (event.key == kReturnKeyCode || event.key == kEnterKeyCode)
                keyboard.pressDone();
            else if (event.key == kBackspaceKeyCode || event.key == kDeleteKeyCode)
                keyboard.deleteBackward();
            break;
        }
        case InputScriptEvent::kText:
        {
            // Without a shown keyboard the text is logged and dropped, and the run goes on.
            SystemKeyboard& keyboard = SystemKeyboard::shared();
            if (keyboard.isShown())
                keyboard.typeText(event.text);
            else
                ShellSystemLog("input script line %d: no text field has the keyboard; the text is dropped\n", event.line);
            break;
        }
        case InputScriptEvent::kFocus:
            // Without a handler the event does nothing.
            if (m_FocusHandler)
                m_FocusHandler(event.down);
            break;
        case InputScriptEvent::kShot:
            RequestScreenshot(AppendPathName(screenshotFolder, event.text + ".png"));
            break;
        // FeedFrame handles the end itself and does not pass it on.
        case InputScriptEvent::kEnd:
            break;
        }
    }
}
