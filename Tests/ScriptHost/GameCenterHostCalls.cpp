// The host calls of class Nerra.Tests.Host.TestGameCenter: what the stand-in game-centre service answers,
// what it was asked, and its screens as the user sees them.

#include <string>
#include <vector>

#include "Classes/Services/GameCenter.h"
#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/GameKit/GameKit.h"
#include "Kits/UIKit/UIKit.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Tests/Common/ImageFileFixtures.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    // Scripts set up the service's answers through the setters, run game-centre code against them,
    // then read back what was asked as arrays of strings. Every call works on the one service
    // object that the kit's singleton holds, so state carries over from test to test until a
    // reset. A test therefore resets first, then fills in players, descriptions and scores, with
    // the local player set before the leaderboard, which copies its ID. Settling then delivers the
    // answers before the requests, reports or screens are read.
    Kit::GameKitService& Service() { return Kit::GameKit::Get().Service(); }

    // A uniform image encoded as PNG; null for a width or height of zero or less, which the
    // callers turn into an error or a missing photo.
    Kit::UIImageRef Photo(int width, int height)
    {
        if (width <= 0 || height <= 0)
            return nullptr;
        NerraTest::PNGFixture png;
        png.width = width;
        png.height = height;
        // Three bytes per pixel: an 8 by 8 image takes 192. The casts come first so that the
        // product is computed in size_t, not int.
        png.rows.assign(size_t(width) * size_t(height) * 3, 0x80);
        return std::make_shared<Kit::UIImage>(Kit::UIImage{width, height, png.Encode()});
    }

    // Forgets the bridge's state and the service's, then sets the service's system; the screens go too.
    void GameCenter_Reset(MonoString* systemVersion, MonoBoolean frameworkPresent)
    {
        Nerra::ResetGameCenter();
        Kit::GameKit::Get().Reset();
        // Runs the blocks still waiting on the main queue before the new settings go in, so that
        // answers from an earlier test do not arrive during the next one.
        Kit::PumpMainDispatchQueue();
        Service().systemVersion = ScriptingStringToCpp(systemVersion);
        Service().frameworkPresent = frameworkPresent != 0;
        // Drops the entries without calling finish on them, so no screen reports being closed.
        Kit::UIApplication::sharedApplication().rootViewController().presented.clear();
    }

    // The local player the service authenticates; a photo of that size when both are positive, else
    // a failed photo of the "no photo set up" kind.
    void GameCenter_SetLocalPlayer(MonoString* alias, MonoString* playerID, int photoWidth, int photoHeight)
    {
        Service().alias = ScriptingStringToCpp(alias);
        Service().playerID = ScriptingStringToCpp(playerID);
        Service().localPhoto = Photo(photoWidth, photoHeight);
        if (!Service().localPhoto)
            Service().localPhotoError = Kit::GKError{"GKErrorDomain", 3, "no photo"};
    }

    // Adds to the lists without looking for an ID already there, so adding the same player twice
    // gives two entries. A photo size of 0 makes the photo fail.
    void GameCenter_AddPlayer(MonoString* playerID, MonoString* alias, MonoBoolean isFriend, int photoSize)
    {
        Kit::GKPlayer player;
        player.playerID = ScriptingStringToCpp(playerID);
        player.alias = ScriptingStringToCpp(alias);
        player.isFriend = isFriend != 0;
        player.photo = Photo(photoSize, photoSize);
        if (!player.photo)
            player.photoError = Kit::GKError{"GKErrorDomain", 3, "no photo"};
        // A friend is found in two places: the ID goes into the friend list here, and the full
        // record goes into the players as for anyone else.
        if (player.isFriend)
            Service().friendIDs.push_back(player.playerID);
        Service().players.push_back(player);
    }

    // Each description carries either an 8 by 8 image or an image error, not both.
    void GameCenter_AddDescription(MonoString* identifier, MonoString* title, int points, MonoBoolean imageFails)
    {
        Kit::GKAchievementDescription description;
        description.identifier = ScriptingStringToCpp(identifier);
        description.title = ScriptingStringToCpp(title);
        description.maximumPoints = points;
        if (imageFails)
            description.imageError = Kit::GKError{"GKErrorDomain", 1, "no image"};
        else
            description.image = Photo(8, 8);
        Service().descriptions.push_back(description);
    }

    // The formatted value is the plain decimal number, 1500 giving "1500", and the date is the
    // same for each score, so results do not depend on the clock.
    void GameCenter_AddScore(MonoString* playerID, int64_t value, int rank)
    {
        Kit::GKScore score;
        score.playerID = ScriptingStringToCpp(playerID);
        score.value = value;
        score.rank = rank;
        score.formattedValue = std::to_string(value);
        score.date = 86400;
        Service().scores.push_back(score);
    }

    // The local score takes the player ID as it is at this moment, so a local player set later
    // leaves the old ID in it. Rank, formatted value and date keep their defaults.
    void GameCenter_SetLeaderboard(MonoString* title, int maxRange, int64_t localScore)
    {
        Service().leaderboardTitle = ScriptingStringToCpp(title);
        Service().leaderboardMaxRange = unsigned(maxRange);
        Kit::GKScore local;
        local.playerID = Service().playerID;
        local.value = localScore;
        Service().localPlayerScore = local;
    }

    // Sets only the error; scores already added stay in the list.
    void GameCenter_FailScores(MonoString* description)
    {
        Service().scoresError = Kit::GKError{"GKErrorDomain", 1, ScriptingStringToCpp(description)};
    }

    // The leaderboard loads as asked: "category from count playerScope timeScope ids", ids joined by ','.
    MonoArray* GameCenter_LeaderboardRequests()
    {
        std::vector<std::string> requests;
        for (const Kit::GKLeaderboard& board : Service().loadedLeaderboards)
        {
            std::string ids;
            for (const std::string& id : board.playerIDs)
                ids += (ids.empty() ? "" : ",") + id;
            // A board "best" from 1, count 10, scopes 0 and 2, for players a and b gives "best 1
            // 10 0 2 a,b". Without IDs the string ends in a space after the time scope.
            requests.push_back(board.category + " " + std::to_string(board.rangeLocation) + " " +
                               std::to_string(board.rangeLength) + " " + std::to_string(board.playerScope) + " " +
                               std::to_string(board.timeScope) + " " + ids);
        }
        return CreateStringArray(requests);
    }

    // One "identifier percent" string for each report, in the order the service holds them. The
    // percentage is cut to a whole number, so 99.9 reads as 99.
    MonoArray* GameCenter_ReportedAchievements()
    {
        std::vector<std::string> reported;
        for (const Kit::GKAchievement& a : Service().reported)
            reported.push_back(a.identifier + " " + std::to_string(int(a.percentComplete)));
        return CreateStringArray(reported);
    }

    // Every service answer so far, and the answers they started, run as the main run loop runs them;
    // the queued answers stay for the frames.
    void GameCenter_Settle()
    {
        // Waiting comes before pumping because a finished answer may queue a block, and that block
        // may ask the service for more. If the first pump runs one block that starts another
        // request, the next round waits for it and runs its block; the loop ends with the first
        // pump that runs nothing.
        do
            Kit::GameKit::Get().WaitForCompletions();
        while (Kit::PumpMainDispatchQueue() > 0);
    }

    // The screens on the root view controller, bottom first: "achievements" or "leaderboard category scope".
    // The game-centre screens are the only controllers these tests present.
    MonoArray* GameCenter_Screens()
    {
        std::vector<std::string> screens;
        for (void* presented : Kit::UIApplication::sharedApplication().rootViewController().presented)
        {
            // The list holds untyped pointers, so the cast is right only while no other kind of
            // controller is presented.
            const auto* screen = static_cast<const Kit::GKScreenController*>(presented);
            screens.push_back(screen->kind == Kit::GKScreenController::kAchievements
                                  ? std::string("achievements")
                                  : "leaderboard " + screen->category + " " + std::to_string(screen->timeScope));
        }
        return CreateStringArray(screens);
    }

    // The user closes the top screen.
    void GameCenter_CloseScreen()
    {
        // Finishes the last entry, the topmost screen, and does nothing when none is shown. The
        // entry is not removed here; that is left to what finish sets off.
        Kit::UIViewController& root = Kit::UIApplication::sharedApplication().rootViewController();
        if (!root.presented.empty())
            static_cast<Kit::GKScreenController*>(root.presented.back())->finish();
    }

    // The names carry no parameter types, so a change to a function's parameters must be made in
    // the managed declaration as well.
    const InternalCallEntry kGameCenterHostCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::Reset", GameCenter_Reset),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::SetLocalPlayer", GameCenter_SetLocalPlayer),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::AddPlayer", GameCenter_AddPlayer),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::AddDescription", GameCenter_AddDescription),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::AddScore", GameCenter_AddScore),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::SetLeaderboard", GameCenter_SetLeaderboard),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::FailScores", GameCenter_FailScores),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::LeaderboardRequests", GameCenter_LeaderboardRequests),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::ReportedAchievements", GameCenter_ReportedAchievements),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::Settle", GameCenter_Settle),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::Screens", GameCenter_Screens),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestGameCenter::CloseScreen", GameCenter_CloseScreen),
    };
    NERRA_INTERNAL_CALL_TABLE(kGameCenterHostTable, kGameCenterHostCalls);
}

void RegisterGameCenterHostCalls()
{
    RegisterInternalCallTable(kGameCenterHostTable);
}
