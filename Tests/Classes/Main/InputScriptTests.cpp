/*
 * Checks the input script, a text of timed events that is parsed once and then fed frame by frame.
 * Parse either fills sorted events and waits or fails with a message naming a line. FeedFrame then
 * delivers what is due, while ObserveLogLine satisfies the "after" waits that split a script into
 * sections, each with its own frame count. The screenshot tests also use the engine's single
 * capture request, the camera window and the screenshot callbacks, which are global and are put
 * back at the end.
 */
#include "Classes/Main/InputScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CaptureScreenshot.h"
#include "Runtime/Input/TouchInput.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    using Nerra::InputScript;
    using Nerra::InputScriptEvent;

    // Covers the accepted syntax in one script: comments, empty lines, a Windows line ending,
    // blanks around a line and exponent notation. Focus, after and end lines have tests of their
    // own.
    TEST(InputScript, ReadsEachKindOfLineAndSortsByFrameKeepingLineOrder)
    {
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse("# a comment\n"
                                 "\n"
                                 "12 tap 0 100 200.5\n"
                                 "3 down 15 0 0\r\n"
                                 "3 move 15 -4 1e3\n"
                                 "  7 key 27 down  \n"
                                 "7 text hello  world\n"
                                 "4 shot before-tap\n"
                                 "12 up 2 5 5\n"
                                 "13 hover 320.5 -2\n",
            error))
            << error;
        const auto& events = script.Events();
        ASSERT_EQ(8u, events.size());
        const int frames[] = { 3, 3, 4, 7, 7, 12, 12, 13 };
        const int lines[] = { 4, 5, 8, 6, 7, 3, 9, 10 };
        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ(frames[i], events[i].frame) << i;
            EXPECT_EQ(lines[i], events[i].line) << i;
        }
        EXPECT_EQ(InputScriptEvent::kTouch, events[0].kind);
        EXPECT_EQ(std::vector<int>{ kTouchBegan }, events[0].phases);
        // Finger 15 is the highest one accepted; the table of bad lines below rejects 16.
        EXPECT_EQ(15, events[0].finger);
        EXPECT_EQ(std::vector<int>{ kTouchMoved }, events[1].phases);
        EXPECT_FLOAT_EQ(-4.0f, events[1].x);
        EXPECT_FLOAT_EQ(1000.0f, events[1].y);
        EXPECT_EQ(InputScriptEvent::kShot, events[2].kind);
        EXPECT_EQ("before-tap", events[2].text);
        EXPECT_EQ(InputScriptEvent::kKey, events[3].kind);
        EXPECT_EQ(27, events[3].key);
        EXPECT_TRUE(events[3].down);
        EXPECT_EQ(InputScriptEvent::kText, events[4].kind);
        EXPECT_EQ("hello  world", events[4].text) << "typed as it stands, inner spaces kept";
        EXPECT_EQ((std::vector<int>{ kTouchBegan, kTouchEnded }), events[5].phases) << "a tap is down and up";
        EXPECT_FLOAT_EQ(200.5f, events[5].y);
        EXPECT_EQ(std::vector<int>{ kTouchEnded }, events[6].phases);
        EXPECT_EQ(InputScriptEvent::kHover, events[7].kind);
        EXPECT_FLOAT_EQ(320.5f, events[7].x);
        EXPECT_FLOAT_EQ(-2.0f, events[7].y);
        EXPECT_TRUE(script.HasShots());
    }

    // Each script here must be rejected as a whole, with a message that starts with the number of
    // the offending line.
    TEST(InputScript, ABadLineIsNamedByItsNumberAndLeavesNoEvents)
    {
        // The rows cover the edges of each rule. 99999999999 does not fit a 32-bit int and must be
        // refused, not wrapped; "nan" and "inf" are refused though C's number parsing accepts
        // them; and "1px" must not pass as 1.
        const struct
        {
            const char* text;
            // Holds the start of the expected message, not all of it. Some rows for a misplaced
            // end stop at "every other event", although the full message goes on.
            const char* error;
        } cases[] = {
            { "1 tap 0 1 1\n0 tap 0 1 1", "input script line 2: the frame '0' is not a whole number from 1" },
            { "x tap 0 1 1", "input script line 1: the frame 'x' is not a whole number from 1" },
            { "99999999999 tap 0 1 1", "input script line 1: the frame '99999999999' is not a whole number from 1" },
            { "1 -2 tap", "input script line 1: unknown event '-2'" },
            { "#\n\n2 swipe 0 1 1", "input script line 3: unknown event 'swipe'" },
            { "1 tap 16 1 1", "input script line 1: the finger '16' is not one of 0 to 15" },
            { "1 tap -1 1 1", "input script line 1: the finger '-1' is not one of 0 to 15" },
            { "1 down 0 1", "input script line 1: down needs a finger and a point x y" },
            { "1 move 0 1 2 3", "input script line 1: move needs a finger and a point x y" },
            { "1 up 0 nan 2", "input script line 1: the point 'nan 2' is not two numbers" },
            { "1 up 0 1 inf", "input script line 1: the point '1 inf' is not two numbers" },
            { "1 tap 0 1px 2", "input script line 1: the point '1px 2' is not two numbers" },
            { "1 hover 5", "input script line 1: hover needs a point x y" },
            { "1 hover 0 5 5", "input script line 1: hover needs a point x y" },
            { "1 hover 5 up", "input script line 1: the point '5 up' is not two numbers" },
            { "1 key 570 down", "input script line 1: the key code '570' is not one of 0 to 569" },
            { "1 key 27 pressed", "input script line 1: a key goes down or up, not 'pressed'" },
            { "1 key 27", "input script line 1: key needs a code and down or up" },
            { "1 focus", "input script line 1: focus is lost or gained" },
            { "1 focus off", "input script line 1: focus is lost or gained" },
            { "1 focus lost gained", "input script line 1: focus is lost or gained" },
            { "1 text", "input script line 1: text needs a string to type" },
            { "1 shot ../outside", "input script line 1: a shot needs a file name without folders" },
            { "1 shot /tmp/x", "input script line 1: a shot needs a file name without folders" },
            { "1 shot ..", "input script line 1: a shot needs a file name without folders" },
            { "1 shot", "input script line 1: a shot needs a file name without folders" },
            { "5 shot a\n2 tap 0 1 1\n5 shot b", "input script line 3: frame 5 takes a shot already" },
            { "after", "input script line 1: after needs a text and a limit in frames" },
            { "after 30", "input script line 1: after needs a text and a limit in frames" },
            { "1 tap 0 1 1\nafter   \t 30", "input script line 2: after needs a text and a limit in frames" },
            { "after ready 0", "input script line 1: the limit '0' is not a whole number of frames from 1" },
            { "after ready soon", "input script line 1: the limit 'soon' is not a whole number of frames from 1" },
            { "after ready\n", "input script line 1: after needs a text and a limit in frames" },
            { "after a 5\n4 shot x\n4 shot y", "input script line 3: frame 4 takes a shot already" },
            { "1 end now", "input script line 1: end takes nothing after it" },
            { "5 end\n6 tap 0 1 1", "input script line 1: end must come after every other event and every after" },
            { "2 tap 0 1 1\n9 end\nafter ready 5", "input script line 2: end must come after every other event" },
            { "4 end\n4 end", "input script line 1: end must come after every other event" },
        };
        // For shots the clash is found even when another line stands between the two, and the
        // later line is named. For a misplaced end it is the end line that is named, not the event
        // or wait that follows it.
        for (const auto& c : cases)
        {
            InputScript script;
            std::string error;
            EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
            // find must return 0, so the message has to begin with the expected text. If it does
            // not occur at all, find gives npos and the check fails too.
            EXPECT_EQ(0u, error.find(c.error)) << c.text << "\n -> " << error;
            // A script such as the first row has a valid line before the bad one. That event must
            // be dropped as well, so a caller that goes on after an error cannot play half a
            // script.
            EXPECT_TRUE(script.Events().empty()) << c.text;
            EXPECT_TRUE(script.Waits().empty()) << c.text;
        }
    }

    // A focus line reaches the handler in its frame, in line order with the frame's other events; without a
    // handler it does nothing.
    TEST(InputScript, FocusLinesReachTheFocusHandlerInTheirFrames)
    {
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse("5 focus gained\n3 focus lost\n5 tap 0 1 1\n", error)) << error;
        ASSERT_EQ(3u, script.Events().size());
        // The line for frame 3 was written second but sorts first. down carries the direction:
        // false for lost, true for gained.
        EXPECT_EQ(InputScriptEvent::kFocus, script.Events()[0].kind);
        EXPECT_FALSE(script.Events()[0].down);
        EXPECT_TRUE(script.Events()[1].down);
        std::vector<std::pair<int, bool>> heard;
        // Declared outside the loop because the handler captures it by reference and notes the
        // frame being fed at the moment it is called.
        int frame = 0;
        script.SetFocusHandler([&](bool gained) { heard.emplace_back(frame, gained); });
        for (frame = 1; frame <= 6; ++frame)
            ASSERT_TRUE(script.FeedFrame(frame, nullptr, std::string(), error)) << error;
        EXPECT_EQ((std::vector<std::pair<int, bool>>{ { 3, false }, { 5, true } }), heard);

        InputScript unhandled;
        ASSERT_TRUE(unhandled.Parse("1 focus lost\n", error)) << error;
        // FeedFrame returns true here: a focus line that nobody listens to is not an error.
        EXPECT_TRUE(unhandled.FeedFrame(1, nullptr, std::string(), error)) << error;
    }

    // Lines below an "after" belong to its section and sort within it; the text is what stands between the
    // word and the limit, inner blanks kept; a shot may share its frame number with one of another section.
    TEST(InputScript, AfterLinesSplitTheScriptIntoSectionsOfTheirOwnFrames)
    {
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse("9 shot first\n"
                                 "2 tap 0 1 1\n"
                                 "after   GameFlow: state  4   600\n"
                                 "9 shot home\n"
                                 "1 tap 0 5 5\n"
                                 "after ready 7\n",
            error))
            << error;
        ASSERT_EQ(2u, script.Waits().size());
        // The last word is the limit and everything before it is the text. So the 4 stays in the
        // text, with its two blanks, and 600 becomes the limit; only the blanks around the text
        // are dropped.
        EXPECT_EQ("GameFlow: state  4", script.Waits()[0].text);
        EXPECT_EQ(600, script.Waits()[0].limit);
        EXPECT_EQ(3, script.Waits()[0].line);
        EXPECT_EQ("ready", script.Waits()[1].text);
        EXPECT_EQ(7, script.Waits()[1].limit);
        const auto& events = script.Events();
        ASSERT_EQ(4u, events.size());
        const int lines[] = { 2, 1, 5, 4 };
        const int sections[] = { 0, 0, 1, 1 };
        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ(lines[i], events[i].line) << i;
            EXPECT_EQ(sections[i], events[i].section) << i;
        }
    }

    // A wait begins once the events above it are due (the frame of the last, counted in its own section) and
    // fails in the first frame past its limit; its text may have been logged before the wait began. Each
    // "after" looks only at the lines after the one the "after" before it found.
    TEST(InputScript, AnAfterFailsPastItsLimitUnlessItsTextWasLogged)
    {
        // Worked through for "no line": the tap is due in frame 3, so the wait covers frames up to
        // 3 + 5 = 8 and fails in 9. With nothing above it, as in "other text", the wait counts
        // from 0 and fails in 6; "steady" does not contain "ready".
        const struct
        {
            const char* name;
            const char* text;
            int logFrame;           // 0: nothing logged
            const char* logged;
            // In "from the found frame" the text appears in frame 7, which becomes frame 0 of the
            // next section. The tap is due in 7 + 10 = 17, its wait lasts to 21, and the failure
            // comes in 22. "one line, two waits" goes 2 + 4 + 3 = 9, so 10.
            int failsIn;            // 0: never, up to frame 40
            const char* error;
        } cases[] = {
            { "no line", "3 tap 0 1 1\nafter ready 5\n", 0, "", 9, "input script line 2: 'ready' did not appear within 5 frames" },
            { "found", "3 tap 0 1 1\nafter ready 5\n", 6, "FrameProbe: ready now", 0, "" },
            { "found early", "3 tap 0 1 1\nafter ready 5\n", 1, "ready", 0, "" },
            { "other text", "after ready 5\n", 2, "steady", 6, "input script line 1: 'ready' did not appear within 5 frames" },
            { "one line, two waits", "after ready 5\n4 tap 0 1 1\nafter ready 3\n", 2, "ready", 10,
                "input script line 3: 'ready' did not appear within 3 frames" },
            { "from the found frame", "after ready 30\n10 tap 0 1 1\nafter never 4\n", 7, "ready", 22,
                "input script line 3: 'never' did not appear within 4 frames" },
        };
        for (const auto& c : cases)
        {
            InputScript script;
            std::string error;
            ASSERT_TRUE(script.Parse(c.text, error)) << c.name << ": " << error;
            std::string before;
            // Every script in the table has a wait, so before the first frame none is finished.
            // The message names the line and the text still waited for, which is what a run that
            // stops early reports.
            EXPECT_FALSE(script.Finished(before)) << c.name;
            EXPECT_EQ(0u, before.find("input script line ")) << before;
            EXPECT_NE(std::string::npos, before.find("the run ended before '")) << before;
            int failedIn = 0;
            for (int frame = 1; frame <= 40 && failedIn == 0; ++frame)
            {
                // Frames are fed first and the log line comes afterwards, so a line logged in
                // frame 7 belongs to frame 7 and is first acted on when frame 8 is fed.
                if (!script.FeedFrame(frame, nullptr, std::string(), error))
                    failedIn = frame;
                if (frame == c.logFrame)
                    script.ObserveLogLine(c.logged);
            }
            EXPECT_EQ(c.failsIn, failedIn) << c.name;
            std::string unfinished;
            // A script counts as finished only when its waits were met, so the expectation needs
            // both no failure and a logged line.
            EXPECT_EQ(c.failsIn == 0 && c.logFrame != 0, script.Finished(unfinished)) << c.name << ": " << unfinished;
            if (c.failsIn != 0)
            {
                EXPECT_EQ(c.error, error) << c.name;
            }
        }
    }

    // The engine keeps one screenshot request: when the scene's own capture replaces the script's shot in its
    // frame, the shot is taken in the next frame instead and the shot due then waits one more.
    TEST(InputScript, AShotTheScenesOwnScreenshotReplacedIsTakenInTheNextFrame)
    {
        ScreenshotCalls calls;
        // Stands in for reading the frame back: it fills the buffer with opaque white, four bytes
        // for each pixel, and so needs no graphics device.
        calls.readFrame = [](int, int, int width, int height, uint8_t* rgba) {
            std::fill(rgba, rgba + size_t(width) * size_t(height) * 4, uint8_t(255));
            return true;
        };
        NerraTest::EnsureGameObjectModel();
        // The callbacks and the window rectangle are global, so both are saved here and restored
        // at the end for later tests. A window of 4 by 4 keeps the images small.
        const ScreenshotCalls previous = GetScreenshotCalls();
        SetScreenshotCalls(calls);
        const Rectf window = GetCameraRegistry().GetWindowRect();
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, 4, 4));
        NerraTest::TemporaryFolder folder;
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse("2 shot first\n3 shot second\n", error)) << error;
        // Plays one frame in the order that matters: the script asks for its shot, the scene may
        // then overwrite that request, and the capture takes whichever is left. With the scene
        // asking first, the script's request would be the one that replaced it.
        const auto present = [&](int frame, bool sceneShot) {
            // Inside a lambda ASSERT_TRUE leaves only the lambda, not the test, and it needs the
            // lambda to return nothing.
            ASSERT_TRUE(script.FeedFrame(frame, nullptr, folder.Path(), error)) << error;
            if (sceneShot)
                QueueScreenshotAtPath(folder.Join("scene.png"), 0);
            CaptureScreenshotIfQueued();
        };
        present(1, false);
        present(2, true);
        EXPECT_EQ(folder.Join("scene.png"), GetLastCapturedScreenshotPath()) << "the scene's capture took frame 2";
        // The script sees that its first shot was not the one captured and asks for it again. The
        // second shot, due in this same frame, must wait, because a second request would replace
        // the first.
        present(3, false);
        EXPECT_EQ(folder.Join("first.png"), GetLastCapturedScreenshotPath()) << "the first shot, one frame later";
        present(4, false);
        EXPECT_EQ(folder.Join("second.png"), GetLastCapturedScreenshotPath()) << "the second shot waited a frame";
        // One extra frame shows that a shot which was taken is not asked for once more.
        present(5, false);
        EXPECT_FALSE(IsScreenshotQueued()) << "nothing asked again";
        // The files are looked for only after this wait, because an image may still be on its way
        // to disk when the capture call returns.
        WaitForScreenshotWriter();
        SetScreenshotCalls(previous);
        GetCameraRegistry().SetWindowRect(window);
        for (const char* name : { "scene.png", "first.png", "second.png" })
            EXPECT_TRUE(std::ifstream(folder.Join(name)).good()) << name;
    }

    // The end is due in its frame, counted in the last section, and waits for the shot in flight: a shot the
    // scene's own capture replaced is taken first, and the run ends in the frame after it.
    TEST(InputScript, TheEndIsDueInItsFrameOnceTheLastShotIsTaken)
    {
        ScreenshotCalls calls;
        calls.readFrame = [](int, int, int width, int height, uint8_t* rgba) {
            std::fill(rgba, rgba + size_t(width) * size_t(height) * 4, uint8_t(255));
            return true;
        };
        NerraTest::EnsureGameObjectModel();
        const ScreenshotCalls previous = GetScreenshotCalls();
        SetScreenshotCalls(calls);
        const Rectf window = GetCameraRegistry().GetWindowRect();
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, 4, 4));
        // For "after its wait" the text is logged in frame 4, so an end at 2 falls due in 4 + 2 =
        // 6. For "the shot replaced" the scene takes frame 2, the script's shot is captured in 3,
        // and the run ends in 4.
        const struct
        {
            const char* name;
            const char* text;
            int sceneShotIn;        // 0: the scene takes none
            int endsIn;             // the first frame Ended() answers true after, 0: never up to frame 12
        } cases[] = {
            { "no shot", "3 tap 0 1 1\n5 end\n", 0, 5 },
            { "after its wait", "after ready 9\n2 end\n", 0, 6 },
            { "the shot taken", "2 shot last\n3 end\n", 0, 3 },
            { "the same frame", "2 shot last\n2 end\n", 0, 3 },
            { "the shot replaced", "2 shot last\n3 end\n", 2, 4 },
            { "no end", "2 shot last\n", 0, 0 },
        };
        for (const auto& c : cases)
        {
            // A new folder for each case, so a last.png left by one case cannot satisfy the file
            // check of the next.
            NerraTest::TemporaryFolder folder;
            InputScript script;
            std::string error;
            ASSERT_TRUE(script.Parse(c.text, error)) << c.name << ": " << error;
            int endedIn = 0;
            for (int frame = 1; frame <= 12 && endedIn == 0; ++frame)
            {
                ASSERT_TRUE(script.FeedFrame(frame, nullptr, folder.Path(), error)) << c.name << ": " << error;
                // Asked after the feed but before this frame's capture. That is why "the same
                // frame" ends in 3: in frame 2 the shot has been requested but not yet taken.
                if (script.Ended())
                    endedIn = frame;
                // Logged in every case that gets as far as frame 4; it only matters to the one
                // with a wait, whose limit of 9 frames has not run out by then.
                if (frame == 4)
                    script.ObserveLogLine("ready");
                if (frame == c.sceneShotIn)
                    QueueScreenshotAtPath(folder.Join("scene.png"), 0);
                CaptureScreenshotIfQueued();
            }
            EXPECT_EQ(c.endsIn, endedIn) << c.name;
            WaitForScreenshotWriter();
            // Only the scripts that contain a shot line must leave a file. For them this proves
            // that the end did not cut the shot off.
            if (std::string(c.text).find("shot") != std::string::npos)
            {
                EXPECT_TRUE(std::ifstream(folder.Join("last.png")).good()) << c.name;
            }
        }
        SetScreenshotCalls(previous);
        GetCameraRegistry().SetWindowRect(window);
    }

    // Load reports a file it cannot read by returning false with a message, just as Parse reports
    // a bad line. The message is searched for anywhere in the error, so other text may surround
    // it.
    TEST(InputScript, AMissingFileIsSaid)
    {
        NerraTest::TemporaryFolder folder;
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Load(folder.Join("absent.txt"), error));
        EXPECT_NE(std::string::npos, error.find("cannot read the input script")) << error;
    }
}
