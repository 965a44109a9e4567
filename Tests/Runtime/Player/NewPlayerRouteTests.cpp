// A new player's routes as ./run.sh plays them (Tools/SampleData/run-game.sh --route over this build, headless
// ES 2, 30 frames a second of game time): from a fresh install through the title, the welcome screen, the intro
// movie and the sign-in to home, the game selection and the first ball game played by the route's swipes to its
// result; a sign-in the server answers late, which shows the busy sign while the request is open; the welcome
// screen's cards and its development build's movie button; and the team pick's sides, models and pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"
#include "Tools/IntroMovie/IntroMovie.h"

namespace
{
    using namespace GameRunTest;

    // The ball models' material (the red model, "GearMaterials/OutfitAiko"), lit.
    constexpr Colour kRedBall = { 0.8f, 0.1f, 0.4f };

    // The longest row of the shot's pixels that show the material, in pixels.
    int WidestRun(const Shot& shot, const Colour& material)
    {
        int widest = 0;
        for (int y = 0; y < shot.height; ++y)
        {
            int run = 0;
            for (int x = 0; x < shot.width; ++x)
            {
                run = IsLitMaterial(shot.At(x, y), material) ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        return widest;
    }

    // The pixels of the area that are white in exactly one of the two shots.
    int WhiteDifferences(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t* p = a.At(x, y);
                const uint8_t* q = b.At(x, y);
                const bool first = p[0] >= 240 && p[1] >= 240 && p[2] >= 240;
                const bool second = q[0] >= 240 && q[1] >= 240 && q[2] >= 240;
                count += first != second ? 1 : 0;
            }
        }
        return count;
    }

    // The round's total the log last gave before the input script took the named shot ("BallMinigameUI: <n>
    // points, total <t>" lines), or -1 when no shot of that name was taken.
    int TotalAtShot(const std::string& output, const std::string& shot)
    {
        const std::string points = "BallMinigameUI: ";
        const std::string taken = "Input script: shot " + shot + " in frame ";
        int total = 0;
        size_t start = 0;
        while (start < output.size())
        {
            size_t end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            const std::string line = output.substr(start, end - start);
            start = end + 1;
            if (line.rfind(taken, 0) == 0)
                return total;
            const size_t mark = line.find(" points, total ");
            if (line.rfind(points, 0) == 0 && mark != std::string::npos)
                total = std::atoi(line.c_str() + mark + 15);
        }
        return -1;
    }

    // The score label's box at the top of the ball game, and the result's heading ("Well done!").
    constexpr int kScoreBox[4] = { 500, 15, 640, 65 };
    constexpr int kHeadingBox[4] = { 470, 80, 670, 120 };
    // The tutor's closing bubble (cream, at the presenter's first anchor) and the result panel's card (the
    // dark frame panel) with its three captions at its left.
    constexpr Colour kBubble = { 250 / 255.f, 245 / 255.f, 225 / 255.f };
    constexpr Area kBubbleArea = { 250, 140, 590, 260 };
    constexpr Colour kResultCard = { 40 / 255.f, 44 / 255.f, 60 / 255.f };
    constexpr Area kResultCardEdge = { 366, 270, 380, 410 };
    constexpr int kResultCaptions[4] = { 360, 280, 540, 400 };
    // The ball game's tutor: his robe's material ("PropMaterials/TutorRobe"), lit, standing right of the start bar
    // before the round and, brought in by the presenter, left of the closing bubble at the end.
    constexpr Colour kTutorRobe = { 0.45f, 0.2f, 0.7f };
    constexpr Area kTutorBeforeRound = { 760, 280, 1060, 630 };
    constexpr Area kTutorAtTheEnd = { 140, 320, 400, 635 };

    // How many pixels of the area show the robe, and their mean column (-1 without any).
    struct RobePixels
    {
        int count;
        double column;
    };
    RobePixels Robe(const Shot& shot, const Area& area)
    {
        long long sum = 0;
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
                if (IsLitMaterial(shot.At(x, y), kTutorRobe))
                {
                    ++count;
                    sum += x;
                }
        return { count, count > 0 ? double(sum) / count : -1.0 };
    }
    constexpr Area kWholeView = { 0, 0, 1136, 640 };

