// The debug build's developer tools as a player reaches them (the route debug-tools, whose settings.txt has it
// play on a debug build's data): the debug state panel's buttons and the tool menu's on home, the log console's
// window on its key, the large screenshot of its key in the screenshot folder, and each tool of the menu drawn
// over its own view. A release build's data shows none of them on the same taps and keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using GameRunTest::ReadShot;
    using GameRunTest::RunGame;
    using GameRunTest::RunResult;
    using GameRunTest::Shot;

    struct Rgb
    {
        int red, green, blue;
    };

    // The immediate-mode GUI's default skin: a button's fill and a window's; the tools' cameras clear to the
    // engine's default background colour.
    constexpr Rgb kButtonFill = { 90, 90, 105 };
    constexpr Rgb kWindowFill = { 45, 45, 55 };
    constexpr Rgb kToolBackground = { 49, 77, 121 };

    ::testing::AssertionResult Shows(const Shot& shot, int x, int y, const Rgb& colour, const char* what)
    {
        const uint8_t* pixel = shot.At(x, y);
        if (std::abs(pixel[0] - colour.red) <= 3 && std::abs(pixel[1] - colour.green) <= 3 &&
            std::abs(pixel[2] - colour.blue) <= 3)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << what << " at " << x << ", " << y << ": (" << int(pixel[0]) << ", "
                                             << int(pixel[1]) << ", " << int(pixel[2]) << ")";
    }

    struct PixelCheck
    {
        int x, y;
        Rgb colour;
        const char* what;
    };

    struct ToolShot
    {
        const char* shot;
        std::vector<PixelCheck> pixels;
    };

    // Home's debug state panel: the result button (0, 448, 130 x 96), the error button below it, the reset
    // button right of it (130, 576) and the tool menu's button (250, 576). Each tool's own panel starts at its
    // top left corner, its view around it.
    const std::vector<ToolShot>& Tools()
    {
        static const std::vector<ToolShot> tools = {
            { "panel", { { 20, 460, kButtonFill, "the result button" }, { 20, 560, kButtonFill, "the error button" },
                         { 140, 585, kButtonFill, "the reset button" }, { 260, 585, kButtonFill, "the tool menu's button" } } },
            { "console", { { 600, 300, kWindowFill, "the console's window" }, { 40, 600, kButtonFill, "the console's clear button" } } },
            { "menu", { { 260, 540, kButtonFill, "the viewer's button" }, { 260, 280, kButtonFill, "the turntable's button" } } },
            { "viewer", { { 15, 15, kButtonFill, "the first character's button" }, { 600, 200, kToolBackground, "the viewer's view" },
                          { 1120, 15, kButtonFill, "the animation list" } } },
            { "count", { { 15, 15, kButtonFill, "the previous step's button" }, { 1110, 15, kButtonFill, "the frame counter" } } },
            { "swap", { { 15, 15, kButtonFill, "the swap button" }, { 600, 100, kToolBackground, "the swap test's view" } } },
            { "particles", { { 15, 15, kButtonFill, "the emit button" } } },
            { "paired", { { 15, 125, kButtonFill, "the fewer button" }, { 125, 15, kButtonFill, "the environment button" } } },
            { "turntable", { { 15, 15, kButtonFill, "the quit button" } } },
        };
        return tools;
    }

    // The turntable's trail: its warm yellow (more red and green than blue by far).
    int TrailPixels(const Shot& shot)
    {
        int count = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                const uint8_t* pixel = shot.At(x, y);
                count += pixel[0] > 180 && pixel[1] > 140 && pixel[2] < 80;
            }
        return count;
    }

    std::vector<std::filesystem::path> LargeShots(const NerraTest::TemporaryFolder& folder)
    {
        std::vector<std::filesystem::path> found;
        std::error_code code;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Join("Screenshots"), code))
        {
            if (entry.path().filename().string().rfind("Screenshot_", 0) == 0)
                found.push_back(entry.path());
        }
        return found;
    }
}

