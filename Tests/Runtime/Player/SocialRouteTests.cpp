// The social routes, played as ./run.sh plays the game (Tools/SampleData/run-game.sh --route): the friends tab
// logged in through the social stand-in, with the friends' pictures the game-server stand-in draws, and a
// friend challenged; each checked by its frames' pixels, its log and the stand-in's request log. The view is
// 1136 x 640 pixels, y from the top, one pixel a UI unit. Also the settings page's notifications switch, with the
// notification stand-in answering its registration with a token or refusing it, and the challenge list
// scrolled to a row a pull's refresh added.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using GameRunTest::Area;
    using GameRunTest::Colour;
    using GameRunTest::Heard;
    using GameRunTest::HeardInOrder;
    using GameRunTest::NearPixels;
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;
    using GameRunTest::States;

    // The pictures the route's answers draw: the player's (s-1) and the two friends' (f-1 Lena, f-2 Oskar).
    constexpr Colour kPlayerPicture = { 0x30 / 255.0f, 0xA0 / 255.0f, 0x50 / 255.0f };
    constexpr Colour kLenaPicture = { 0xE0 / 255.0f, 0x48 / 255.0f, 0x90 / 255.0f };
    constexpr Colour kOskarPicture = { 0xF0 / 255.0f, 0xA0 / 255.0f, 0x20 / 255.0f };
    // The log-in button's fill (the menu atlas's "button_main") and the list's rows.
    constexpr Colour kButton = { 232 / 255.0f, 150 / 255.0f, 44 / 255.0f };
    constexpr Colour kRowEven = { 225 / 255.0f, 228 / 255.0f, 236 / 255.0f };
    constexpr Colour kRowOdd = { 205 / 255.0f, 212 / 255.0f, 226 / 255.0f };
    // The settings page's toast back ("toast_back").
    constexpr Colour kToastBack = { 24 / 255.0f, 28 / 255.0f, 40 / 255.0f };
    // The game selection's flat backdrop, shown where the list has no row.
    constexpr Colour kBackdrop = { 34 / 255.0f, 85 / 255.0f, 136 / 255.0f };

    // The list's clip (420 x 300 from (358, 190)); each row is 120 high, its picture at its left.
    constexpr Area kList = { 358, 190, 778, 490 };
    constexpr Area kFirstPicture = { 358, 200, 440, 300 };
    constexpr Area kSecondPicture = { 358, 320, 440, 420 };
    constexpr Area kLogInButton = { 450, 218, 686, 262 };

    int RowPixels(const Shot& shot, const Area& area)
    {
        return NearPixels(shot, kRowEven, area) + NearPixels(shot, kRowOdd, area);
    }

    // Bright grey-white pixels: the burst's disc, white at 0.8 over the page (the switches' tracks are cream).
    int BurstPixels(const Shot& shot, const Area& area)
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
            {
                const uint8_t* p = shot.At(x, y);
                const int low = std::min({ p[0], p[1], p[2] }), high = std::max({ p[0], p[1], p[2] });
                count += low >= 190 && high - low <= 12 ? 1 : 0;
            }
        return count;
    }

    int Count(const std::vector<std::string>& heard, const std::string& prefix)
    {
        return int(std::count_if(heard.begin(), heard.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
}

// The friends tab before the log-in shows its button and no row; the tap logs in (the graph's profile and
// friends, the game server's look-up of the two friends, their pictures) and the tab lists both friends, each
// row with its friend's picture in that picture's colour. The first row's button sends Lena a challenge (one
// request, for her player id) and the flow goes on to the fighter pick, where her picture and the player's
// stand over the names.
TEST(SocialRoute, TheFriendsTabListsTheSocialFriendsWithTheirPicturesAndChallengesOne)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route friends", "--frames 520");
    ASSERT_EQ(0, run.status) << run.output;
    GameRunTest::ExpectCleanOutput(run);
    EXPECT_EQ((std::vector<int>{ 1, 2, 4, 3, 5 }), States(run.output)) << run.output;

    const std::vector<std::string> heard = Heard(folder.Join("requests.log"));
    EXPECT_TRUE(HeardInOrder(heard, { "GET /graph/me?fields=id%2Cname%2Cfirst_name%2Cgender",
                                        "GET /graph/me/friends?fields=id%2Cname%2Cfirst_name%2Cgender%2Cinstalled&limit=5000",
                                        "POST /users/u-1/friends", "POST /users/u-1/created-challenges" }));
    for (const char* picture : { "GET /graph/f-1/picture?width=60&height=60", "GET /graph/f-2/picture?width=60&height=60" })
        EXPECT_EQ(1, Count(heard, picture)) << picture;
    EXPECT_EQ(1, Count(heard, "POST /users/u-1/created-challenges"));
    const std::vector<std::string> sent = GameRunTest::BodiesOf(folder.Join("requests.log"), "POST /users/u-1/created-challenges");
    ASSERT_EQ(1u, sent.size());
    EXPECT_NE(std::string::npos, sent[0].find("\"ref-11\"")) << sent[0];

    Shot loggedOut, friends, challenged;
    ASSERT_TRUE(ReadShot(folder, "logged-out", loggedOut));
    ASSERT_TRUE(ReadShot(folder, "friends", friends));
    ASSERT_TRUE(ReadShot(folder, "challenged", challenged));
    EXPECT_GT(NearPixels(loggedOut, kButton, kLogInButton), 5000) << "the log-in button";
    EXPECT_EQ(0, NearPixels(loggedOut, kRowEven, kList) + NearPixels(loggedOut, kRowOdd, kList)) << "a row before the log-in";
    for (const Colour& picture : { kLenaPicture, kOskarPicture })
        EXPECT_EQ(0, NearPixels(loggedOut, picture, { 0, 0, 1136, 640 })) << "a friend's picture before the log-in";

    EXPECT_EQ(0, NearPixels(friends, kButton, kLogInButton)) << "the log-in button once logged in";
    EXPECT_GT(NearPixels(friends, kLenaPicture, kFirstPicture), 5000) << "Lena's picture on the first row";
    EXPECT_GT(NearPixels(friends, kOskarPicture, kSecondPicture), 5000) << "Oskar's picture on the second row";
    EXPECT_EQ(0, NearPixels(friends, kOskarPicture, kFirstPicture));
    EXPECT_EQ(0, NearPixels(friends, kLenaPicture, kSecondPicture));
    EXPECT_GT(NearPixels(friends, kRowEven, kList) + NearPixels(friends, kRowOdd, kList), 40000) << "the two rows";
    // Each row's status line names the challenge it can send ("Start", about 50 pixels of outlined ink wide),
    // not a finished one ("Finished" is about 90 wide).
    for (const int top : { 216, 336 })
    {
        int left = 1136, right = -1;
        for (int y = top; y < top + 30; ++y)
            for (int x = 540; x < 656; ++x)
            {
                const uint8_t* p = friends.At(x, y);
                if (225 + 228 + 236 - (p[0] + p[1] + p[2]) > 150)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        EXPECT_GE(right - left, 35) << "the status line of the row at y " << top;
        EXPECT_LE(right - left, 65) << "the status line of the row at y " << top;
    }

    // The pick's header: the player's picture left, the challenged friend's right.
    EXPECT_GT(NearPixels(challenged, kPlayerPicture, { 392, 149, 444, 201 }), 1500) << "the player's picture";
    EXPECT_GT(NearPixels(challenged, kLenaPicture, { 692, 149, 744, 201 }), 1500) << "Lena's picture";
    EXPECT_EQ(0, NearPixels(challenged, kOskarPicture, { 0, 0, 1136, 640 })) << "the friend not challenged";
}

// The settings page's notifications switch: off at first; a tap turns it on, a burst flashes on its thumb and a
// toast says so below it for a second; the game registers with the notification stand-in and posts the device
// token it answered, once, in capitals. A stand-in that refuses the
// registration leaves no token to post: nothing is sent and the refusal is logged once.
TEST(SocialRoute, TheNotificationsSwitchPostsTheDeviceTokenOnlyWhenTheRegistrationGaveOne)
{
    const auto thumbAt = [](const Shot& shot, int x) { return NearPixels(shot, kButton, { x - 10, 280, x + 10, 300 }); };
    struct Case
    {
        const char* name;
        const char* arguments;
        int posts;
    };
    const Case cases[] = {
        { "answered", "--frames 420", 1 },
        { "refused", "--frames 420 --notification-refusal 'the device said no'", 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NerraTest::TemporaryFolder folder;
        const RunResult run = RunGame(folder.Path(), "--route notifications", c.arguments);
        ASSERT_EQ(0, run.status) << run.output;
        GameRunTest::ExpectCleanOutput(run);
        const std::vector<std::string> tokens = GameRunTest::BodiesOf(folder.Join("requests.log"), "POST /users/u-1/push-token");
        ASSERT_EQ(size_t(c.posts), tokens.size());
        if (c.posts == 1)
        {
            EXPECT_NE(std::string::npos, tokens[0].find("\"0A1B2C3D4E5F6071\"")) << tokens[0];
        }
        const std::string refusal = "UserManager: the notification registration gave no device token: the device said no";
        size_t logged = 0;
        for (size_t at = run.output.find(refusal); at != std::string::npos; at = run.output.find(refusal, at + 1))
            ++logged;
        EXPECT_EQ(c.posts == 1 ? 0u : 1u, logged) << run.output;

        Shot before, burst, after, gone;
        ASSERT_TRUE(ReadShot(folder, "settings", before));
        ASSERT_TRUE(ReadShot(folder, "burst", burst));
        ASSERT_TRUE(ReadShot(folder, "notifications-on", after));
        ASSERT_TRUE(ReadShot(folder, "toast-gone", gone));
        EXPECT_GT(thumbAt(before, 658), 300) << "the switch off at first";
        EXPECT_LT(thumbAt(before, 696), 50);
        EXPECT_GT(thumbAt(after, 686), 300) << "the switch on after the tap";
        EXPECT_LT(thumbAt(after, 648), 50);
        // The burst's white disc, large in the frame after the tap and gone a few frames later.
        const Area aroundThumb = { 600, 200, 780, 380 };
        EXPECT_GT(BurstPixels(burst, aroundThumb), 3000) << "the burst";
        for (const Shot* shot : { &before, &after, &gone })
            EXPECT_LT(BurstPixels(*shot, aroundThumb), 1000) << "a burst before the tap or after its fade";
        // The toast's dark back below the switch's row, with its white text, for a second.
        const Area toast = { 460, 314, 680, 346 };
        EXPECT_GT(NearPixels(after, kToastBack, toast), 3000) << "the toast";
        EXPECT_GT(GameRunTest::WhitePixels(after, 515, 318, 680, 342), 150) << "the toast's text";
        for (const Shot* shot : { &before, &gone })
            EXPECT_EQ(0, NearPixels(*shot, kToastBack, toast)) << "a toast before the tap or after its second";
    }
}

// A pull's refresh that adds a row below the clip of a list of three (120 pixels each, the clip 300): the list
// scrolls (easing out over 20 seconds of game time) until the new row, the fourth, stands at the clip's top, the
// three before it scrolled out above, nothing below it.
TEST(SocialRoute, APullsNewRowBelowTheClipIsScrolledToTheListsTop)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route refresh-scroll");
    ASSERT_EQ(0, run.status) << run.output;
    GameRunTest::ExpectCleanOutput(run);
    EXPECT_EQ(2, Count(Heard(folder.Join("requests.log")), "GET /users/u-1/challenges/"));
    EXPECT_NE(std::string::npos, run.output.find("ChallengesScreen: scrolling to the new row 3\n")) << run.output;

    Shot start, scrolling, scrolled;
    ASSERT_TRUE(ReadShot(folder, "scroll-start", start));
    ASSERT_TRUE(ReadShot(folder, "scrolling", scrolling));
    ASSERT_TRUE(ReadShot(folder, "scrolled", scrolled));
    const Area belowFirstRow = { 600, 320, 680, kList.y1 };
    // At the start three rows fill the clip; five seconds in the list has moved up, but not all the way.
    EXPECT_GT(RowPixels(start, belowFirstRow), 10000) << "the rows below the first at the start";
    EXPECT_GT(RowPixels(start, { 600, kList.y0 + 2, 680, kList.y0 + 10 }), 500) << "the first row at the clip's top";
    EXPECT_NE(RowPixels(start, { 600, 300, 680, 320 }), RowPixels(scrolling, { 600, 300, 680, 320 })) << "no motion";
    EXPECT_GT(RowPixels(scrolling, belowFirstRow), 10000) << "the list scrolled to its end at once";
    // Scrolled: one row, the new one, at the clip's top; the backdrop below it.
    EXPECT_GT(RowPixels(scrolled, { 600, kList.y0 + 2, 680, kList.y0 + 10 }), 500) << "the new row at the clip's top";
    EXPECT_EQ(0, RowPixels(scrolled, belowFirstRow)) << "a row below the new one";
    EXPECT_GT(NearPixels(scrolled, kBackdrop, belowFirstRow), 12000);
}

// The settings page's two pages: the switches show first; "Account" swaps them for the account's page (its
// log-in and log-out buttons where the switches' rows were); the log-in signs in through the social stand-in,
// which hides the log-in button; "Sound" brings the switches back.
TEST(SocialRoute, TheSettingsPagesSwitchBetweenTheSwitchesAndTheAccount)
{
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunGame(folder.Path(), "--route settings-pages", "--frames 500");
    ASSERT_EQ(0, run.status) << run.output;
    GameRunTest::ExpectCleanOutput(run);
    EXPECT_TRUE(HeardInOrder(Heard(folder.Join("requests.log")),
        { "GET /graph/me?fields=id%2Cname%2Cfirst_name%2Cgender", "POST /users/u-1/friends" }));

    Shot sound, account, signedIn, soundAgain;
    ASSERT_TRUE(ReadShot(folder, "sound-page", sound));
    ASSERT_TRUE(ReadShot(folder, "account-page", account));
    ASSERT_TRUE(ReadShot(folder, "signed-in", signedIn));
    ASSERT_TRUE(ReadShot(folder, "sound-again", soundAgain));
    const Area musicThumb = { 640, 165, 710, 195 };
    const Area logIn = { 410, 266, 545, 294 };
    const Area logOut = { 590, 266, 725, 294 };
    const Area pageButtons = { 410, 356, 725, 384 };
    struct Case
    {
        const char* name;
        const Shot& shot;
        bool switches, logInShown, logOutShown;
    };
    const Case cases[] = {
        { "the first page", sound, true, false, false },
        { "the account's page", account, false, true, true },
        { "signed in", signedIn, false, false, true },
        { "the first page again", soundAgain, true, false, false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.switches, NearPixels(c.shot, kButton, musicThumb) > 300) << c.name << ": the music switch";
        EXPECT_EQ(c.logInShown, NearPixels(c.shot, kButton, logIn) > 3000) << c.name << ": the log-in button";
        EXPECT_EQ(c.logOutShown, NearPixels(c.shot, kButton, logOut) > 3000) << c.name << ": the log-out button";
        EXPECT_GT(NearPixels(c.shot, kButton, pageButtons), 6000) << c.name << ": the page buttons";
    }
}