    // The columns of [x0, x1) where the row shows a ribbon lighter than the night backdrop (15, 30, 89), even
    // where it has faded, while the rows 25 pixels above and below it show none: a finger's trail along the row,
    // not a glow or a label around it.
    int TrailColumns(const Shot& shot, int row, int x0, int x1)
    {
        const auto light = [&](int x, int y) {
            const uint8_t* p = shot.At(x, y);
            return p[0] >= 45 && p[1] >= 60 && p[2] >= 100;
        };
        int columns = 0;
        for (int x = x0; x < x1; ++x)
            columns += light(x, row) && !light(x, row - 25) && !light(x, row + 25) ? 1 : 0;
        return columns;
    }

    // Home's fighter on its stage: the new player's only fighter, Kenji, in his outfit's red.
    constexpr Colour kKenji = { 0.78f, 0.12f, 0.1f };
    constexpr Area kHomeFighterBody = { 740, 305, 805, 445 };
    // The ball game's fighter: Kenji at the view's lower left.
    constexpr Area kBallGameFighter = { 120, 320, 260, 600 };
    // The tutorial's first opponent, the fighter Kenji beats: Tomas, in his outfit's orange.
    constexpr Colour kTomas = { 0.9f, 0.5f, 0.1f };

    // The fight result's heading in white in its band at the top: "You win!", whose last mark stands as tall
    // as its capitals ("You lose" ends in a lower-case letter).
    ::testing::AssertionResult ShowsTheWinnersHeading(const Shot& shot)
    {
        const Area band = { 380, 45, 760, 95 };
        const auto white = [&](int x, int y) {
            const uint8_t* p = shot.At(x, y);
            return p[0] >= 240 && p[1] >= 240 && p[2] >= 240;
        };
        int left = -1, right = -1, top = -1, count = 0;
        for (int y = band.y0; y < band.y1; ++y)
            for (int x = band.x0; x < band.x1; ++x)
                if (white(x, y))
                {
                    ++count;
                    left = left < 0 ? x : std::min(left, x);
                    right = std::max(right, x);
                    top = top < 0 ? y : top;
                }
        if (count < 150)
            return ::testing::AssertionFailure() << "no heading: " << count << " white pixels";
        if (std::abs((left + right) / 2 - 568) > 12)
            return ::testing::AssertionFailure() << "the heading is not centred: columns " << left << " to " << right;
        int lastTop = -1;
        for (int y = band.y0; y < band.y1 && lastTop < 0; ++y)
            for (int x = right - 3; x <= right; ++x)
                if (white(x, y))
                    lastTop = y;
        if (lastTop > top + 2)
            return ::testing::AssertionFailure() << "the heading's last mark starts at row " << lastTop
                                                 << ", its capitals at " << top;
        return ::testing::AssertionSuccess();
    }
}

namespace
{
    // The second of the intro movie whose flat colour fills the view's middle, or -1.
    int MovieSecond(const Shot& shot)
    {
        const uint8_t* pixel = shot.At(568, 320);
        for (int second = 0; second < IntroMovie::kSeconds; ++second)
        {
            const uint8_t* colour = IntroMovie::kIntroMovieColours[second];
            if (std::abs(pixel[0] - colour[0]) <= 4 && std::abs(pixel[1] - colour[1]) <= 4 &&
                std::abs(pixel[2] - colour[2]) <= 4)
                return second;
        }
        return -1;
    }
}

