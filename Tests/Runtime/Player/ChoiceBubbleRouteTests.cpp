// The tutor's notification question on home, played as ./run.sh plays it (Tools/SampleData/run-game.sh --route
// notification-prompt and notification-prompt-declined): home's menu button opens the hub and closes it; back on
// home the tutor slides in with his two-answer bubble. "Yes" registers with the notification stand-in and posts
// the device token; "Not now" sends nothing. Each checked by its frames' pixels, its log and the stand-in's
// request log. The view is 1136 x 640 pixels, y from the top, one pixel a UI unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using GameRunTest::Area;
    using GameRunTest::Colour;
    using GameRunTest::NearPixels;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;
    using GameRunTest::Size;
    using GameRunTest::Occurrences;

    // The bubble (420 x 200, its centre at (338, 260)) and its cream fill ("speech_bubble").
    constexpr Area kBubble = { 128, 160, 548, 360 };
    constexpr Colour kBubbleFill = { 250 / 255.0f, 245 / 255.0f, 225 / 255.0f };
    // Inside it, right of the question's box, and between the two buttons: its fill alone.
    constexpr Area kRightBand = { 531, 178, 542, 342 };
    constexpr Area kBetweenButtons = { 328, 292, 348, 338 };
    constexpr Area kCentre = { 318, 250, 358, 270 };
    // The bubble's place below home's pulsing hint pointer.
    constexpr Area kBelowPointer = { 128, 240, 548, 360 };
    // The answer buttons' fills ("choice_first", "choice_second"), less their rims and captions' rows.
    constexpr Colour kFirstFill = { 70 / 255.0f, 170 / 255.0f, 90 / 255.0f };
    constexpr Colour kSecondFill = { 150 / 255.0f, 150 / 255.0f, 160 / 255.0f };
    constexpr Area kFirstButton = { 168, 292, 318, 300 };
    constexpr Area kSecondButton = { 358, 292, 508, 300 };

    const char* const kAsked = "NotificationPrompt: the tutor asks to send notifications";
}

// The question's bubble shows over home with its fill at its centre and between its buttons, and nothing of
// home inside it; "Yes" posts the stand-in's token once and closes it (home shows there again), "Not now" posts
// nothing. The question comes once a run: the hub closed again asks nothing.
TEST(ChoiceBubbleRoute, TheTutorsNotificationQuestionIsAnsweredByItsButtons)
{
    struct Case
    {
        const char* route;
        const char* answerShot;
        const char* answerLog;
        size_t posts;
    };
    const Case cases[] = {
        { "notification-prompt", "accepted", "NotificationPrompt: notifications accepted", 1 },
        { "notification-prompt-declined", "declined", "NotificationPrompt: notifications declined", 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.route);
        NerraTest::TemporaryFolder folder;
        const RunResult run = RunGame(folder.Path(), std::string("--route ") + c.route);
        ASSERT_EQ(0, run.status) << run.output;
        GameRunTest::ExpectCleanOutput(run);
        EXPECT_EQ(1, Occurrences(run.output, kAsked)) << run.output;
        EXPECT_EQ(1, Occurrences(run.output, c.answerLog)) << run.output;
        EXPECT_LT(run.output.find(kAsked), run.output.find(c.answerLog));

        const std::vector<std::string> tokens =
            GameRunTest::BodiesOf(folder.Join("requests.log"), "POST /users/u-1/push-token");
        ASSERT_EQ(c.posts, tokens.size());
        if (c.posts == 1)
        {
            EXPECT_NE(std::string::npos, tokens[0].find("\"0A1B2C3D4E5F6071\"")) << tokens[0];
        }

        Shot asked, answered;
        ASSERT_TRUE(ReadShot(folder, "asked", asked));
        ASSERT_TRUE(ReadShot(folder, c.answerShot, answered));
        EXPECT_EQ(Size(kCentre), NearPixels(asked, kBubbleFill, kCentre)) << "the bubble's centre";
        EXPECT_EQ(Size(kRightBand), NearPixels(asked, kBubbleFill, kRightBand)) << "home through the bubble";
        EXPECT_EQ(Size(kBetweenButtons), NearPixels(asked, kBubbleFill, kBetweenButtons)) << "between the buttons";
        EXPECT_GT(NearPixels(asked, kFirstFill, kFirstButton), Size(kFirstButton) * 9 / 10) << "the first button";
        EXPECT_GT(NearPixels(asked, kSecondFill, kSecondButton), Size(kSecondButton) * 9 / 10) << "the second button";
        // Answered, home shows where the bubble was.
        EXPECT_EQ(0, NearPixels(answered, kBubbleFill, kBubble)) << "the bubble after its answer";
        EXPECT_GT(GameRunTest::DifferingPixels(asked, answered, kRightBand, 8), Size(kRightBand) / 2);
        if (c.posts == 1)
        {
            // Once a run: the hub closed again brings neither the tutor nor his bubble back.
            Shot again;
            ASSERT_TRUE(ReadShot(folder, "asked-again", again));
            EXPECT_EQ(0, GameRunTest::DifferingPixels(answered, again, kBelowPointer, 8)) << "home as it was after the answer";
        }
    }
}