TEST(DebugToolsRoute, EachToolOpensAndTheLargeScreenshotIsWritten)
{
    NerraTest::TemporaryFolder folder;
    // The route ends near frame 400: the run stops well before run-game.sh's own 1300 frames.
    const RunResult run = RunGame(folder.Path(), "--route debug-tools", "--frames 600");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    EXPECT_EQ(std::string::npos, run.output.find("input script line")) << run.output;

    for (const ToolShot& tool : Tools())
    {
        Shot shot;
        ASSERT_TRUE(ReadShot(folder, tool.shot, shot));
        for (const PixelCheck& check : tool.pixels)
            EXPECT_TRUE(Shows(shot, check.x, check.y, check.colour, check.what)) << tool.shot;
    }
    // The result button's caption names the forced result: another after a press, the first again after the
    // reset button's.
    Shot panel, stepped, reset;
    ASSERT_TRUE(ReadShot(folder, "panel", panel));
    ASSERT_TRUE(ReadShot(folder, "panel-result", stepped));
    ASSERT_TRUE(ReadShot(folder, "panel-reset", reset));
    int changed = 0, restored = 0;
    for (int y = 486; y < 506; ++y)
        for (int x = 5; x < 125; ++x)
        {
            changed += std::abs(panel.At(x, y)[0] - stepped.At(x, y)[0]) > 40;
            restored += std::abs(panel.At(x, y)[0] - reset.At(x, y)[0]) > 40;
        }
    EXPECT_GT(changed, 50) << "the result button's caption after a press";
    EXPECT_EQ(0, restored) << "the result button's caption after the reset";

    // The viewer's first character button makes its fighter (Kenji, in his outfit's red) on the viewer's stand,
    // where the view's ground lay before, and shows the gear buttons below the column (the route presses the first
    // of them too).
    Shot viewer, fighter, dressed;
    ASSERT_TRUE(ReadShot(folder, "viewer", viewer));
    ASSERT_TRUE(ReadShot(folder, "viewer-fighter", fighter));
    ASSERT_TRUE(ReadShot(folder, "viewer-gear", dressed));
    // The viewer's light is brighter than full, so the red outfit is drawn brighter than its material.
    const auto kenji = [](const Shot& shot) {
        const uint8_t* pixel = shot.At(505, 330);
        return pixel[0] > 150 && pixel[1] < 70 && pixel[2] < 70;
    };
    EXPECT_FALSE(kenji(viewer)) << "no fighter before the button";
    EXPECT_TRUE(kenji(fighter)) << "the fighter on the stand";
    EXPECT_TRUE(kenji(dressed)) << "the fighter still on its stand after a gear button";
    EXPECT_FALSE(Shows(viewer, 15, 265, kButtonFill, "no gear button before a fighter"));
    EXPECT_TRUE(Shows(fighter, 15, 265, kButtonFill, "the first gear button"));

    // The hidden console and the closed tool leave home as it was, the panel's buttons on it.
    Shot closed;
    ASSERT_TRUE(ReadShot(folder, "closed", closed));
    EXPECT_FALSE(Shows(closed, 600, 300, kWindowFill, "no console"));
    EXPECT_FALSE(Shows(closed, 15, 15, kButtonFill, "no tool's panel"));
    EXPECT_TRUE(Shows(closed, 20, 460, kButtonFill, "the result button"));

    Shot turntable;
    ASSERT_TRUE(ReadShot(folder, "turntable", turntable));
    EXPECT_TRUE(Shows(turntable, 370, 585, kButtonFill, "the tool menu's close button"));
    // The drag turned the block: its tip's trail follows it round.
    EXPECT_GT(TrailPixels(turntable), 2000) << "the turning block's trail";
    // The swap button swapped the three copies: the middle spawn point shows a copy, not the view behind it.
    Shot swap;
    ASSERT_TRUE(ReadShot(folder, "swap", swap));
    EXPECT_FALSE(Shows(swap, 567, 320, kToolBackground, "a copy at the middle spawn point"));

    // The recorder's take: the frames between the double press that started it and the press that stopped it
    // half a second later, in the first take's folder of the documents folder; no second take was started.
    const std::string takes = folder.Join("xdg/data/Nerra/Takes");
    int frames = 0;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(takes + "/take1", code))
        frames += entry.path().extension() == ".png";
    EXPECT_GE(frames, 10) << takes;
    EXPECT_LE(frames, 20) << takes;
    EXPECT_FALSE(std::filesystem::exists(takes + "/take2"));

    // One press of its key: one large screenshot, of the capture's size.
    const std::vector<std::filesystem::path> large = LargeShots(folder);
    ASSERT_EQ(1u, large.size());
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(large[0].string(), rgba, width, height, error)) << error;
    EXPECT_EQ(2550, width);
    EXPECT_EQ(3300, height);
}

TEST(DebugToolsRoute, AReleaseBuildShowsNoneOfTheTools)
{
    NerraTest::TemporaryFolder folder;
    const std::string input = folder.Join("input.txt");
    std::ofstream(input) << "after GameFlow: state 1 300\n30 tap 0 568 320\nafter GameFlow: state 4 700\n"
                            "40 shot panel\n50 key 96 down\n51 key 96 up\n60 shot console\n70 key 290 down\n"
                            "71 key 290 up\n80 tap 0 305 608\n90 tap 0 305 552\n100 shot viewer\n";
    const RunResult run = RunGame(folder.Path(), "--input '" + input + "'", "--frames 400");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(GameRunTest::LogsNoError(run));
    for (const char* tool : { "Console: ", "DebugToolMenu: " })
        EXPECT_EQ(std::string::npos, run.output.find(tool)) << tool;
    for (const ToolShot& tool : Tools())
    {
        if (std::string(tool.shot) != "panel" && std::string(tool.shot) != "console" && std::string(tool.shot) != "viewer")
            continue;
        Shot shot;
        ASSERT_TRUE(ReadShot(folder, tool.shot, shot));
        for (const PixelCheck& check : tool.pixels)
            EXPECT_FALSE(Shows(shot, check.x, check.y, check.colour, check.what)) << tool.shot << ": " << check.what;
    }
    EXPECT_TRUE(LargeShots(folder).empty());
}