// The whole first game (the new-player route and new-player-full, which plays on from its end): the flow's
// states in order, the account request, the welcome's cards, the round's waves to its result under the route's
// swipes, the balls drawn at about their hit radius, the score's digits changing, the hits' sparks leaving the
// view in sight, the player's fighter drawn during the round, the result's heading only at the end, the tutor's
// closing bubble and, once it is tapped, the result panel with its captions; its continue leads to the
// tutorial's first fight (both fighters drawn), the result "You win!", the step raised on the server and home;
// no error line, no managed exception, no input-script failure.
TEST(NewPlayerRoute, AFreshInstallPlaysTheFirstBallGameAndTheFirstFightToHome)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route new-player-full");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectCleanOutput(run);
    EXPECT_EQ((std::vector<int>{ 1, 2, 10, 4, 3, 6, 7, 8, 9, 4 }), States(run.output));
    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_TRUE(HeardInOrder(heard, { "GET /gamedata/0", "POST /account", "POST /users/u-2/value",
                                        "POST /users/u-2/progress", "GET /profile/u-2/full" }));
    for (const std::string& request : heard)
        EXPECT_EQ(std::string::npos, request.find("/challenges/")) << "the tutorial's challenge is local: " << request;
    for (const char* line : { "BallMinigameUI: round started", "BallMinigameUI: wave 6 thrown, 3 balls",
             "BallMinigameUI: wave 8 thrown, 3 balls", "BallMinigameUI: result " })
        EXPECT_NE(std::string::npos, run.output.find(line)) << line;

    Shot welcome, start, early, flying, late, result;
    ASSERT_TRUE(ReadShot(folder, "welcome", welcome));
    EXPECT_TRUE(ShowsTheWelcome(welcome));
    // Home's fighter is drawn in its outfit's colour, not as an unlit grey or white block.
    Shot home;
    ASSERT_TRUE(ReadShot(folder, "home", home));
    int outfit = 0, grey = 0;
    for (int y = kHomeFighterBody.y0; y < kHomeFighterBody.y1; ++y)
        for (int x = kHomeFighterBody.x0; x < kHomeFighterBody.x1; ++x)
        {
            const uint8_t* p = home.At(x, y);
            outfit += ShowsMaterial(p, kKenji) ? 1 : 0;
            grey += p[0] > 90 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12 ? 1 : 0;
        }
    EXPECT_GT(outfit, 65 * 140 * 8 / 10) << "Kenji's body in his outfit's colour";
    EXPECT_EQ(0, grey) << "a grey block where the fighter stands";
    ASSERT_TRUE(ReadShot(folder, "ball-start", start));
    ASSERT_TRUE(ReadShot(folder, "ball-early", early));
    ASSERT_TRUE(ReadShot(folder, "ball-flying", flying));
    ASSERT_TRUE(ReadShot(folder, "ball-late", late));
    ASSERT_TRUE(ReadShot(folder, "ball-result", result));
    // A ball's hit radius is 47 pixels here; the rising balls of wave 7 are drawn about that wide.
    EXPECT_GE(WidestRun(flying, kRedBall), 20);
    EXPECT_GT(WhitePixels(early, kScoreBox[0], kScoreBox[1], kScoreBox[2], kScoreBox[3]), 20) << "the score";
    // The balls fly at random speeds, so which swipe scores first differs from run to run; by the late shot
    // the swipes have scored more than once, and the label shows the new total.
    const int earlyTotal = TotalAtShot(run.output, "ball-early");
    const int lateTotal = TotalAtShot(run.output, "ball-late");
    ASSERT_GE(earlyTotal, 0);
    EXPECT_GE(lateTotal, earlyTotal + 5) << "the swipes scored";
    EXPECT_GT(WhiteDifferences(early, late, kScoreBox[0], kScoreBox[1], kScoreBox[2], kScoreBox[3]), 20)
        << "the score's digits changed";
    // The hits' sparks leave the view in sight (no cloud over it), and the score stays readable: no glow over its
    // box (its digits and their edges are the only light pixels there; a ball flying past may hide them).
    int nearWhite = 0;
    for (int y = 0; y < late.height; ++y)
        for (int x = 0; x < late.width; ++x)
        {
            const uint8_t* p = late.At(x, y);
            nearWhite += p[0] >= 220 && p[1] >= 220 && p[2] >= 220 ? 1 : 0;
        }
    EXPECT_LT(nearWhite, late.width * late.height / 10) << "the hits' effects wash the view out";
    int lightAtScore = 0;
    for (int y = kScoreBox[1]; y < kScoreBox[3]; ++y)
        for (int x = kScoreBox[0]; x < kScoreBox[2]; ++x)
        {
            const uint8_t* p = late.At(x, y);
            lightAtScore += p[0] >= 120 && p[1] >= 120 && p[2] >= 120 ? 1 : 0;
        }
    const int scoreArea = (kScoreBox[2] - kScoreBox[0]) * (kScoreBox[3] - kScoreBox[1]);
    EXPECT_LT(lightAtScore, scoreArea * 15 / 100) << "a glow over the late score";
    // The player's fighter (Kenji, in his outfit's red) stands at the lower left while the balls fly, and only
    // then: not before the round nor with the result.
    const auto fighterPixels = [](const Shot& shot, const Area& area) { return LitPixels(shot, kKenji, area); };
    const int fighter = fighterPixels(flying, kBallGameFighter);
    EXPECT_GT(fighter, 15000) << "the fighter while the balls fly";
    // Lit from the front as the fight lights him: his body's red at about the fight's (116 of the outfit's 199),
    // not at the ambient light's alone (46, with the night backdrop's sun falling on his side).
    long long fighterRed = 0;
    for (int y = kBallGameFighter.y0; y < kBallGameFighter.y1; ++y)
        for (int x = kBallGameFighter.x0; x < kBallGameFighter.x1; ++x)
            if (IsLitMaterial(flying.At(x, y), kKenji))
                fighterRed += flying.At(x, y)[0];
    EXPECT_GT(fighterRed, 90LL * std::max(fighter, 1)) << "the fighter's mean red, lit";
    EXPECT_EQ(fighter, fighterPixels(flying, kWholeView)) << "the fighter's red away from the fighter";
    EXPECT_EQ(0, fighterPixels(start, kWholeView)) << "the fighter before the round";
    EXPECT_EQ(0, fighterPixels(result, kWholeView)) << "the fighter with the result";
    EXPECT_EQ(0, WhitePixels(start, kHeadingBox[0], kHeadingBox[1], kHeadingBox[2], kHeadingBox[3]))
        << "no result heading before the round";
    EXPECT_EQ(0, WhitePixels(flying, kHeadingBox[0], kHeadingBox[1], kHeadingBox[2], kHeadingBox[3]))
        << "no result heading during the round";
    EXPECT_GT(WhitePixels(result, kHeadingBox[0], kHeadingBox[1], kHeadingBox[2], kHeadingBox[3]), 50)
        << "the result's heading";
    EXPECT_GT(NearPixels(result, kBubble, kBubbleArea), 20000) << "the tutor's closing bubble";

    // The tutor is drawn: beside the start bar before the round, his demonstration strike moving him (from
    // drawn back at half the clip to lunging as the ball goes), gone while the balls fly, and the presenter's tween bringing
    // him in from the left under the closing bubble, where his clips go on.
    Shot drawnBack, lunge, entering;
    ASSERT_TRUE(ReadShot(folder, "tutor-drawn-back", drawnBack));
    ASSERT_TRUE(ReadShot(folder, "tutor-lunge", lunge));
    ASSERT_TRUE(ReadShot(folder, "tutor-entering", entering));
    const RobePixels standing = Robe(start, kTutorBeforeRound);
    EXPECT_GT(standing.count, 12000) << "the tutor beside the start bar";
    EXPECT_EQ(standing.count, Robe(start, kWholeView).count) << "robe pixels away from the tutor";
    const RobePixels back = Robe(drawnBack, kWholeView), forward = Robe(lunge, kWholeView);
    ASSERT_GT(back.count, 8000);
    ASSERT_GT(forward.count, 8000);
    EXPECT_GT(forward.column - back.column, 30.0) << "the strike's lunge moves the tutor right";
    EXPECT_LT(Robe(flying, kWholeView).count, 20) << "the tutor gone while the balls fly";
    const RobePixels arrived = Robe(result, kTutorAtTheEnd), coming = Robe(entering, kWholeView);
    EXPECT_GT(arrived.count, 10000) << "the presenter's tutor under the bubble";
    EXPECT_EQ(arrived.count, Robe(result, kWholeView).count) << "robe pixels away from the presenter's tutor";
    ASSERT_GT(coming.count, 1000) << "the presenter's tutor on his way in";
    EXPECT_LT(coming.column, arrived.column - 60.0) << "the presenter's tween moves the tutor in from the left";

    // Mid-swipe (the finger at x 790 on row 111, 64 pixels a frame), its trail lies behind it along the row
    // (some 170 of these 180 columns; the balls fly at random, and one crossing the row, or its glow beside it,
    // hides up to a ball's width, about 95); none before the round.
    Shot trail;
    ASSERT_TRUE(ReadShot(folder, "ball-trail", trail));
    EXPECT_GE(TrailColumns(trail, 111, 600, 780), 80) << "the finger's trail";
    EXPECT_EQ(0, TrailColumns(start, 111, 600, 780)) << "a trail before the round";
    // Two frames into the next swipe (the finger at x 278, the last one lifted at x 982): the trail runs from
    // where the finger came down, with no streak back to where the last swipe ended (a streak would light some
    // 400 columns; the glow of the tutor's ball, hit by the last swipe near x 950, may light a few at its rim).
    Shot trailStart;
    ASSERT_TRUE(ReadShot(folder, "ball-trail-start", trailStart));
    EXPECT_GE(TrailColumns(trailStart, 111, 160, 270), 80) << "the new swipe's trail";
    EXPECT_LT(TrailColumns(trailStart, 111, 300, 1000), 40) << "a streak to the last swipe's end";
    Shot panel;
    ASSERT_TRUE(ReadShot(folder, "ball-panel", panel));
    EXPECT_LT(NearPixels(panel, kBubble, kBubbleArea), 100) << "the bubble closed on its tap";
    EXPECT_GT(NearPixels(panel, kResultCard, kResultCardEdge), 14 * 130) << "the result panel's card";
    EXPECT_GT(WhitePixels(panel, kResultCaptions[0], kResultCaptions[1], kResultCaptions[2], kResultCaptions[3]), 150)
        << "the result panel's captions";

    // The panel's continue: the tutorial's first fight, Kenji against the fighter he beats (Tomas), its result
    // with the winner posed under "You win!", and home with Kenji again.
    Shot fight, fightResult, homeAgain;
    ASSERT_TRUE(ReadShot(folder, "fight", fight));
    ASSERT_TRUE(ReadShot(folder, "result", fightResult));
    ASSERT_TRUE(ReadShot(folder, "home-after-fight", homeAgain));
    EXPECT_GT(LitPixels(fight, kKenji, { 505, 225, 565, 420 }), 60 * 195 * 8 / 10) << "Kenji in the fight";
    EXPECT_GT(LitPixels(fight, kTomas, { 575, 225, 635, 420 }), 60 * 195 * 8 / 10) << "his opponent";
    EXPECT_GT(WhitePixels(fight, 890, 15, 1005, 36), 150) << "the opponent's name";
    EXPECT_TRUE(ShowsTheWinnersHeading(fightResult));
    EXPECT_GT(LitPixels(fightResult, kKenji, { 520, 290, 615, 490 }), 95 * 200 * 8 / 10) << "the winner posed";
    EXPECT_GT(LitPixels(homeAgain, kKenji, kHomeFighterBody), 65 * 140 * 8 / 10) << "Kenji home again";
}

// The server answers the sign-in's account request after 4 seconds: 3 seconds after the tap the busy sign
// stands over the screen, and the answer leads home.
TEST(NewPlayerRoute, ASlowSignInShowsTheBusySignWhileTheRequestIsOpen)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route slow-sign-in");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectCleanOutput(run);
    const std::vector<int> states = States(run.output);
    EXPECT_EQ((std::vector<int>{ 1, 2, 10, 4 }), states);
    Shot before, busy;
    ASSERT_TRUE(ReadShot(folder, "signin", before));
    ASSERT_TRUE(ReadShot(folder, "signin-busy", busy));
    // The busy sign in the middle of the view: its amber rim (above the middle) around its dark face.
    const auto amber = [](const uint8_t* p) { return p[0] >= 200 && p[1] >= 150 && p[1] <= 220 && p[2] <= 100; };
    EXPECT_TRUE(amber(busy.At(568, 276))) << "the busy sign's rim";
    EXPECT_TRUE(amber(busy.At(568, 364))) << "the busy sign's rim";
    EXPECT_FALSE(amber(before.At(568, 276))) << "no busy sign before the tap";
    const uint8_t* face = busy.At(540, 300);
    EXPECT_LT(face[0], 70) << "the busy sign's dark face";
}

// The welcome on a debug build's data: its three cards with their badges once the reveal has run; its movie
// button plays the intro movie full screen (a frame of the movie's colours, no card over it), the welcome comes
// back when the movie has ended, and "Let's go!" leads to the sign-in. The first screens ask the server nothing.
TEST(NewPlayerRoute, TheWelcomesMovieButtonPlaysTheIntroMovieAndComesBackToTheWelcome)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route welcome-movie");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectCleanOutput(run);
    EXPECT_EQ((std::vector<int>{ 1, 2, 10 }), States(run.output));
    Shot title, welcome, movie, again;
    ASSERT_TRUE(ReadShot(folder, "title", title));
    ASSERT_TRUE(ReadShot(folder, "welcome", welcome));
    ASSERT_TRUE(ReadShot(folder, "movie", movie));
    ASSERT_TRUE(ReadShot(folder, "welcome-again", again));
    EXPECT_FALSE(ShowsTheWelcome(title));
    EXPECT_TRUE(ShowsTheWelcome(welcome));
    EXPECT_NE(-1, MovieSecond(movie)) << "the intro movie over the view";
    EXPECT_FALSE(ShowsTheWelcome(movie));
    EXPECT_TRUE(ShowsTheWelcome(again));
    EXPECT_EQ(-1, MovieSecond(again));
    for (const std::string& request : Heard(folder.Join("requests.log")))
        EXPECT_EQ(std::string::npos, request.find("/account")) << request;
}

// The team pick from the game selection (the saved player's challenge waiting for the pick): its frame panel
// behind the names, the player's side tinted by the fighter's colour with that fighter's model standing on it;
// picking another fighter for the first round puts that fighter's model and colour there, and the back button
// leads to the selection.
TEST(NewPlayerRoute, TheTeamPickShowsThePickedFightersModelOnItsTintedSide)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route team-pick");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectCleanOutput(run);
    EXPECT_EQ((std::vector<int>{ 1, 2, 4, 3, 5, 3 }), States(run.output));
    Shot pick, picked;
    ASSERT_TRUE(ReadShot(folder, "pick", pick));
    ASSERT_TRUE(ReadShot(folder, "picked", picked));
    // The frame panel's dark fill left of the player's name, and the models' bodies (Mira's blue outfit, then
    // Tomas's orange one) on the player's side.
    constexpr Colour kFramePanel = { 40 / 255.f, 44 / 255.f, 60 / 255.f };
    EXPECT_GT(NearPixels(pick, kFramePanel, { 372, 150, 386, 205 }), 14 * 50) << "the frame panel";
    const auto bodyPixels = [](const Shot& shot, const Colour& outfit) {
        int count = 0;
        for (int y = 240; y < 325; ++y)
            for (int x = 410; x < 470; ++x)
                count += IsLitMaterial(shot.At(x, y), outfit) ? 1 : 0;
        return count;
    };
    constexpr Colour kMira = { 0.1f, 0.2f, 0.6f };
    constexpr Colour kTomas = { 0.9f, 0.5f, 0.1f };
    EXPECT_GT(bodyPixels(pick, kMira), 1500) << "Mira's model";
    EXPECT_EQ(0, bodyPixels(pick, kTomas));
    EXPECT_GT(bodyPixels(picked, kTomas), 1500) << "the picked fighter's model";
    EXPECT_EQ(0, bodyPixels(picked, kMira));
    // The player's side beside the model takes the picked fighter's colour.
    const uint8_t* before = pick.At(380, 300);
    const uint8_t* after = picked.At(380, 300);
    EXPECT_GT(std::abs(before[0] - after[0]) + std::abs(before[1] - after[1]) + std::abs(before[2] - after[2]), 30)
        << "the side's tint follows the pick";
    // The model stands inside its side (the side's top at y 215): nothing of the outfit above it.
    int above = 0;
    for (int y = 180; y < 214; ++y)
        for (int x = 400; x < 480; ++x)
            above += ShowsMaterial(pick.At(x, y), kMira) ? 1 : 0;
    EXPECT_EQ(0, above) << "Mira's head above her side";
    // The picker's pair marks below the icons lie whole inside the view: the red marks' top and bottom edges
    // and the blue one's.
    constexpr Colour kRedMark = { 200 / 255.f, 60 / 255.f, 60 / 255.f };
    constexpr Colour kBlueMark = { 60 / 255.f, 100 / 255.f, 200 / 255.f };
    for (const Shot* shot : { &pick, &picked })
    {
        for (const int x : { 352, 552 })
        {
            EXPECT_GT(NearPixels(*shot, kRedMark, { x, 570, x + 32, 595 }), 30) << "a red mark's top at x " << x;
            EXPECT_GT(NearPixels(*shot, kRedMark, { x, 605, x + 32, 630 }), 30) << "a red mark's bottom at x " << x;
        }
        EXPECT_GT(NearPixels(*shot, kBlueMark, { 752, 570, 784, 595 }), 30) << "the blue mark's top";
        EXPECT_GT(NearPixels(*shot, kBlueMark, { 752, 605, 784, 630 }), 30) << "the blue mark's bottom";
    }
    // The avatars (the stock picture's yellow and blue halves) sit in the frame panel below the rank titles,
    // none of them over the titles' line.
    constexpr Colour kAvatarYellow = { 1.0f, 0.8f, 0.2f };
    EXPECT_GT(NearPixels(pick, kAvatarYellow, { 390, 150, 445, 200 }), 400) << "the player's avatar";
    EXPECT_GT(NearPixels(pick, kAvatarYellow, { 690, 150, 745, 200 }), 400) << "the opponent's avatar";
    EXPECT_EQ(0, NearPixels(pick, kAvatarYellow, { 370, 90, 768, 149 })) << "an avatar over the names or titles";
    EXPECT_GT(WhitePixels(pick, 390, 125, 560, 150), 100) << "the player's rank title";
}
