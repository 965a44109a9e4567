// The sample level as a user runs it: the script run.sh uses makes the data and starts the player headless,
// and the first presented frame of the 640 x 1136 surface shows the scene at colours worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"
#include "Tools/SampleData/SoundText/SoundText.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    // The sample run script over this build.
    std::string RunSampleCommand()
    {
        return NerraBuild::SourcePath("Tools/SampleData/run-sample.sh") + " '" + NerraBuild::Path("build") + "' '";
    }

    using RunResult = PlayerTest::ProcessResult;

    // Standard error joins the output.
    RunResult RunWithOutput(const std::string& command)
    {
        return PlayerTest::RunProcess(command, true);
    }

    // Shadows are drawn only when the device reports video memory.
    float ES2VideoMemoryMB()
    {
        Nerra::HeadlessGLContext context;
        std::string error;
        if (!Nerra::CreateHeadlessGLContext(context, 8, 8, false, error))
            return 0.0f;
        float memory = 0.0f;
        {
            NerraTest::LogCapture quiet;
            std::unique_ptr<Nerra::GfxDevice> device(Nerra::CreateGfxDeviceGLES20());
            memory = Nerra::GetGraphicsCaps().videoMemoryMB;
        }
        Nerra::DestroyHeadlessGLContext(context);
        Nerra::GetGraphicsCaps() = Nerra::GraphicsCaps();
        return memory;
    }
}

// Points of the screenshot (x from the left, y from the top) and their colours. The camera stands at
// (20, 3, 0) looking along +z (60 degrees high, 0.3 to 100, aspect 640 / 1136); the sun (white, 0.8) shines
// along (0.6, -0.64, 0.48), so n.l is 0.48 on the cube's front face, 0.64 on its top and the ground; ambient is
// 0.2; linear fog runs from 15 to 45 in clip z towards (0.6, 0.6, 0.7). The camera's overlay effect then screens
// k = (0.1, 0, 0.2) over the whole picture, the HUD included: each channel c becomes 255 - (255 - c)(1 - k); the
// values in the comments are before the overlay.
TEST(SampleScene, TheRunScriptsFirstFrameShowsTheLitSceneItsShadowFogSpriteAndHUD)
{
    PlayerTest::EnsureEngine();
    ASSERT_GT(ES2VideoMemoryMB(), 0.0f) << "without video memory the device draws no shadows";

    NerraTest::TemporaryFolder folder;
    const std::string shots = folder.Join("shots");
    const RunResult run = RunWithOutput(RunSampleCommand() +
                                        folder.Join("bundle") + "' --sample-startup --frames 2 --screenshot-dir '" + shots + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Creating OpenGLES2.0 graphics device"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Screenshot: " + shots + "/screenshot.png\n"), std::string::npos) << run.output;
    for (const char* bad : { "Error", "error:", "Exception", "failed to" })
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
    // The terrain's two tree prototypes were set up at load: their prefabs, meshes, materials and the tree
    // shader's billboard dependency all resolved (each failure would say so about its tree).
    for (const char* bad : { "A tree couldn't be loaded", "The tree ", "dependency 'BillboardShader'" })
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(shots + "/screenshot.png", rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 1136);

    const struct
    {
        int x, y;
        int r, g, b;
        const char* what;
    } points[] = {
        // The skybox's +z face, unfogged.
        { 500, 300, 255, 0, 51, "sky" },
        // Front face (0.2 + 0.8 x 0.48 = 0.584): its left half shows the picture's right column (51, 102, 255),
        // its right half the left column (255, 204, 51).
        { 266, 873, 52, 60, 170, "cube front, blue cell" },
        { 374, 873, 160, 119, 75, "cube front, orange cell" },
        // Top face (0.2 + 0.8 x 0.64 = 0.712), the orange cell on the left.
        { 271, 752, 189, 145, 80, "cube top" },
        // Ground (0.6, 0.8, 0.4) lit (0.712), nearer than the fog.
        { 156, 1060, 124, 145, 109, "ground near, lit" },
        // The cube's shadow: ambient only (0.2).
        { 480, 937, 53, 41, 67, "ground in the cube's shadow" },
        // Ground at distance 30: clip z 29.579, fog factor 0.51404 of the lit ground.
        { 320, 666, 142, 149, 150, "ground far, fogged" },
        // The sprite's texel in column 4, row 4 of its picture, unlit and unfogged.
        { 84, 414, 105, 160, 173, "sprite" },
        // The terrain's ramp (x 14..18, z 10..14, rising 8 along z) seen at depth 13.6, nearer than the fog: its
        // one layer (90, 160, 60), fully weighted and unlit.
        { 120, 260, 107, 160, 99, "terrain" },
        // The terrain's two trees, unfogged, near enough to draw as their meshes, their front faces lit as the
        // cube's (0.584): the tall one (30, 90, 160) standing at (17.5, 5, 12.5), 1.2 high, its front face at
        // depth 12.3 (x 17.3 .. 17.7, y 5 .. 6.2); the bush (200, 80, 40) at (17, 3, 11.5), 0.6 high, its front
        // face at depth 11.1 from x 16.6 (the sprite's sign covers its right part). Like the cube's points they
        // show through the screen's tint (c + 0.099 x (255 - c) in red, c + 0.2 x (255 - c) in blue).
        { 120, 340, 41, 53, 126, "tall tree" },
        { 27, 541, 131, 47, 70, "bush" },
        // The HUD panel at (40, 40, 200, 120) with a 24-texel frame.
        { 140, 100, 242, 240, 89, "HUD middle" },
        { 52, 52, 54, 224, 128, "HUD frame corner" },
    };
    // Lit and shadowed ground differ clearly in every channel.
    for (int channel = 0; channel < 3; ++channel)
    {
        const int lit = rgba[(1060 * 640 + 156) * 4 + channel], shadowed = rgba[(937 * 640 + 480) * 4 + channel];
        EXPECT_GE(lit - shadowed, 20) << channel;
    }
    for (const auto& p : points)
    {
        const uint8_t* pixel = &rgba[(size_t(p.y) * size_t(width) + size_t(p.x)) * 4];
        EXPECT_TRUE(std::abs(pixel[0] - p.r) <= 2 && std::abs(pixel[1] - p.g) <= 2 && std::abs(pixel[2] - p.b) <= 2)
            << p.what << " at (" << p.x << ", " << p.y << "): " << int(pixel[0]) << " " << int(pixel[1]) << " "
            << int(pixel[2]) << ", expected " << p.r << " " << p.g << " " << p.b;
    }
}

// The bush at the ramp's foot (x 17.2 .. 18, y 0 .. 0.6, z 9.6 .. 10.4) stands on the lit ground, and the
// sun's hard shadow (strength 1) leaves the ground it falls on beside the terrain the ambient light alone, as
// in the cube's shadow, on either device; the ground just below and right of it keeps the sun. Values as in
// the test above.
TEST(SampleScene, TheBushAtTheRampsFootShadowsTheLitGroundOnBothDevices)
{
    PlayerTest::EnsureEngine();
    ASSERT_GT(ES2VideoMemoryMB(), 0.0f) << "without video memory the device draws no shadows";
    for (const bool es3 : { false, true })
    {
        SCOPED_TRACE(es3 ? "ES 3" : "ES 2");
        NerraTest::TemporaryFolder folder;
        const RunResult written = RunWithOutput(NerraBuild::Path("sampledata") + " --out " + folder.Join("Data") +
                                                " --sample-startup" + (es3 ? " --gles3" : ""));
        ASSERT_EQ(written.status, 0) << written.output;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", folder.Join("xdg").c_str());
        const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + folder.Join("Data") +
                                            " --frames 2 --screenshot-dir " + folder.Join("shots"));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(es3 ? "Creating OpenGL ES 3.0 graphics device" : "Creating OpenGLES2.0 graphics device"),
            std::string::npos) << run.output;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(folder.Join("shots/screenshot.png"), rgba, width, height, error)) << error;
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 1136);
        const struct
        {
            int x, y;
            int r, g, b;
            const char* what;
        } points[] = {
            { 150, 850, 53, 41, 67, "ground in the bush's shadow" },
            { 170, 845, 53, 41, 67, "ground in the bush's shadow, farther right" },
            { 170, 880, 124, 145, 109, "ground below the shadow, lit" },
            { 200, 845, 124, 145, 109, "ground right of the shadow, lit" },
        };
        for (const auto& p : points)
        {
            const uint8_t* pixel = &rgba[(size_t(p.y) * size_t(width) + size_t(p.x)) * 4];
            EXPECT_TRUE(std::abs(pixel[0] - p.r) <= 3 && std::abs(pixel[1] - p.g) <= 3 && std::abs(pixel[2] - p.b) <= 3)
                << p.what << " at (" << p.x << ", " << p.y << "): " << int(pixel[0]) << " " << int(pixel[1]) << " "
                << int(pixel[2]) << ", expected " << p.r << " " << p.g << " " << p.b;
        }
    }
}

// The run script's level 0 starts the game: the start-up's steps in their order, the game flow's title a frame
// later, the second half done, and no error. A second run finds the settings the first one saved.
TEST(SampleScene, TheRunScriptStartsTheGameOnLevelZeroInTheStartUpsOrderWithoutAnError)
{
    PlayerTest::EnsureEngine();
    NerraTest::TemporaryFolder folder;
    const std::string command = RunSampleCommand() + folder.Join("bundle") + "' --frames 20";
    const RunResult run = RunWithOutput(command);
    ASSERT_EQ(run.status, 0) << run.output;
    size_t at = 0;
    for (const char* step : { "root object", "device utility", "server client", "registration addresses skipped",
             "thread pooling", "game speed", "quality level ", "animations", "pools", "social manager ",
             "service object", "game flow\n", "remote settings skipped", "settings handlers", "plug-in bridge" })
    {
        const size_t found = run.output.find(std::string("AppBootstrap: ") + step, at);
        ASSERT_NE(found, std::string::npos) << step << " after the step before\n" << run.output;
        at = found;
    }
    const size_t title = run.output.find("GameFlow: state 1\n", at);
    ASSERT_NE(title, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("AppBootstrap: game flow advanced to state 1", title), std::string::npos) << run.output;
    const size_t managers = run.output.find("AppBootstrap: managers", title);
    ASSERT_NE(managers, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("AppBootstrap: started", managers), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("PluginBridge: started"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("AppBootstrap: root object", run.output.find("AppBootstrap: root object") + 1),
        std::string::npos) << "one start-up\n" << run.output;
    for (const char* bad : { "Error", "error:", "Exception", "failed to", "not an address" })
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;

    const RunResult again = RunWithOutput(command);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("GameSettings: the settings could not be loaded"), std::string::npos) << again.output;
}

// The game's start-ups (level 0's as ./run.sh gives it, and the title level of --first-level GameFlowDemo on
// each device): the title stage holds no camera of its own, so its frames show through the main camera the
// start-up made: above the horizon its clear colour, the engine's default background (49, 77, 121), below it the
// stage's floor. The UI rig's cameras clear depth only and leave both in place. The game plays in landscape; the
// demo keeps the sample's portrait view. The demo's data is a release build's (a debug build's developer panel
// stands over the floor).
TEST(SampleScene, TheGameStartUpsFramesShowTheTitleStageThroughTheMainCamera)
{
    const struct
    {
        const char* name;
        const char* level;
        bool es3;
        const char* line;
        int width, height;
    } cases[] = {
        { "level 0 by the run script", nullptr, false, "AppBootstrap: main camera", 1136, 640 },
        { "GameFlowDemo, ES 2", SampleData::kGameFlowDemoLevel, false, "GameFlow: state 1", 640, 1136 },
        { "GameFlowDemo, ES 3", SampleData::kGameFlowDemoLevel, true, "GameFlow: state 1", 640, 1136 },
    };
    PlayerTest::EnsureEngine();
    for (const auto& entry : cases)
    {
        NerraTest::TemporaryFolder folder;
        const std::string shots = folder.Join("shots");
        {
            std::ofstream script(folder.Join("input.txt"));
            script << "2 shot early\n30 shot later\n";
        }
        const std::string playerArguments = " --frames 32 --screenshot-dir '" + shots + "' --input-script '" +
                                            folder.Join("input.txt") + "'";
        RunResult run;
        if (entry.level == nullptr)
        {
            run = RunWithOutput(RunSampleCommand() + folder.Join("bundle") + "'" + playerArguments);
        }
        else
        {
            const RunResult written = RunWithOutput(NerraBuild::Path("sampledata") + " --managed " +
                NerraTest::ManagedDirectory() + " --out " + folder.Join("Data") + " --first-level " + entry.level +
                (entry.es3 ? " --gles3" : "") + " --release");
            ASSERT_EQ(written.status, 0) << entry.name << "\n" << written.output;
            NerraTest::ScopedEnvironment data("XDG_DATA_HOME", folder.Join("xdg").c_str());
            run = RunWithOutput(NerraBuild::Path("player") + " --data " + folder.Join("Data") + playerArguments);
        }
        ASSERT_EQ(run.status, 0) << entry.name << "\n" << run.output;
        EXPECT_NE(run.output.find(entry.line), std::string::npos) << entry.name << "\n" << run.output;
        const char* device = entry.es3 ? "Creating OpenGL ES 3.0 graphics device" : "Creating OpenGLES2.0 graphics device";
        EXPECT_NE(run.output.find(device), std::string::npos) << entry.name;
        for (const char* frame : { "early", "later" })
        {
            std::vector<uint8_t> rgba;
            int width = 0, height = 0;
            std::string error;
            ASSERT_TRUE(ReadPNGFile(shots + "/" + frame + ".png", rgba, width, height, error))
                << entry.name << ", " << frame << ": " << error;
            ASSERT_EQ(width, entry.width) << entry.name;
            ASSERT_EQ(height, entry.height) << entry.name;
            auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; };
            // Near the top and near the bottom of the middle column.
            const uint8_t* sky = at(width / 2, height * 100 / 1136);
            EXPECT_NEAR(sky[0], 49, 2) << entry.name << ", " << frame;
            EXPECT_NEAR(sky[1], 77, 2) << entry.name << ", " << frame;
            EXPECT_NEAR(sky[2], 121, 2) << entry.name << ", " << frame;
            const uint8_t* floor = at(width / 2, height - 36);
            EXPECT_GT(floor[0] + floor[1] + floor[2], 0) << entry.name << ", " << frame << ": the floor, not black";
            EXPECT_GT(std::abs(floor[2] - sky[2]), 40) << entry.name << ", " << frame << ": the floor, not the sky";
        }
    }
}

// The sample particles: born still at (21.5, 4, 8) with size 0.5, so in view space at (1.5, 1, -8) with
// corners 0.25 away; at depth 8 the view is 2 x 4.6188 units high and 640 / 1136 of that wide. Unlit and
// unfogged, orange (255, 128, 0) becomes (255, 128, 51) under the overlay.
TEST(SampleScene, TheParticleScriptsScreenshotShowsTheParticlesSquareWhereItIsProjected)
{
    PlayerTest::EnsureEngine();
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunWithOutput(RunSampleCommand() +
                                        folder.Join("bundle") + "' --sample-startup --frames 32");
    ASSERT_EQ(run.status, 0) << run.output;
    std::string shot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Join("bundle/xdg/data")))
    {
        if (entry.path().filename() == SampleData::kSampleParticleShotFile)
            shot = entry.path().string();
    }
    ASSERT_FALSE(shot.empty()) << run.output;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(shot, rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 1136);
    const float halfHeight = 8.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    const float halfWidth = halfHeight * 640.0f / 1136.0f;
    auto column = [&](float x) { return 320.0f + x / halfWidth * 320.0f; };
    auto row = [&](float y) { return 1136.0f - (568.0f + y / halfHeight * 568.0f); };
    const float left = column(1.25f), right = column(1.75f), top = row(1.25f), bottom = row(0.75f);
    auto pixel = [&](float x, float y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; };
    auto orange = [](const uint8_t* p) { return p[0] >= 252 && std::abs(p[1] - 128) <= 3 && std::abs(p[2] - 51) <= 3; };
    struct Point
    {
        float x, y;
    };
    const float middleX = 0.5f * (left + right), middleY = 0.5f * (top + bottom);
    for (const Point& at : { Point{ left + 2, top + 2 }, Point{ right - 2, top + 2 }, Point{ right - 2, bottom - 2 },
             Point{ left + 2, bottom - 2 }, Point{ middleX, middleY } })
    {
        const uint8_t* p = pixel(at.x, at.y);
        EXPECT_TRUE(orange(p)) << "inside at (" << at.x << ", " << at.y << "): " << int(p[0]) << " " << int(p[1]) << " "
                               << int(p[2]);
    }
    for (const Point& at : { Point{ left - 3, middleY }, Point{ right + 3, middleY }, Point{ middleX, top - 3 },
             Point{ middleX, bottom + 3 } })
        EXPECT_FALSE(orange(pixel(at.x, at.y))) << "outside at (" << at.x << ", " << at.y << ")";
}

// The trail demo as the player runs it (--script-class SampleTrail): its camera (orthographic, size 2, at x = 5)
// fills the 640 x 1136 screen, 284 pixels a unit. Point i (1..20) of the red trail lies at x = 0.5 i aged
// (21 - i) / 16 s, so between the points a column at world x shows the age (21 - 2x) / 16 of a 1.5 s life t:
// the ribbon is 2 (1 - t) units high there and its red, blended over black, is 255 (1 - t).
TEST(SampleScene, TheTrailDemosScreenshotShowsTheRibbonNarrowAndFadeWithAge)
{
    NerraTest::TemporaryFolder bundle;
    SampleData::Options options;
    options.dataFolder = bundle.Join("Data");
    options.managedSource = NerraTest::ManagedDirectory();
    options.scriptClass = "SampleTrail";
    std::string error;
    ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 40");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("SampleTrail: 20 points, shot taken"), std::string::npos) << run.output;
    std::string shot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
    {
        if (entry.path().filename() == "trail.png")
            shot = entry.path().string();
    }
    ASSERT_FALSE(shot.empty()) << run.output;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPNGFile(shot, rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 1136);
    const float unit = 1136.0f / 4.0f;
    for (const float target : { 4.2f, 5.0f, 5.8f })
    {
        const int column = int((target - 5.0f) * unit + 320.0f);
        const float x = (float(column) + 0.5f - 320.0f) / unit + 5.0f;
        const float t = (21.0f - 2.0f * x) / 16.0f / 1.5f;
        int drawn = 0;
        for (int row = 0; row < height; ++row)
        {
            const uint8_t* p = &rgba[(size_t(row) * size_t(width) + size_t(column)) * 4];
            if (p[0] > 8 && p[1] < 8 && p[2] < 8)
                ++drawn;
        }
        EXPECT_NEAR(2.0f * (1.0f - t) * unit, float(drawn), 1.0f) << "height at x = " << x;
        const uint8_t* middle = &rgba[(size_t(height / 2) * size_t(width) + size_t(column)) * 4];
        EXPECT_NEAR(255.0f * (1.0f - t), float(middle[0]), 3.0f) << "red at x = " << x;
    }
}

// The four-circle effect on the lit corner's camera (nerra-sampledata --camera-script CircleMaskEffect): its first
// frame equals the plain run's inside the four sample circles and keeps a fifth of its brightness outside them.
// Circle i is centred at uv kCircleMaskCentres[i] (origin bottom-left) of the 640 x 1136 picture.
TEST(SampleScene, TheCircleMaskOnTheSampleCameraLeavesFourHolesInTheDarkenedFrame)
{
    PlayerTest::EnsureEngine();
    std::vector<uint8_t> frames[2];
    int width = 0, height = 0;
    for (int masked : { 0, 1 })
    {
        // The tool, which runs the scripts' runtime, sets the effect's fields.
        NerraTest::TemporaryFolder bundle;
        const std::string dataFolder = bundle.Join("Data");
        const RunResult made = RunWithOutput(NerraBuild::Path("sampledata") + " --out '" + dataFolder + "' --sample-startup" +
                                             (masked ? std::string(" --camera-script ") + SampleData::kCircleMaskScriptClass : ""));
        ASSERT_EQ(made.status, 0) << made.output;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const std::string shots = bundle.Join("shots");
        const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data '" + dataFolder +
                                            "' --frames 2 --screenshot-dir '" + shots + "'");
        std::string error;
        ASSERT_EQ(run.status, 0) << run.output;
        for (const char* bad : { "Error", "Exception" })
            EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
        ASSERT_TRUE(ReadPNGFile(shots + "/screenshot.png", frames[masked], width, height, error)) << error;
    }
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 1136);
    // A pixel at uv (u, v), as the screenshot stores it (top row first).
    auto pixel = [&](int run, float u, float v) {
        const size_t x = size_t(u * 640.0f), y = size_t(1136.0f - 1.0f - v * 1136.0f);
        return &frames[run][(y * size_t(width) + x) * 4];
    };
    for (const Vector2f& centre : SampleData::kCircleMaskCentres)
    {
        // The centre and a point half a radius to its right are inside.
        for (float du : { 0.0f, 0.5f * SampleData::kCircleMaskRadius })
        {
            const uint8_t* plain = pixel(0, centre.x + du, centre.y);
            const uint8_t* masked = pixel(1, centre.x + du, centre.y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(plain[c], masked[c], 2) << "inside the circle at (" << centre.x << ", " << centre.y << ")";
        }
    }
    // Between the circles and beyond their rims: a fifth of the plain run's brightness.
    const Vector2f outside[] = { Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.25f), Vector2f(0.25f, 0.5f),
        Vector2f(0.25f + 1.5f * SampleData::kCircleMaskRadius, 0.75f), Vector2f(0.75f, 0.9f) };
    int bright = 0;
    for (const Vector2f& at : outside)
    {
        const uint8_t* plain = pixel(0, at.x, at.y);
        const uint8_t* masked = pixel(1, at.x, at.y);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(SampleData::kCircleMaskEdge * plain[c], masked[c], 2.0f)
                << "outside at (" << at.x << ", " << at.y << ") channel " << c;
            bright = std::max(bright, int(plain[c]));
        }
    }
    EXPECT_GT(bright, 100) << "the points outside show something to darken";
}

// The colour ramp on the sample camera (nerra-sampledata --camera-script SampleColorRamp), on each device: its
// ramp sends every channel through red = 1 - x, green = x, blue 0, so each pixel (r, g, b) of the plain run's
// frame becomes (255 - r, g, 0).
TEST(SampleScene, TheSampleColorRampMapsThePlainFrameThroughItsRamp)
{
    PlayerTest::EnsureEngine();
    for (bool es3 : { false, true })
    {
        std::vector<uint8_t> frames[2];
        int width = 0, height = 0;
        for (int ramped : { 0, 1 })
        {
            NerraTest::TemporaryFolder bundle;
            const std::string dataFolder = bundle.Join("Data");
            const RunResult made = RunWithOutput(NerraBuild::Path("sampledata") + " --out '" + dataFolder +
                                                 "' --sample-startup" + (es3 ? " --gles3" : "") +
                                                 (ramped ? " --camera-script SampleColorRamp" : ""));
            ASSERT_EQ(made.status, 0) << made.output;
            NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
            const std::string shots = bundle.Join("shots");
            const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data '" + dataFolder +
                                                "' --frames 2 --screenshot-dir '" + shots + "'");
            ASSERT_EQ(run.status, 0) << run.output;
            const char* device = es3 ? "Creating OpenGL ES 3.0 graphics device" : "Creating OpenGLES2.0 graphics device";
            EXPECT_NE(run.output.find(device), std::string::npos) << run.output;
            for (const char* bad : { "Error", "Exception" })
                EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
            std::string error;
            ASSERT_TRUE(ReadPNGFile(shots + "/screenshot.png", frames[ramped], width, height, error)) << error;
        }
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 1136);
        int differing = 0;
        for (int y = 40; y < height; y += 97)
            for (int x = 20; x < width; x += 61)
            {
                const uint8_t* plain = &frames[0][(size_t(y) * size_t(width) + size_t(x)) * 4];
                const uint8_t* ramped = &frames[1][(size_t(y) * size_t(width) + size_t(x)) * 4];
                const int expected[3] = { 255 - plain[0], plain[1], 0 };
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(expected[c], ramped[c], 2) << (es3 ? "ES 3" : "ES 2") << " at (" << x << ", " << y
                                                           << ") channel " << c;
                differing += std::abs(int(plain[0]) - int(ramped[0])) > 8 || plain[2] > 8 ? 1 : 0;
            }
        EXPECT_GT(differing, 20) << "the ramp changed the frame";
    }
}

namespace
{
    // The sample camera's frame after two player frames, made with these sample-data options; the run's output.
    bool SampleCameraFrame(const std::string& options, std::vector<uint8_t>& frame, std::string& output)
    {
        NerraTest::TemporaryFolder bundle;
        const std::string dataFolder = bundle.Join("Data");
        const RunResult made = RunWithOutput(NerraBuild::Path("sampledata") + " --out '" + dataFolder +
                                             "' --sample-startup" + options);
        output = made.output;
        if (made.status != 0)
            return false;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const std::string shots = bundle.Join("shots");
        const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data '" + dataFolder +
                                            "' --frames 2 --screenshot-dir '" + shots + "'");
        output = run.output;
        int width = 0, height = 0;
        std::string error;
        if (run.status != 0 || !ReadPNGFile(shots + "/screenshot.png", frame, width, height, error))
            return false;
        return width == 640 && height == 1136;
    }
}

// The grading effects on the sample camera (nerra-sampledata --camera-script), each against a plain run on the
// same device: the lookup inverts, the curves halve red, the 3D lookup swaps red and blue (ES 3; ES 2 has no 3D
// textures: the frame stays and the warning comes every frame), the tone mapping gives 1 - exp(-1.5 c) (ES 3).
TEST(SampleScene, TheSampleGradingEffectsMapThePlainFrame)
{
    PlayerTest::EnsureEngine();
    enum Kind { kInverse, kHalfRed, kSwap, kSame, kExposure };
    const struct
    {
        const char* script;
        bool es3;
        Kind kind;
    } runs[] = {
        { "SampleLookupBlend", false, kInverse },  { "SampleCurveGrading", false, kHalfRed },
        { "SampleVolumeLookup", false, kSame },    { "SampleLookupBlend", true, kInverse },
        { "SampleCurveGrading", true, kHalfRed },  { "SampleVolumeLookup", true, kSwap },
        { "SampleToneMapping", true, kExposure },
    };
    std::vector<uint8_t> plain[2];
    for (bool es3 : { false, true })
    {
        std::string output;
        ASSERT_TRUE(SampleCameraFrame(es3 ? " --gles3" : "", plain[es3], output)) << output;
    }
    for (const auto& run : runs)
    {
        const std::string what = std::string(run.script) + (run.es3 ? " on ES 3" : " on ES 2");
        std::vector<uint8_t> graded;
        std::string output;
        ASSERT_TRUE(SampleCameraFrame(std::string(run.es3 ? " --gles3" : "") + " --camera-script " + run.script,
                                      graded, output)) << what << "\n" << output;
        for (const char* bad : { "Error", "Exception" })
            EXPECT_EQ(output.find(bad), std::string::npos) << what << ": " << bad << "\n" << output;
        if (run.kind == kSame)
        {
            size_t warnings = 0;
            for (size_t at = output.find("has been disabled"); at != std::string::npos;
                 at = output.find("has been disabled", at + 1))
                ++warnings;
            EXPECT_GE(warnings, 2u) << what << ": the warning every frame\n" << output;
        }
        int differing = 0;
        for (int y = 40; y < 1136; y += 97)
            for (int x = 20; x < 640; x += 61)
            {
                const uint8_t* p = &plain[run.es3][(size_t(y) * 640 + size_t(x)) * 4];
                const uint8_t* g = &graded[(size_t(y) * 640 + size_t(x)) * 4];
                int expected[3] = { p[0], p[1], p[2] };
                for (int c = 0; c < 3; ++c)
                {
                    if (run.kind == kInverse)
                        expected[c] = 255 - p[c];
                    else if (run.kind == kHalfRed && c == 0)
                        expected[c] = int(std::lround(p[0] * 0.5));
                    else if (run.kind == kSwap)
                        expected[c] = p[2 - c];
                    else if (run.kind == kExposure)
                        expected[c] = int(std::lround(255.0 * (1.0 - std::exp(-1.5 * p[c] / 255.0))));
                    EXPECT_NEAR(expected[c], g[c], 2) << what << " at (" << x << ", " << y << ") channel " << c;
                    differing += std::abs(int(p[c]) - expected[c]) > 8 ? 1 : 0;
                }
            }
        if (run.kind != kSame)
        {
            EXPECT_GT(differing, 20) << what << ": the effect changed the frame";
        }
    }
}

// The blur, edge smoothing and grain samples on the sample camera (nerra-sampledata --camera-script), on each
// device, against the plain run's frame on the same device. The scaled blur runs (1 2 1) / 4 down and across at
// full size, so each pixel is that kernel over the plain frame; the smoothing (mode 1) leaves a pixel alone when
// its neighbours' luminance is within 0.05 of its own; the grain differs between two shots.
TEST(SampleScene, TheBlurSmoothingAndGrainSamplesOnTheSampleCamera)
{
    PlayerTest::EnsureEngine();
    enum Run { kPlain, kBlur, kSmoothing, kGrain, kRuns };
    const char* const scripts[kRuns] = { "", "SampleScaledBlur", "SampleEdgeSmoothing", "SampleNoiseGrain" };
    for (bool es3 : { false, true })
    {
        const char* device = es3 ? "ES 3" : "ES 2";
        std::vector<uint8_t> frames[kRuns], secondGrain;
        int width = 0, height = 0;
        for (int run = 0; run < kRuns; ++run)
        {
            NerraTest::TemporaryFolder bundle;
            const std::string dataFolder = bundle.Join("Data");
            const RunResult made = RunWithOutput(NerraBuild::Path("sampledata") + " --out '" + dataFolder +
                                                 "' --sample-startup" + (es3 ? " --gles3" : "") +
                                                 (run != kPlain ? std::string(" --camera-script ") + scripts[run] : ""));
            ASSERT_EQ(made.status, 0) << made.output;
            NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
            const std::string shots = bundle.Join("shots");
            {
                std::ofstream input(bundle.Join("input.txt"));
                input << "2 shot first\n3 shot second\n";
            }
            const RunResult played = RunWithOutput(NerraBuild::Path("player") + " --data '" + dataFolder +
                                                   "' --frames 5 --screenshot-dir '" + shots + "' --input-script '" +
                                                   bundle.Join("input.txt") + "'");
            ASSERT_EQ(played.status, 0) << played.output;
            for (const char* bad : { "Error", "Exception", "has been disabled" })
                EXPECT_EQ(played.output.find(bad), std::string::npos) << device << " " << scripts[run] << ": " << bad
                                                                      << "\n" << played.output;
            std::string error;
            ASSERT_TRUE(ReadPNGFile(shots + "/first.png", frames[run], width, height, error)) << error;
            if (run == kGrain)
            {
                ASSERT_TRUE(ReadPNGFile(shots + "/second.png", secondGrain, width, height, error)) << error;
            }
        }
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 1136);
        auto at = [&](const std::vector<uint8_t>& frame, int x, int y, int c) {
            return float(frame[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)]);
        };
        auto luminance = [&](const std::vector<uint8_t>& frame, int x, int y) {
            return (0.299f * at(frame, x, y, 0) + 0.587f * at(frame, x, y, 1) + 0.114f * at(frame, x, y, 2)) / 255.0f;
        };
        int softened = 0, smoothed = 0, flat = 0;
        for (int y = 2; y < height - 2; y += 3)
            for (int x = 2; x < width - 2; x += 3)
            {
                bool edge = false;
                for (int c = 0; c < 3; ++c)
                {
                    float expected = 0.0f;
                    for (int j = -1; j <= 1; ++j)
                        for (int i = -1; i <= 1; ++i)
                            expected += at(frames[kPlain], x + i, y + j, c) * float((2 - std::abs(i)) * (2 - std::abs(j))) / 16.0f;
                    const float blurred = at(frames[kBlur], x, y, c);
                    if (std::fabs(expected - blurred) > 3.0f)
                    {
                        ADD_FAILURE() << device << ": the blur at (" << x << ", " << y << ") channel " << c << " is "
                                      << blurred << ", the kernel gives " << expected;
                        return;
                    }
                    edge = edge || std::fabs(blurred - at(frames[kPlain], x, y, c)) > 16.0f;
                }
                softened += edge ? 1 : 0;
                const float l = luminance(frames[kPlain], x, y);
                const float contrast = std::max(std::max(std::fabs(l - luminance(frames[kPlain], x + 1, y)),
                                                         std::fabs(l - luminance(frames[kPlain], x - 1, y))),
                                                std::max(std::fabs(l - luminance(frames[kPlain], x, y + 1)),
                                                         std::fabs(l - luminance(frames[kPlain], x, y - 1))));
                bool changed = false;
                for (int c = 0; c < 3; ++c)
                    changed = changed || std::fabs(at(frames[kSmoothing], x, y, c) - at(frames[kPlain], x, y, c)) > 2.0f;
                if (contrast < 0.04f)
                {
                    ++flat;
                    if (changed)
                    {
                        ADD_FAILURE() << device << ": the smoothing changed the flat pixel (" << x << ", " << y << ")";
                        return;
                    }
                }
                smoothed += changed ? 1 : 0;
            }
        EXPECT_GT(softened, 50) << device << ": the blur softened the cube's edges";
        EXPECT_GT(smoothed, 50) << device << ": the smoothing changed edge pixels";
        EXPECT_GT(flat, 10000) << device;
        EXPECT_NE(frames[kGrain], secondGrain) << device << ": the grain changes between shots";
        EXPECT_NE(frames[kGrain], frames[kPlain]) << device << ": the grain shows";
    }
}

// The sample hinge: its script opens it on start; on the player's stepped clock each frame is 1/30 s, so 240
// of them outlast the opening and its overshoot. Settled, the flaps stand exactly at base + 90 and base - 90
// degrees about x, and the script says so once.
TEST(SampleScene, TheSampleHingeOpensAndSettlesAtItsOpenAngles)
{
    PlayerTest::EnsureEngine();
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunWithOutput(RunSampleCommand() + folder.Join("bundle") + "' --sample-startup --frames 240 --capture-framerate 30");
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t line = run.output.find("SampleHinge: settled left=");
    ASSERT_NE(std::string::npos, line) << run.output;
    float left = 0.0f, right = 0.0f;
    ASSERT_EQ(2, std::sscanf(run.output.c_str() + line, "SampleHinge: settled left=%f right=%f", &left, &right))
        << run.output;
    EXPECT_NEAR(SampleData::kSampleHingeLeftBase + 90.0f, left, 1e-3f);
    EXPECT_NEAR(SampleData::kSampleHingeRightBase - 90.0f, right, 1e-3f);
    EXPECT_EQ(std::string::npos, run.output.find("SampleHinge: settled", line + 1)) << "logged once";
}

// The sample path's walker, led without lag, stands on the path at both logged frames, further along it at
// the later one; the wobble and the marker run beside it without a word of error.
TEST(SampleScene, TheSamplePathWalkerMovesAlongItsWaypoints)
{
    PlayerTest::EnsureEngine();
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunWithOutput(RunSampleCommand() + folder.Join("bundle") + "' --sample-startup --frames 70 --capture-framerate 30");
    ASSERT_EQ(run.status, 0) << run.output;
    // The path in name order, closed back to its start.
    std::vector<Vector3f> path(3);
    for (const SampleData::SampleWaypoint& point : SampleData::kSampleWaypoints)
        path[size_t(point.name[std::strlen(point.name) - 1] - '1')] = point.position;
    // Distance along the path of the nearest point on it, and how far off the path the position is.
    auto along = [&](const Vector3f& at, float& off) {
        float best = 1e9f, distance = 0.0f, travelled = 0.0f;
        for (size_t i = 0; i < path.size(); ++i)
        {
            const Vector3f from = path[i], to = path[(i + 1) % path.size()];
            const float length = Magnitude(to - from);
            const float t = std::clamp(Dot(at - from, to - from) / (length * length), 0.0f, 1.0f);
            const float gap = Magnitude(at - (from + (to - from) * t));
            if (gap < best)
            {
                best = gap;
                distance = travelled + t * length;
            }
            travelled += length;
        }
        off = best;
        return distance;
    };
    float distances[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        const std::string prefix = "SamplePathWalker: frame " + std::to_string(SampleData::kSamplePathLogFrames[i]) + " at ";
        const size_t line = run.output.find(prefix);
        ASSERT_NE(std::string::npos, line) << run.output;
        Vector3f at;
        ASSERT_EQ(3, std::sscanf(run.output.c_str() + line + prefix.size(), "%f %f %f", &at.x, &at.y, &at.z));
        float off = 0.0f;
        distances[i] = along(at, off);
        EXPECT_LT(off, 2e-4f) << "frame " << SampleData::kSamplePathLogFrames[i];
    }
    EXPECT_GT(distances[1], distances[0]);
    for (const char* word : { "SamplePathWalker: no", "CurveRangeSet", "NullReferenceException" })
        EXPECT_EQ(std::string::npos, run.output.find(word)) << word;
}

// The sample start-up makes the main camera rig and its script plays one camera move on it: once the move has
// landed, the rig's frame equals, within one level per channel, the frame of a camera placed at the move's
// target directly, and shows more than a plain background.
TEST(SampleScene, TheCameraRigsFrameAfterItsMoveMatchesACameraPlacedAtTheTarget)
{
    PlayerTest::EnsureEngine();
    NerraTest::TemporaryFolder folder;
    const RunResult run = RunWithOutput(RunSampleCommand() + folder.Join("bundle") + "' --sample-startup --frames 240 --capture-framerate 30");
    ASSERT_EQ(run.status, 0) << run.output;
    const char* text = "SampleCameraRig: after its move the rig's frame differs from a camera placed there by at most ";
    const size_t line = run.output.find(text);
    ASSERT_NE(std::string::npos, line) << run.output;
    int largest = -1, colours = 0;
    ASSERT_EQ(2, std::sscanf(run.output.c_str() + line + std::strlen(text), "%d per channel, over %d colours", &largest,
                     &colours))
        << run.output;
    EXPECT_LE(largest, 1);
    EXPECT_GT(colours, 10) << "the lit cube and the ground in view";
    EXPECT_EQ(std::string::npos, run.output.find(text, line + 1)) << "compared once";
}

// The player's class list has no GUI element class, so the sample camera's layer finds nothing; a texture
// drawn without a texture is reported.
TEST(SampleScene, AScriptsHitTestOfTheCameraLayerAnswersNullAndADrawWithoutATextureIsLogged)
{
    NerraTest::TemporaryFolder bundle;
    SampleData::Options options;
    options.dataFolder = bundle.Join("Data");
    options.managedSource = NerraTest::ManagedDirectory();
    options.scriptClass = "GuiLayerReport";
    options.scriptAssembly = NerraTest::ManagedDirectory() + "/PlayerTestScripts.dll";
    std::string error;
    ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + options.dataFolder +
                                        " --frames 100 --capture-framerate 30");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("GuiLayerReport: centre null, outside null"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("DrawGUITexture: texture is null"), std::string::npos) << run.output;
}

// The store's purchase path as the player runs it: the sample store script buys the catalogue's pack through
// the purchase service, gets the stand-in's transaction with its receipt and finishes it; no line carries the
// receipt. Without a catalogue the store knows no pack.
TEST(SampleScene, TheSampleStoreScriptBuysThePackOfTheCatalogueThroughThePurchaseServiceAndFinishesIt)
{
    NerraTest::TemporaryFolder bundle;
    SampleData::Options options;
    options.dataFolder = bundle.Join("Data");
    options.managedSource = NerraTest::ManagedDirectory();
    options.scriptClass = "SampleStore";
    std::string error;
    ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    const std::string catalogue = bundle.Join("catalogue.txt");
    {
        FILE* file = std::fopen(catalogue.c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fputs("# product, price, locale, title, description\n"
                   "com.nerra.sample.coins\t0.99\ten_US\tCoins\tA bag of coins\n", file);
        std::fclose(file);
    }
    const std::string player = NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 5";
    const RunResult run = RunWithOutput(player + " --store-catalogue " + catalogue);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("IOSPurchaseBridge_StartPurchase com.nerra.sample.coins\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("SampleStore: buying com.nerra.sample.coins: True"), std::string::npos) << run.output;
    // The first transaction's receipt, in Base64.
    const std::string receipt = "MIL7/3sicHJvZHVjdC1pZCI6ImNvbS5uZXJyYS5zYW1wbGUuY29pbnMiLCJ0cmFuc2FjdGlvbi1pZCI6IjEwMDAwMDAwMDAwMDAwMDEifQ==";
    EXPECT_NE(run.output.find("SampleStore: purchased com.nerra.sample.coins, transaction 1000000000000001, receipt of " +
                  std::to_string(receipt.size()) + " characters"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("SampleStore: finished transaction 1000000000000001"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(receipt.substr(0, 24)), std::string::npos) << run.output;
    // Finished: the next run's store queue no longer brings it back, so that run reports its own purchase only.
    const RunResult again = RunWithOutput(player + " --store-catalogue " + catalogue);
    EXPECT_EQ(again.status, 0) << again.output;
    const size_t first = again.output.find("SampleStore: purchased ");
    EXPECT_NE(first, std::string::npos) << again.output;
    EXPECT_EQ(again.output.find("SampleStore: purchased ", first + 1), std::string::npos) << again.output;

    const RunResult bare = RunWithOutput(player);
    EXPECT_EQ(bare.status, 0) << bare.output;
    EXPECT_NE(bare.output.find("SampleStore: purchase of com.nerra.sample.coins ended NotAllowed"), std::string::npos)
        << bare.output;

    const std::string damaged = bundle.Join("damaged.txt");
    {
        FILE* file = std::fopen(damaged.c_str(), "w");
        std::fputs("com.nerra.sample.coins\t0,99\ten_US\tCoins\tA bag of coins\n", file);
        std::fclose(file);
    }
    const RunResult refused = RunWithOutput(player + " --store-catalogue " + damaged);
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find(damaged + ":1: the price is not a decimal number"), std::string::npos) << refused.output;
}

// The interstitial path as the player runs it: with the first network's ids in the service settings, the start-up
// hands them to its provider and enables the ad manager, which starts the session, caches an advertisement and
// reports the cached one to analytics; the signature stays out of the record and the output.
TEST(SampleScene, TheServiceStartupEnablesTheAdManagerWhichCachesThroughTheConfiguredNetwork)
{
    NerraTest::TemporaryFolder bundle;
    SampleData::Options options;
    options.dataFolder = bundle.Join("Data");
    options.managedSource = NerraTest::ManagedDirectory();
    options.serviceSettings = { { "FlurryApiKey", "sample-key" }, { "ChartboostAppId", "sample-app" },
        { "ChartboostAppSignature", "sample-signature" } };
    std::string error;
    ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    const std::string record = bundle.Join("analytics.txt");
    const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + options.dataFolder +
                                        " --frames 60 --analytics-record " + record);
    EXPECT_EQ(run.status, 0) << run.output;
    FILE* file = std::fopen(record.c_str(), "r");
    ASSERT_NE(nullptr, file) << run.output;
    std::string text;
    char buffer[256];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, count);
    std::fclose(file);
    EXPECT_NE(text.find("event ad_status {cached: Chartboost}\n"), std::string::npos) << text << run.output;
    EXPECT_EQ(text.find("sample-signature"), std::string::npos) << text;
    EXPECT_EQ(run.output.find("sample-signature"), std::string::npos) << run.output;
}

// The start-up of the outside services as the player runs it: with an analytics key in the service settings the
// session and the start-up's one event reach the record file; with the key empty the facade stays off and
// nothing is written.
TEST(SampleScene, TheServiceStartupLogsOneAnalyticsEventOnlyWhenTheSettingsHoldAKey)
{
    for (const bool withKey : { true, false })
    {
        NerraTest::TemporaryFolder bundle;
        SampleData::Options options;
        options.dataFolder = bundle.Join("Data");
        options.managedSource = NerraTest::ManagedDirectory();
        if (withKey)
            options.serviceSettings = { { "FlurryApiKey", "sample-key" }, { "FlurryAppVersion", "4.5.5" } };
        std::string error;
        ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const std::string record = bundle.Join("analytics.txt");
        const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + options.dataFolder +
                                            " --frames 5 --analytics-record " + record);
        EXPECT_EQ(run.status, 0) << run.output;
        FILE* file = std::fopen(record.c_str(), "r");
        if (!withKey)
        {
            EXPECT_EQ(nullptr, file) << "no record without a key";
            if (file)
                std::fclose(file);
            continue;
        }
        ASSERT_NE(nullptr, file) << run.output;
        std::string text;
        char buffer[256];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, count);
        std::fclose(file);
        EXPECT_EQ("version 4.5.5\nsession\nevent SampleStarted {level: 0}\n", text);
        EXPECT_EQ(std::string::npos, text.find("sample-key")) << "the key stays out of the record";

        const std::string nowhere = bundle.Join("no-such-folder/analytics.txt");
        const RunResult refused = RunWithOutput(NerraBuild::Path("player") + " --data " + options.dataFolder +
                                                " --frames 1 --analytics-record " + nowhere);
        EXPECT_EQ(refused.status, 2) << refused.output;
        EXPECT_NE(refused.output.find("cannot write the analytics record " + nowhere), std::string::npos) << refused.output;
    }
}

// The sound kit's WAV output is chosen on the command line; a place the file cannot go to stops the start.
TEST(SampleScene, AnAudioWavFileThatCannotBeWrittenIsRefused)
{
    NerraTest::TemporaryFolder bundle;
    SampleData::Options options;
    options.dataFolder = bundle.Join("Data");
    options.managedSource = NerraTest::ManagedDirectory();
    std::string error;
    ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    for (const std::string& nowhere : { bundle.Join("no-such-folder/mix.wav"), bundle.Path() })
    {
        const RunResult refused = RunWithOutput(NerraBuild::Path("player") + " --data " + options.dataFolder +
                                                " --frames 1 --audio-wav " + nowhere);
        EXPECT_EQ(refused.status, 2) << refused.output;
        EXPECT_NE(refused.output.find("cannot write the audio file " + nowhere), std::string::npos) << refused.output;
    }
    const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + options.dataFolder +
                                        " --frames 1 --audio-wav " + bundle.Join("mix.wav"));
    EXPECT_EQ(run.status, 0) << run.output;
}

// The sample data's audio manager starts the kit: headless without an audio device on the no-sound output with
// no kit failure; with a WAV file the mixer's blocks go there and the quit closes the kit, which fixes the sizes.
TEST(SampleScene, TheAudioManagerStartsTheKitAndTheQuitClosesIt)
{
    NerraTest::TemporaryFolder bundle;
    SampleData::Options options;
    options.dataFolder = bundle.Join("Data");
    options.managedSource = NerraTest::ManagedDirectory();
    std::string error;
    ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    {
        NerraTest::ScopedEnvironment noDevice("SDL_AUDIODRIVER", "no-such-driver");
        const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + options.dataFolder +
                                            " --frames 5");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("FMOD"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("creating from code 11"), std::string::npos) << run.output;
    }
    const std::string wav = bundle.Join("mix.wav");
    const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + options.dataFolder +
                                        " --frames 5 --audio-wav " + wav);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("FMOD"), std::string::npos) << run.output;
    FILE* file = std::fopen(wav.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> bytes(1 << 22);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    ASSERT_GT(size, 44u);
    const auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(u32(4), size - 8);
    EXPECT_EQ(u32(40), size - 44);
    EXPECT_GT(u32(40), 0u);
    // Stereo, 32-bit float, 44100 Hz.
    EXPECT_EQ(bytes[22], 2);
    EXPECT_EQ(u32(24), 44100u);
}

// The start-up plays the title's loop through the sounds manager: its tone, and no tone the data does not hold,
// is in the mix the player writes.
TEST(SampleScene, TheStartUpsTitleLoopIsInTheMix)
{
    // The data tool writes the bundle in a process of its own, whose script runtime holds only the game's
    // assemblies (an earlier test's runtime in this process may hold others).
    NerraTest::TemporaryFolder folder;
    const std::string wav = folder.Join("mix.wav");
    const RunResult run = RunWithOutput(RunSampleCommand() + folder.Join("bundle") + "' --frames 150 --audio-wav " + wav);
    ASSERT_EQ(run.status, 0) << run.output;
    FILE* file = std::fopen(wav.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<unsigned char> bytes(1 << 23);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // Stereo 32-bit floats after the 44-byte header, the left channel in windows of 0.1 s: a tone's amplitude is
    // its loudest window's (the mix runs on the clock, so how much of it the loop fills depends on the machine).
    const size_t frames = size > 44 ? (size - 44) / 8 : 0;
    constexpr size_t kWindow = 4410;
    ASSERT_GT(frames, kWindow);
    const auto amplitude = [&](double hertz) {
        double loudest = 0.0;
        for (size_t start = 0; start + kWindow <= frames; start += kWindow)
        {
            double re = 0.0, im = 0.0;
            for (size_t n = start; n < start + kWindow; ++n)
            {
                float left = 0.0f;
                std::memcpy(&left, &bytes[44 + n * 8], 4);
                re += left * std::cos(2.0 * M_PI * hertz * double(n) / 44100.0);
                im += left * std::sin(2.0 * M_PI * hertz * double(n) / 44100.0);
            }
            loudest = std::max(loudest, 2.0 * std::hypot(re, im) / double(kWindow));
        }
        return loudest;
    };
    // The title loop's description (loop 13): its first tone.
    std::vector<SampleData::SoundDescription> sounds;
    std::string error;
    ASSERT_TRUE(SampleData::ReadSoundDescriptions(NerraBuild::SourcePath("Content/Sounds"), "", sounds, error)) << error;
    const auto title = std::find_if(sounds.begin(), sounds.end(), [](const auto& sound) { return sound.loopId == 13; });
    ASSERT_NE(title, sounds.end());
    ASSERT_FALSE(title->steps.empty());
    ASSERT_GE(title->steps[0].seconds, 0.2) << "a whole window of the first tone";
    const double heard = amplitude(title->steps[0].hertz);
    EXPECT_GT(heard, 0.05) << "the title loop is heard";
    EXPECT_LT(amplitude(700.0), heard / 10.0) << "no tone the data does not hold";
}

// The sound system's two start-up options reach its start-up: the player takes them, the scene runs to its last
// frame, and the profiler that the stand-in kit lacks is said once. A debug level that is not a number is refused.
TEST(SampleScene, ThePlayerTakesTheSoundSystemsDebugLevelAndProfilerOptions)
{
    NerraTest::TemporaryFolder bundle;
    SampleData::Options options;
    options.dataFolder = bundle.Join("Data");
    options.managedSource = NerraTest::ManagedDirectory();
    std::string error;
    ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    NerraTest::ScopedEnvironment noDevice("SDL_AUDIODRIVER", "no-such-driver");
    const std::string player = NerraBuild::Path("player") + " --data " + options.dataFolder + " --frames 3";
    const std::string profiler = "FMOD profiler is not available";
    const RunResult level = RunWithOutput(player + " -fmoddebuglevel 3");
    EXPECT_EQ(level.status, 0) << level.output;
    EXPECT_EQ(level.output.find("usage"), std::string::npos) << level.output;
    EXPECT_EQ(level.output.find(profiler), std::string::npos) << level.output;
    const RunResult profiled = RunWithOutput(player + " -fmodprofiler -fmoddebuglevel 0");
    EXPECT_EQ(profiled.status, 0) << profiled.output;
    const size_t first = profiled.output.find(profiler);
    EXPECT_NE(first, std::string::npos) << profiled.output;
    EXPECT_EQ(profiled.output.find(profiler, first + 1), std::string::npos) << "said once";
    for (const char* bad : { " -fmoddebuglevel x", " -fmoddebuglevel" })
    {
        const RunResult refused = RunWithOutput(player + bad);
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_NE(refused.output.find("-fmoddebuglevel L"), std::string::npos) << refused.output;
    }
}

// The sample level's lit corner drawn by the pre-pass loop shows what the forward loop shows, on both
// devices: every pixel of the first frame within 2 levels, the cube (which takes no shadows) lit on its top.
TEST(SampleScene, TheDeferredFrameOfTheLitCornerMatchesTheForwardFrame)
{
    PlayerTest::EnsureEngine();
    ASSERT_GT(ES2VideoMemoryMB(), 0.0f) << "without video memory the device draws no shadows";
    for (bool es3 : { false, true })
    {
        const std::string device = es3 ? "ES 3" : "ES 2";
        std::vector<uint8_t> frames[2];
        int width = 0, height = 0;
        for (int path : { 1, 2 })
        {
            NerraTest::TemporaryFolder bundle;
            SampleData::Options options;
            options.dataFolder = bundle.Join("Data");
            options.managedSource = NerraTest::ManagedDirectory();
            options.allowGLES3 = es3;
            options.cameraRenderingPath = path;
            std::string error;
            ASSERT_TRUE(SampleData::WriteSampleDataFolder(options, error)) << error;
            NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
            const std::string shots = bundle.Join("shots");
            const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data '" + options.dataFolder +
                                                "' --frames 2 --screenshot-dir '" + shots + "'");
            ASSERT_EQ(run.status, 0) << device << "\n" << run.output;
            EXPECT_NE(run.output.find(es3 ? "Creating OpenGL ES 3.0 graphics device"
                                          : "Creating OpenGLES2.0 graphics device"), std::string::npos)
                << device << "\n" << run.output;
            ASSERT_TRUE(ReadPNGFile(shots + "/screenshot.png", frames[path - 1], width, height, error)) << error;
        }
        ASSERT_EQ(frames[0].size(), frames[1].size());
        int differing = 0;
        std::string first;
        for (size_t i = 0; i + 3 < frames[0].size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(frames[0][i + c]) - int(frames[1][i + c])) > 2)
                {
                    if (differing++ == 0)
                        first = "(" + std::to_string(i / 4 % size_t(width)) + ", " + std::to_string(i / 4 / size_t(width)) +
                                ") channel " + std::to_string(c) + ": forward " + std::to_string(frames[0][i + c]) +
                                ", deferred " + std::to_string(frames[1][i + c]);
                    break;
                }
        EXPECT_EQ(differing, 0) << device << ": first at " << first;
        // Where the pre-pass once lit the cube's top by the ambient alone: (189, 145, 80) as in the forward frame.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{ { 295, 754 }, { 238, 769 } })
        {
            const uint8_t* pixel = &frames[1][(size_t(y) * size_t(width) + size_t(x)) * 4];
            EXPECT_TRUE(std::abs(pixel[0] - 189) <= 2 && std::abs(pixel[1] - 145) <= 2 && std::abs(pixel[2] - 80) <= 2)
                << device << " (" << x << ", " << y << "): " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
        }
    }
}

// The sprite-sheet demo as the first level: its start-up drives time at 1/8 s a frame and covers the screen
// for one frame. Frame k (from 2) is saved by the demo; the animator started in frame 1, whose clock did not
// move, so frame k shows cell k - 2 until the first frame after 1 s of playback hides the quad. The scroller
// moves its two-texel stripes 1/8 a frame; frames where the quad's centre sits on a texel edge are not read.
TEST(SampleScene, TheSpriteSheetDemoShowsEachCellInTurnUnderAOneFrameCoverAndScrolls)
{
    NerraTest::TemporaryFolder bundle;
    const std::string tool = NerraBuild::Path("sampledata") + " --managed " + NerraTest::ManagedDirectory() +
                             " --out " + bundle.Join("Data");
    const RunResult refused = RunWithOutput(tool + " --first-level Nowhere");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("unknown first level 'Nowhere'"), std::string::npos) << refused.output;
    const RunResult written = RunWithOutput(tool + " --first-level " + SampleData::kSpriteSheetDemoLevel);
    ASSERT_EQ(written.status, 0) << written.output;

    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + bundle.Join("Data") + " --frames 14");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* bad : { "Error", "Exception" })
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;

    std::map<int, std::vector<uint8_t>> shots;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
    {
        const std::string name = entry.path().filename().string();
        const std::string prefix = SampleData::kSpriteSheetDemoShotPrefix;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(entry.path().string(), rgba, width, height, error)) << error;
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 1136);
        shots[std::atoi(name.c_str() + prefix.size())] = std::move(rgba);
    }
    for (int frame = 2; frame <= SampleData::kSpriteSheetDemoShots; ++frame)
        ASSERT_EQ(shots.count(frame), 1u) << "frame " << frame << "\n" << run.output;

    // 284 pixels a unit about the centre (320, 568): the sheet quad spans x 8 to 291, the scroll quad 349 to
    // 632, both y 426 to 710.
    struct Point
    {
        int x, y;
    };
    const Point sheet{ 150, 568 }, scroll{ 490, 568 };
    const Point spread[] = { { 2, 2 }, { 637, 2 }, { 320, 568 }, { 2, 1133 }, { 637, 1133 }, sheet, scroll };
    auto colour = [&](int frame, Point at) {
        const uint8_t* p = &shots[frame][(size_t(at.y) * 640 + size_t(at.x)) * 4];
        return std::vector<int>{ p[0], p[1], p[2] };
    };
    const std::vector<int> black{ 0, 0, 0 }, grey{ 64, 64, 64 };
    for (const Point& at : spread)
        EXPECT_EQ(colour(2, at), black) << "covered at (" << at.x << ", " << at.y << ")";
    for (int frame = 3; frame <= SampleData::kSpriteSheetDemoShots; ++frame)
    {
        EXPECT_EQ(colour(frame, Point{ 320, 100 }), grey) << "background in frame " << frame;
        const int cell = frame - 2;
        const std::vector<int> shown = cell < 8 ? std::vector<int>(SampleData::kSpriteSheetDemoColours[cell],
                                                                   SampleData::kSpriteSheetDemoColours[cell] + 3)
                                                : grey;
        EXPECT_EQ(colour(frame, sheet), shown) << "sheet in frame " << frame;
    }
    const struct
    {
        int frame, stripe;
    } stripes[] = { { 3, 1 }, { 4, 1 }, { 6, 0 }, { 7, 0 }, { 8, 0 }, { 10, 1 }, { 11, 1 } };
    for (const auto& expected : stripes)
    {
        const uint8_t* texel = SampleData::kSpriteSheetDemoStripes[expected.stripe];
        EXPECT_EQ(colour(expected.frame, scroll), (std::vector<int>{ texel[0], texel[1], texel[2] }))
            << "scroll in frame " << expected.frame;
    }
}

// The sample data with the toolkit's sample UI as its level script (headless, 640 x 1136, ES 2): a flexible
// root at a screen height of 1136 scales by 2 / 1136, so one UI pixel is one screen pixel and the UI point
// (x, y) lies at column 320 + x and row 568 - y from the top. The red widget is anchored 20..120 by 20..80
// pixels in from the view's bottom-left corner, the green one 100..20 in from its top-right corner; the
// clipping panel shows white inside (0, 0, 300, 200) with 4 pixels of soft edge over the blue clear colour.
TEST(SampleScene, TheSampleInterfaceLaysOutAnchorsAndClipsInScreenPixels)
{
    PlayerTest::EnsureEngine();
    NerraTest::TemporaryFolder folder;
    const std::string data = folder.Join("bundle/Data");
    const std::string xdg = folder.Join("bundle/xdg");
    const RunResult run = RunWithOutput(NerraBuild::Path("sampledata") + " --out '" + data +
                                        "' --script-class SampleInterface && mkdir -p '" + xdg + "/data' '" + xdg +
                                        "/cache' && XDG_DATA_HOME='" + xdg + "/data' XDG_CACHE_HOME='" + xdg +
                                        "/cache' " + NerraBuild::Path("player") + " --data '" + data + "' --frames 16");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* bad : { "Error", "error:", "Exception", "failed to", "NullReference" })
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;

    // The delay runner called back once, after at least one frame had passed.
    const size_t delayed = run.output.find("SampleInterface: delayed call after frame ");
    ASSERT_NE(delayed, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("SampleInterface: delayed call", delayed + 1), std::string::npos) << run.output;
    int delayedFrame = 0;
    ASSERT_EQ(1, std::sscanf(run.output.c_str() + delayed, "SampleInterface: delayed call after frame %d",
                             &delayedFrame));
    EXPECT_GE(delayedFrame, 1);

    const size_t scaleLine = run.output.find("SampleInterface: root scale ");
    ASSERT_NE(scaleLine, std::string::npos) << run.output;
    float sx = 0, sy = 0, sz = 0;
    int height = 0;
    ASSERT_EQ(4, std::sscanf(run.output.c_str() + scaleLine, "SampleInterface: root scale %f %f %f height %d", &sx,
                             &sy, &sz, &height));
    EXPECT_EQ(1136, height);
    for (float s : { sx, sy, sz })
        EXPECT_FLOAT_EQ(2.0f / 1136.0f, s);
    // The player's surface reports 320 dpi: 1136 x 96 / 320 = 340.8, 341, odd, so 342.
    const size_t dpiLine = run.output.find("SampleInterface: dpi ");
    ASSERT_NE(dpiLine, std::string::npos) << run.output;
    float dpi = 0;
    int dpiHeight = 0;
    ASSERT_EQ(2, std::sscanf(run.output.c_str() + dpiLine, "SampleInterface: dpi %f height %d", &dpi, &dpiHeight));
    EXPECT_EQ(320.0f, dpi);
    EXPECT_EQ(342, dpiHeight);

    // World corners: UI pixels times 2 / 1136 (the camera's half width is 320 pixels, half height 568).
    struct Corners
    {
        const char* name;
        float x0, y0, x1, y1;
    };
    for (const Corners& c : { Corners{ "red", -300, -548, -200, -488 }, Corners{ "green", 220, 468, 300, 548 } })
    {
        const std::string key = std::string("SampleInterface: ") + c.name + " corners ";
        const size_t line = run.output.find(key);
        ASSERT_NE(line, std::string::npos) << key << "\n" << run.output;
        float v[4] = {};
        ASSERT_EQ(4, std::sscanf(run.output.c_str() + line + key.size(), "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]));
        const float expected[4] = { c.x0, c.y0, c.x1, c.y1 };
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(expected[i] * 2.0f / 1136.0f, v[i], 1e-5f) << c.name << " " << i;
    }

    auto load = [&](const char* file, std::vector<uint8_t>& rgba) {
        std::string shot;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(xdg + "/data"))
        {
            if (entry.path().filename() == file)
                shot = entry.path().string();
        }
        ASSERT_FALSE(shot.empty()) << file << "\n" << run.output;
        int width = 0, h = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(shot, rgba, width, h, error)) << error;
        ASSERT_EQ(640, width);
        ASSERT_EQ(1136, h);
    };
    struct Point
    {
        int column, row, r, g, b;
        const char* what;
    };
    auto check = [](const std::vector<uint8_t>& rgba, const char* shot, const std::vector<Point>& points) {
        for (const Point& p : points)
        {
            const uint8_t* px = &rgba[(size_t(p.row) * 640 + size_t(p.column)) * 4];
            EXPECT_TRUE(std::abs(px[0] - p.r) <= 2 && std::abs(px[1] - p.g) <= 2 && std::abs(px[2] - p.b) <= 2)
                << shot << ": " << p.what << " at (" << p.column << ", " << p.row << "): " << int(px[0]) << " "
                << int(px[1]) << " " << int(px[2]) << ", expected " << p.r << " " << p.g << " " << p.b;
        }
    };
    // White over blue by the alpha a: (255 a, 255 a, 255); across an edge at e the alpha is (e - |p|) / 4
    // at the pixel centre p.
    auto band = [](float a) { return int(std::lround(255.0f * a)); };
    std::vector<uint8_t> rgba;
    load("interface.png", rgba);
    if (HasFatalFailure())
        return;
    check(rgba, "interface.png",
          { { 22, 1113, 255, 0, 0, "red, 2 pixels inside its bottom-left corner" },
            { 117, 1058, 255, 0, 0, "red, 2 pixels inside its top-right corner" },
            { 17, 1090, 0, 0, 255, "left of red" },
            { 123, 1090, 0, 0, 255, "right of red" },
            { 70, 1053, 0, 0, 255, "above red" },
            { 70, 1119, 0, 0, 255, "below red" },
            { 542, 22, 0, 255, 0, "green, inside its top-left corner" },
            { 617, 97, 0, 255, 0, "green, inside its bottom-right corner" },
            { 537, 60, 0, 0, 255, "left of green" },
            { 623, 60, 0, 0, 255, "right of green" },
            { 580, 17, 0, 0, 255, "above green" },
            { 320, 568, 255, 255, 255, "the clipped sprite's centre" },
            { 465, 568, 255, 255, 255, "inside the right band" },
            { 174, 568, 255, 255, 255, "inside the left band" },
            { 472, 568, 0, 0, 255, "right of the region" },
            { 167, 568, 0, 0, 255, "left of the region" },
            { 320, 465, 0, 0, 255, "above the region" },
            { 320, 671, 0, 0, 255, "below the region" },
            { 468, 568, band(1.5f / 4), band(1.5f / 4), 255, "the right band, 1.5 pixels in" },
            { 466, 568, band(3.5f / 4), band(3.5f / 4), 255, "the right band, 3.5 pixels in" },
            { 171, 568, band(1.5f / 4), band(1.5f / 4), 255, "the left band, 1.5 pixels in" },
            { 320, 469, band(1.5f / 4), band(1.5f / 4), 255, "the top band, 1.5 pixels in" },
            { 320, 666, band(1.5f / 4), band(1.5f / 4), 255, "the bottom band, 1.5 pixels in" } });

    // The row of sprite kinds, bottom-left corners on y 250 (row 318): the stretched quarters (x -300..-260,
    // split at -280 and y 270), the same turned by 180 degrees (x -240..-200), the sliced frame without its
    // centre (x -180..-80, borders 8; cell (i, j) = (i / 2, j / 2, a quarter of blue)), three tiles of the
    // quarters (x -60..36, 32 each, split 16 in), and the right, green half of a texture (x 60..100).
    check(rgba, "interface.png",
          { { 24, 314, 255, 0, 0, "stretched, bottom-left quarter" },
            { 56, 314, 0, 255, 0, "stretched, bottom-right quarter" },
            { 24, 282, 0, 0, 255, "stretched, top-left quarter" },
            { 56, 282, 255, 255, 255, "stretched, top-right quarter" },
            { 84, 314, 255, 255, 255, "turned: the top-right quarter at the bottom left" },
            { 116, 282, 255, 0, 0, "turned: the bottom-left quarter at the top right" },
            { 144, 314, 0, 0, 64, "sliced, bottom-left corner" },
            { 144, 298, 0, 128, 64, "sliced, left edge" },
            { 190, 314, 128, 0, 64, "sliced, bottom edge" },
            { 190, 298, 0, 0, 255, "sliced, the centre left out" },
            { 236, 282, 255, 255, 64, "sliced, top-right corner" },
            { 264, 314, 255, 0, 0, "first tile, bottom-left quarter" },
            { 312, 290, 255, 255, 255, "second tile, top-right quarter" },
            { 328, 290, 0, 0, 255, "third tile, top-left quarter" },
            { 352, 314, 0, 255, 0, "third tile, bottom-right quarter" },
            { 360, 302, 0, 0, 255, "right of the tiles" },
            { 384, 314, 0, 255, 0, "the texture's right half, its left edge" },
            { 416, 282, 0, 255, 0, "the texture's right half, its right edge" } });

    // The region moved up by 50: the top band at y 148.5 (row 419), the bottom one at y -47.5 (row 615).
    load("interface-scrolled.png", rgba);
    if (HasFatalFailure())
        return;
    check(rgba, "interface-scrolled.png",
          { { 320, 469, 255, 255, 255, "inside the moved region" },
            { 320, 419, band(1.5f / 4), band(1.5f / 4), 255, "the moved top band" },
            { 320, 415, 0, 0, 255, "above the moved region" },
            { 320, 615, band(2.5f / 4), band(2.5f / 4), 255, "the moved bottom band" },
            { 320, 620, 0, 0, 255, "below the moved region" },
            { 22, 1113, 255, 0, 0, "red stays" } });
}

namespace
{
    // A demo as a user runs it: the data tool writes it as level 0, the player runs frames headless; the run's
    // output and its screenshots (640 x 1136, RGBA) by file name.
    struct DemoRun
    {
        RunResult run;
        std::map<std::string, std::vector<uint8_t>> shots;
    };

    // The data tool's choice of level ("--first-level <level>" or "--script-class <class>", " --gles3" added for
    // ES 3) under the input script's lines, none when empty, with the player's further options.
    DemoRun RunDemo(const std::string& selection, int frames, const std::string& input = "",
        const std::string& playerOptions = "")
    {
        DemoRun demo;
        NerraTest::TemporaryFolder bundle;
        const std::string tool = NerraBuild::Path("sampledata") + " --managed " + NerraTest::ManagedDirectory() +
                                 " --out " + bundle.Join("Data") + " " + selection;
        demo.run = RunWithOutput(tool);
        if (demo.run.status != 0)
            return demo;
        std::string player = NerraBuild::Path("player") + " --data " + bundle.Join("Data") + " --frames " +
                             std::to_string(frames) + (playerOptions.empty() ? "" : " " + playerOptions);
        if (!input.empty())
        {
            std::ofstream(bundle.Join("input.txt")) << input;
            player += " --input-script " + bundle.Join("input.txt");
            // The script's own shots go where the player's are gathered.
            if (input.find(" shot ") != std::string::npos)
                player += " --screenshot-dir " + bundle.Join("xdg");
        }
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        demo.run = RunWithOutput(player);
        if (!std::filesystem::exists(bundle.Join("xdg")))
            return demo;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
        {
            if (entry.path().extension() != ".png")
                continue;
            std::vector<uint8_t> rgba;
            int width = 0, height = 0;
            std::string error;
            if (ReadPNGFile(entry.path().string(), rgba, width, height, error) && width == 640 && height == 1136)
                demo.shots[entry.path().filename().string()] = std::move(rgba);
        }
        return demo;
    }

    DemoRun RunScriptDemo(const char* level, int frames)
    {
        return RunDemo(std::string("--first-level ") + level, frames);
    }

    struct DemoPoint
    {
        const char* shot;
        int x, y, r, g, b;
        const char* what;
    };

    void ExpectDemoPoints(const DemoRun& demo, std::initializer_list<DemoPoint> points)
    {
        for (const DemoPoint& p : points)
        {
            const auto found = demo.shots.find(p.shot);
            ASSERT_NE(found, demo.shots.end()) << p.shot << "\n" << demo.run.output;
            const uint8_t* pixel = &found->second[(size_t(p.y) * 640 + size_t(p.x)) * 4];
            EXPECT_TRUE(std::abs(pixel[0] - p.r) <= 3 && std::abs(pixel[1] - p.g) <= 3 && std::abs(pixel[2] - p.b) <= 3)
                << p.shot << ": " << p.what << " at (" << p.x << ", " << p.y << "): " << int(pixel[0]) << " "
                << int(pixel[1]) << " " << int(pixel[2]) << ", expected " << p.r << " " << p.g << " " << p.b;
        }
    }

    void ExpectCleanRun(const DemoRun& demo)
    {
        ASSERT_EQ(demo.run.status, 0) << demo.run.output;
        for (const char* bad : { "Error", "Exception" })
            EXPECT_EQ(demo.run.output.find(bad), std::string::npos) << bad << "\n" << demo.run.output;
    }
}

// The UI demo's sliced frame (pixels x 70..270, y 218..318 from the top left of 640 x 1136) under taps of an
// input script: the shell's touches reach its script through the input camera as a press, its selection at
// the end of that frame, the release and a click, all of the touch scheme; a tap beside it reaches nothing.
TEST(SampleScene, TheUIDemosFrameTakesATapOfAnInputScriptAsATouchClick)
{
    const RunResult run = RunDemo(std::string("--first-level ") + SampleData::kUIDemoLevel, 12,
        "4 tap 0 20 268\n"
        "6 down 0 170 268\n"
        "8 up 0 172 270\n").run;
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> heard;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find("SampleUIDemo: frame ");
        if (at != std::string::npos)
            heard.push_back(line.substr(at + 20));
    }
    const std::vector<std::string> expected = { "press True Touch", "select True Touch", "press False Touch",
        "click Touch" };
    EXPECT_EQ(expected, heard) << run.output;
}

// The menu demo (the sample script SampleMenu) under an input script, frames of 0.05 s: its panel's tweener
// slides it in along x = -300 + 300 p^2 (quadratic, easing in), each step logged with its progress p; the
// message box over its dimmer ignores a tap on the dimmer (frame 6, while the panel still moves), and a tap
// on its button (pixel 320, 768 of the 640 x 1136 view) runs the close handler once, whose continuation
// hides the box, which plays one of its close sounds.
TEST(SampleScene, TheMenuDemoSlidesItsPanelInAndItsMessageBoxClosesThroughItsButton)
{
    const DemoRun demo = RunDemo("--script-class SampleMenu", 20,
        "6 tap 0 40 40\n"
        "14 tap 0 320 768\n");
    ASSERT_NO_FATAL_FAILURE(ExpectCleanRun(demo));
    const RunResult& run = demo.run;

    std::vector<std::pair<float, float>> steps;
    std::vector<std::string> events;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
    {
        float x = 0.0f, p = 0.0f;
        const size_t at = line.find("SampleMenu: ");
        if (at == std::string::npos)
            continue;
        if (std::sscanf(line.c_str() + at, "SampleMenu: panel x %f at %f", &x, &p) == 2)
            steps.emplace_back(x, p);
        else
            events.push_back(line.substr(at + 12));
    }
    ASSERT_GE(steps.size(), 3u) << run.output;
    for (size_t i = 0; i < 3; ++i)
    {
        const float p = steps[i].second;
        EXPECT_GT(p, 0.0f);
        EXPECT_LT(p, 1.0f);
        EXPECT_NEAR(steps[i].first, -300.0f + 300.0f * p * p, 0.01f) << "step " << i;
    }
    EXPECT_EQ(steps.back(), std::make_pair(0.0f, 1.0f)) << "ends exactly at its end";
    ASSERT_EQ(events.size(), 3u) << run.output;
    EXPECT_EQ(events[0], "panel in");
    EXPECT_EQ(events[1], "close handler") << "the dimmer's tap came before the panel's end";
    EXPECT_EQ(events[2].rfind("popup hidden True, close sound PopupClose", 0), 0u) << events[2];
}

// The action menu demo (the sample script SampleActionMenu) under an input script, on each device: its
// fading panel, designed at alpha 0.5, logs 0.5 x the eased value at each step and never more; a tap on the
// action button (pixel 320, 868) runs its click callback once, which shows the result panel with score 12 and
// power 30. Its numbers are blocks (digit d is 2 + d wide and advances 6 + d) left-aligned at column 260 on the
// rows 460..475 (red), 500..515 (green) and 540..555 (blue); the best total 42 is kept.
TEST(SampleScene, TheActionMenuDemoFadesToItsDesignedAlphaAndItsButtonShowsTheResultPanel)
{
    for (bool es3 : { false, true })
    {
        const std::string device = es3 ? "ES 3" : "ES 2";
        const DemoRun demo = RunDemo(std::string("--script-class SampleActionMenu") + (es3 ? " --gles3" : ""), 40,
            "12 tap 0 320 868\n");
        ASSERT_NO_FATAL_FAILURE(ExpectCleanRun(demo)) << device;
        const RunResult& run = demo.run;

        std::vector<std::pair<float, float>> steps;
        std::vector<std::string> events;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
        {
            float alpha = 0.0f, value = 0.0f;
            char state[32] = {};
            const size_t at = line.find("SampleActionMenu: ");
            if (at == std::string::npos)
                continue;
            if (std::sscanf(line.c_str() + at, "SampleActionMenu: fade alpha %f at %f %31s", &alpha, &value, state) == 3)
            {
                if (std::strcmp(state, "PlayingForward") == 0)
                    steps.emplace_back(alpha, value);
                else
                    EXPECT_EQ(alpha, 0.5f) << device << ": at its end";
            }
            else
            {
                events.push_back(line.substr(at + 18));
            }
        }
        ASSERT_GE(steps.size(), 3u) << device << "\n" << run.output;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            EXPECT_GT(steps[i].second, 0.0f);
            EXPECT_LT(steps[i].second, 1.0f);
            EXPECT_NEAR(steps[i].first, 0.5f * steps[i].second, 1e-5f) << device << ": step " << i;
            EXPECT_LE(steps[i].first, 0.5f);
        }
        const std::vector<std::string> expected = { "clicked Button", "result 12 30 42, best total 42", "shot" };
        EXPECT_EQ(expected, events) << device << "\n" << run.output;

        // The run keeps only 640 x 1136 shots.
        const auto shot = demo.shots.find("SampleActionMenu.png");
        ASSERT_NE(shot, demo.shots.end()) << device << "\n" << run.output;
        const std::vector<uint8_t>& rgba = shot->second;
        const int width = 640;
        const struct
        {
            int row, channel;
            std::vector<int> lit, dark;
            const char* what;
        } numbers[] = {
            { 467, 0, { 260, 262, 267, 270 }, { 259, 263, 266, 271 }, "score 12" },
            { 507, 1, { 260, 264, 269, 270 }, { 259, 265, 268, 271 }, "power 30" },
            { 547, 2, { 260, 265, 270, 273 }, { 259, 266, 269, 274 }, "total 42" },
        };
        for (const auto& n : numbers)
        {
            for (int x : n.lit)
            {
                const uint8_t* p = &rgba[(static_cast<size_t>(n.row) * width + x) * 4];
                for (int c = 0; c < 3; ++c)
                {
                    if (c == n.channel)
                        EXPECT_GT(p[c], 200) << device << ": " << n.what << " lit at " << x;
                    else
                        EXPECT_LT(p[c], 50) << device << ": " << n.what << " at " << x << " channel " << c;
                }
            }
            for (int x : n.dark)
            {
                const uint8_t* p = &rgba[(static_cast<size_t>(n.row) * width + x) * 4];
                EXPECT_LT(std::max({ p[0], p[1], p[2] }), 50) << device << ": " << n.what << " dark at " << x;
            }
        }
    }
}

// The UI demo: its start-up builds the UI through the toolkit and asks for frame 10. The 640 x 1136 view has
// its centre on a pixel corner: the pixel whose centre lies (dx, dy) from it, both odd halves, is column
// 320 + dx - 0.5 and row 568 - dy - 0.5 from the top. Points lie 2 pixels or more from any edge.
TEST(SampleScene, TheUIDemoDrawsSlicedAndFilledSpritesALabelAndClipsThemAtItsPanels)
{
    NerraTest::TemporaryFolder bundle;
    const std::string tool = NerraBuild::Path("sampledata") + " --managed " + NerraTest::ManagedDirectory() +
                             " --out " + bundle.Join("Data");
    const RunResult written = RunWithOutput(tool + " --first-level " + SampleData::kUIDemoLevel);
    ASSERT_EQ(written.status, 0) << written.output;

    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + bundle.Join("Data") + " --frames 12");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* bad : { "Error", "Exception" })
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
    std::string shot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
    {
        if (entry.path().filename() == SampleData::kUIDemoShotFile)
            shot = entry.path().string();
    }
    ASSERT_FALSE(shot.empty()) << run.output;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(shot, rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 1136);

    const struct
    {
        float dx, dy;
        int r, g, b;
        const char* what;
    } points[] = {
        // The sliced frame spans x -250..-50, y 250..350; its border cells are 8 pixels wide.
        { -245.5f, 254.5f, 255, 0, 0, "sliced frame, bottom-left corner" },
        { -245.5f, 300.5f, 0, 255, 0, "sliced frame, left edge" },
        { -150.5f, 300.5f, 255, 255, 255, "sliced frame, centre" },
        { -150.5f, 345.5f, 0, 255, 0, "sliced frame, top edge" },
        { -53.5f, 346.5f, 255, 0, 0, "sliced frame, top-right corner" },
        { -40.5f, 300.5f, 0, 0, 255, "right of the sliced frame" },
        // The radial fill of 0.6 over x 100..200, y 250..350 (the frame stretched: 25-pixel borders): both left
        // quarters and 0.4 of the bottom-right one.
        { 137.5f, 312.5f, 255, 255, 255, "radial fill, top-left quarter" },
        { 175.5f, 325.5f, 0, 0, 255, "radial fill, top-right quarter, not filled" },
        { 157.5f, 260.5f, 0, 255, 0, "radial fill, the filled part of the bottom-right quarter" },
        { 187.5f, 287.5f, 0, 0, 255, "radial fill, the cut-away part" },
        // The label "AB": A over x -20..-12, B over -6..2, both y 142..150, in yellow; the gap the backdrop.
        { -15.5f, 146.5f, 255, 255, 0, "the label's A" },
        { -8.5f, 146.5f, 0, 0, 255, "the gap between A and B" },
        { -2.5f, 146.5f, 255, 255, 0, "the label's B" },
        { -2.5f, 139.5f, 0, 0, 255, "below the label" },
        // The sharp clip: region x -50..50 around y -200, the red sprite over x 0..100.
        { 25.5f, -200.5f, 255, 0, 0, "inside the sharp clip" },
        { 47.5f, -200.5f, 255, 0, 0, "2 pixels inside the sharp clip's edge" },
        { 52.5f, -200.5f, 0, 0, 255, "2 pixels outside it" },
        { 75.5f, -200.5f, 0, 0, 255, "the sprite's part outside the region" },
        // The soft clip around y -400: alpha (50 - |x|) / 10 in the last 10 pixels, 0.45 at 45.5.
        { 45.5f, -400.5f, 115, 0, 140, "4.5 pixels into the soft edge" },
        { 44.5f, -400.5f, 140, 0, 115, "5.5 pixels into it" },
        { 20.5f, -400.5f, 255, 0, 0, "inside the soft clip" },
        { 60.5f, -400.5f, 0, 0, 255, "outside it" },
        // The scroll view at its end: rows 5 (a frame, white at its centre), 6 (red) and 7 (a frame) fill y
        // 80 down to 20; row 4 above lies outside the clip. The indicator's region is its lower 0.375.
        { -10.5f, 70.5f, 255, 255, 255, "the scroll view's row 5" },
        { -10.5f, 50.5f, 255, 0, 0, "its row 6" },
        { -10.5f, 30.5f, 255, 255, 255, "its row 7" },
        { -10.5f, 85.5f, 0, 0, 255, "row 4, cut off by the clip" },
        { 50.5f, 25.5f, 255, 0, 0, "the indicator's region at its end" },
        { 50.5f, 75.5f, 0, 0, 255, "the indicator's top, uncovered" },
    };
    for (const auto& p : points)
    {
        const int x = int(320.0f + p.dx - 0.5f), y = int(568.0f - p.dy - 0.5f);
        const uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        EXPECT_TRUE(std::abs(pixel[0] - p.r) <= 2 && std::abs(pixel[1] - p.g) <= 2 && std::abs(pixel[2] - p.b) <= 2)
            << p.what << " at (" << x << ", " << y << "): " << int(pixel[0]) << " " << int(pixel[1]) << " "
            << int(pixel[2]) << ", expected " << p.r << " " << p.g << " " << p.b;
    }
}

// The UI demo's effect labels, each an "A" of the square font over x0..x0 + 8 and y -108..-100 (pixels 668 to
// 675 from the top), on both devices: the shadow's black copy 3 pixels right and down of the yellow square at
// x0 = -200, the ring outline's red band of radius 3 around the square at -100, and the white square at 0
// graded from green at its bottom to red at its top (pixel row r from the bottom takes (r + 0.5) / 8 of the
// way). The demo captures its own screenshot in its 10th frame: of the input script's shots in the frames
// around it, the one due in that frame is taken in the next and the later ones a frame later each, so none
// is lost; the last shows the same labels.
TEST(SampleScene, TheUIDemosLabelsShowTheirEffectsOnBothDevicesAndAShotInItsOwnCapturesFrameWaitsAFrame)
{
    const struct
    {
        int x, y;
        int r, g, b;
        const char* what;
    } points[] = {
        { 124, 672, 255, 255, 0, "the shadowed square" },
        { 130, 678, 0, 0, 0, "its shadow beyond it" },
        { 132, 672, 0, 0, 255, "right of the shadow" },
        { 224, 672, 255, 255, 0, "the ringed square" },
        { 218, 672, 255, 0, 0, "the ring left of it" },
        { 230, 672, 255, 0, 0, "the ring right of it" },
        { 224, 665, 255, 0, 0, "the ring above it" },
        { 215, 672, 0, 0, 255, "beyond the ring" },
        { 324, 668, 239, 16, 0, "the gradient's top row" },
        { 324, 671, 143, 112, 0, "the gradient's fifth row from the bottom" },
        { 324, 675, 16, 239, 0, "the gradient's bottom row" },
        { 330, 672, 0, 0, 255, "right of the gradient square" },
    };
    for (const bool es3 : { false, true })
    {
        SCOPED_TRACE(es3 ? "ES 3" : "ES 2");
        NerraTest::TemporaryFolder bundle;
        const RunResult written = RunWithOutput(NerraBuild::Path("sampledata") + " --managed " +
            NerraTest::ManagedDirectory() + " --out " + bundle.Join("Data") + " --first-level " +
            SampleData::kUIDemoLevel + (es3 ? " --gles3" : ""));
        ASSERT_EQ(written.status, 0) << written.output;
        {
            std::ofstream script(bundle.Join("input.txt"));
            script << "after SampleUIDemo: ready 30\n";
            for (int frame = SampleData::kUIDemoShotFrame - 6; frame < SampleData::kUIDemoShotFrame; ++frame)
                script << frame << " shot scripted-" << frame << "\n";
        }
        NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
        const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + bundle.Join("Data") +
            " --frames 14 --screenshot-dir " + bundle.Join("shots") + " --input-script " + bundle.Join("input.txt"));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(es3 ? "Creating OpenGL ES 3.0 graphics device" : "Creating OpenGLES2.0 graphics device"),
            std::string::npos) << run.output;
        for (const char* bad : { "Error", "Exception", "input script line" })
            EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
        std::string own;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
        {
            if (entry.path().filename() == SampleData::kUIDemoShotFile)
                own = entry.path().string();
        }
        ASSERT_FALSE(own.empty()) << run.output;
        for (int frame = SampleData::kUIDemoShotFrame - 6; frame < SampleData::kUIDemoShotFrame; ++frame)
            EXPECT_TRUE(std::filesystem::exists(bundle.Join("shots/scripted-" + std::to_string(frame) + ".png")))
                << "the shot of frame " << frame;
        for (const std::string& shot :
            { own, bundle.Join("shots/scripted-" + std::to_string(SampleData::kUIDemoShotFrame - 1) + ".png") })
        {
            std::vector<uint8_t> rgba;
            int width = 0, height = 0;
            std::string error;
            ASSERT_TRUE(ReadPNGFile(shot, rgba, width, height, error)) << shot << ": " << error;
            ASSERT_EQ(width, 640);
            ASSERT_EQ(height, 1136);
            for (const auto& p : points)
            {
                const uint8_t* pixel = &rgba[(size_t(p.y) * size_t(width) + size_t(p.x)) * 4];
                EXPECT_TRUE(std::abs(pixel[0] - p.r) <= 3 && std::abs(pixel[1] - p.g) <= 3 && std::abs(pixel[2] - p.b) <= 3)
                    << shot << ", " << p.what << " at (" << p.x << ", " << p.y << "): " << int(pixel[0]) << " "
                    << int(pixel[1]) << " " << int(pixel[2]) << ", expected " << p.r << " " << p.g << " " << p.b;
            }
        }
    }
}

// The toolkit's input in the player (the sample script SampleToolkitInput, frames of 1/30 s): a tap focuses the
// text field at y 300 (pixel row 268), whose keyboard then takes "abcd", two Backspaces and Return: the field
// holds "ab" and submits it once. A hover, with no button, over the red square at (0, -200) (pixel 320, 768)
// shows the tooltip box after the input camera's delay of 0.2 s, hanging right and down from the pointer: its
// orange fill (255, 127, 0) around the text's black squares, over x 320..376 and y 768..788; two frames after
// the hover it has not shown yet.
TEST(SampleScene, AnInputScriptTypesIntoAToolkitFieldAndItsHoverShowsATooltip)
{
    NerraTest::TemporaryFolder bundle;
    const RunResult written = RunWithOutput(NerraBuild::Path("sampledata") + " --managed " +
        NerraTest::ManagedDirectory() + " --out " + bundle.Join("Data") + " --script-class SampleToolkitInput");
    ASSERT_EQ(written.status, 0) << written.output;
    std::ofstream(bundle.Join("input.txt")) << "after SampleToolkitInput: ready 30\n"
                                               "2 tap 0 320 268\n"
                                               "after SampleToolkitInput: keyboard shown 30\n"
                                               "1 text abcd\n"
                                               "2 key 8 down\n3 key 8 up\n4 key 8 down\n5 key 8 up\n"
                                               "6 key 13 down\n7 key 13 up\n"
                                               "after SampleToolkitInput: submitted 30\n"
                                               "2 hover 320 768\n"
                                               "4 shot early\n"
                                               "40 shot late\n";
    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    // Leak checks off for this run: the field's keyboard object is still alive when the player exits, and the
    // runtime does not finalise it then, so its native record is reported.
    const RunResult run = RunWithOutput("ASAN_OPTIONS=detect_leaks=0 " + NerraBuild::Path("player") + " --data " +
        bundle.Join("Data") + " --frames 80 --capture-framerate 30 --screenshot-dir " + bundle.Join("shots") +
        " --input-script " + bundle.Join("input.txt"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* bad : { "Error", "Exception", "input script line" })
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
    std::vector<std::string> heard;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find("SampleToolkitInput: ");
        if (at != std::string::npos)
            heard.push_back(line.substr(at + 20));
    }
    const std::vector<std::string> expected = { "ready", "keyboard shown", "value 'abcd'", "value 'abc'", "value 'ab'",
        "submitted 'ab'" };
    EXPECT_EQ(expected, heard) << run.output;

    const struct
    {
        const char* shot;
        int x, y;
        int r, g, b;
        const char* what;
    } points[] = {
        { "early", 322, 770, 255, 0, 0, "the square, no tooltip yet" },
        { "late", 322, 770, 255, 127, 0, "the tooltip's fill at the pointer" },
        { "late", 373, 786, 255, 127, 0, "the tooltip's fill at its bottom-right corner" },
        { "late", 331, 777, 0, 0, 0, "the tooltip text's first square" },
        { "late", 378, 770, 0, 0, 102, "the backdrop right of the tooltip" },
        { "late", 322, 790, 255, 0, 0, "the square below the tooltip" },
    };
    for (const auto& p : points)
    {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(bundle.Join(std::string("shots/") + p.shot + ".png"), rgba, width, height, error))
            << p.shot << ": " << error;
        ASSERT_EQ(width, 640);
        const uint8_t* pixel = &rgba[(size_t(p.y) * size_t(width) + size_t(p.x)) * 4];
        EXPECT_TRUE(std::abs(pixel[0] - p.r) <= 2 && std::abs(pixel[1] - p.g) <= 2 && std::abs(pixel[2] - p.b) <= 2)
            << p.shot << ", " << p.what << " at (" << p.x << ", " << p.y << "): " << int(pixel[0]) << " "
            << int(pixel[1]) << " " << int(pixel[2]) << ", expected " << p.r << " " << p.g << " " << p.b;
    }
}

// The blob-shadow demo: the camera looks straight down on the white ground, 4 units above and below the centre,
// so a unit is 1136 / 8 = 142 pixels. The shadow shape (1 x 1 under the fighter's 2 x 2 body, the light straight
// down) covers 71 pixels around the fighter's foot: there the receiver keeps 1 - 0.6 of the white (102); the
// open ground stays white. Between the shots the fighter steps 1.25 along x (177.5 pixels to the right).
TEST(SampleScene, TheShadowDemoDarkensTheGroundUnderTheFighterAndTheDarkPatchFollowsIt)
{
    NerraTest::TemporaryFolder bundle;
    const std::string tool = NerraBuild::Path("sampledata") + " --managed " + NerraTest::ManagedDirectory() +
                             " --out " + bundle.Join("Data");
    const RunResult written = RunWithOutput(tool + " --first-level " + SampleData::kShadowDemoLevel);
    ASSERT_EQ(written.status, 0) << written.output;

    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + bundle.Join("Data") + " --frames 16");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* bad : { "Error", "Exception" })
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
    std::map<std::string, std::vector<uint8_t>> shots;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
    {
        const std::string name = entry.path().filename().string();
        if (name != "shadowdemo-1.png" && name != "shadowdemo-2.png")
            continue;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(ReadPNGFile(entry.path().string(), rgba, width, height, error)) << error;
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 1136);
        shots[name] = std::move(rgba);
    }
    ASSERT_EQ(shots.size(), 2u) << run.output;
    const struct
    {
        const char* shot;
        int x, y, grey;
        const char* what;
    } points[] = {
        { "shadowdemo-1.png", 320, 568, 102, "under the fighter" },
        { "shadowdemo-1.png", 380, 620, 102, "inside the patch, near its corner" },
        { "shadowdemo-1.png", 480, 568, 255, "open ground to the right" },
        { "shadowdemo-1.png", 320, 440, 255, "open ground ahead" },
        { "shadowdemo-2.png", 320, 568, 255, "where the fighter stood" },
        { "shadowdemo-2.png", 498, 568, 102, "under the fighter, moved" },
        { "shadowdemo-2.png", 498, 440, 255, "open ground ahead of it" },
    };
    for (const auto& p : points)
    {
        const uint8_t* pixel = &shots[p.shot][(size_t(p.y) * 640 + size_t(p.x)) * 4];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(pixel[c]), p.grey, 3) << p.shot << ": " << p.what << " at (" << p.x << ", " << p.y
                                                  << ") channel " << c;
    }
}

// The effect demo: the showcase on the ground spawns once a frame along the sweep from -5 and the demo takes the
// pool's three copies; the view looks straight down, 10 units above and below the centre, so a unit is
// 1136 / 20 = 56.8 pixels. The spinning cubes of the sweep stand on z 0 at whole x from -5 to 5; their centres stay
// white while the grey ground shows between them and the pooled ones at z 3.
TEST(SampleScene, TheEffectDemoSpawnsAlongItsSweepAndHandsOutItsPooledCopies)
{
    NerraTest::TemporaryFolder bundle;
    const std::string tool = NerraBuild::Path("sampledata") + " --managed " + NerraTest::ManagedDirectory() +
                             " --out " + bundle.Join("Data");
    const RunResult written = RunWithOutput(tool + " --first-level " + SampleData::kEffectDemoLevel);
    ASSERT_EQ(written.status, 0) << written.output;

    NerraTest::ScopedEnvironment data("XDG_DATA_HOME", bundle.Join("xdg").c_str());
    const RunResult run = RunWithOutput(NerraBuild::Path("player") + " --data " + bundle.Join("Data") + " --frames 24");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* bad : { "Error", "Exception" })
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
    EXPECT_NE(run.output.find("SampleEffectDemo: sweep -5,5,4,3 pooled out 3"), std::string::npos) << run.output;
    std::string shot;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle.Join("xdg")))
    {
        if (entry.path().filename() == SampleData::kEffectDemoShotFile)
            shot = entry.path().string();
    }
    ASSERT_FALSE(shot.empty()) << run.output;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(shot, rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 1136);
    const auto at = [&](float x, float z) {
        const int column = int(320.0f + x * 56.8f), row = int(568.0f - z * 56.8f);
        return &rgba[(size_t(row) * size_t(width) + size_t(column)) * 4];
    };
    for (float x : { 3.0f, 4.0f })
    {
        const uint8_t* cube = at(x, 0);
        EXPECT_GT(int(cube[0]), 200) << "the cube at x " << x;
        EXPECT_GT(int(cube[2]), 200) << "the cube at x " << x;
    }
    const uint8_t* ground = at(-3, -5);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int(ground[c]), 128, 20) << "the open ground, channel " << c;
}

// The list demo: 200 rows in a vertical list whose view spans pixels y 218..618 of a 640 x 1136 frame (x 30..310),
// scrolled on by its first two rows, and a horizontal list below it (y 768..868). Only the rows that meet a view
// are live, and the clip cuts the last one at the view's bottom.
TEST(SampleScene, TheListDemoShowsTheRowsItsViewsMeet)
{
    const DemoRun demo = RunScriptDemo(SampleData::kListDemoLevel, 20);
    ExpectCleanRun(demo);
    EXPECT_NE(demo.run.output.find("SampleListDemo: vertical 1,2,3,4,5,6 horizontal 0,1,2,3,4,5,6"), std::string::npos)
        << demo.run.output;
    const auto found = demo.shots.find("listdemo.png");
    ASSERT_NE(found, demo.shots.end()) << "no 640 x 1136 listdemo.png\n" << demo.run.output;
    const struct
    {
        int column, row;
        int r, g, b;
        const char* what;
    } points[] = {
        { 170, 268, 102, 153, 255, "row 2, tall, at the view's top" },
        { 170, 358, 255, 242, 25, "row 3, short" },
        { 170, 323, 25, 25, 25, "the spacing between them" },
        { 170, 200, 25, 25, 25, "above the view: rows 0 and 1 are gone" },
        { 170, 640, 25, 25, 25, "below the view: row 6 is clipped" },
        { 70, 818, 25, 76, 255, "the horizontal list's first cell" },
        { 160, 818, 255, 166, 25, "its second, short cell" },
    };
    for (const auto& p : points)
    {
        const uint8_t* pixel = &found->second[(size_t(p.row) * 640 + size_t(p.column)) * 4];
        EXPECT_NEAR(int(pixel[0]), p.r, 8) << p.what;
        EXPECT_NEAR(int(pixel[1]), p.g, 8) << p.what;
        EXPECT_NEAR(int(pixel[2]), p.b, 8) << p.what;
    }
}

// The atlas demo: a camera of half height 2 (284 pixels a unit) over grey; the atlas quad (1 x 1 at (0, 1))
// spans 178 .. 462 across and 142 .. 426 down. The UI pixel scale of a 1136-pixel screen is 1 / 1.5, so the
// viewport of 200 x 100 UI pixels is 300 x 150 screen pixels around the target's point (320, 852): 170 .. 470
// across, 777 .. 927 down. After the switch the quad shows blue and the viewport, past the right edge, is off.
TEST(SampleScene, TheAtlasDemoShowsTheChosenSpriteAndTheViewportCameraOnlyInsideItsRectangle)
{
    const DemoRun demo = RunScriptDemo(SampleData::kAtlasViewportDemoLevel, 16);
    ExpectCleanRun(demo);
    EXPECT_NE(demo.run.output.find("SampleAtlasViewportDemo: viewport 0.266 0.184 0.469 0.132 on True"),
              std::string::npos) << demo.run.output;
    EXPECT_NE(demo.run.output.find("SampleAtlasViewportDemo: sprite blue, viewport on False"), std::string::npos)
        << demo.run.output;
    ExpectDemoPoints(demo, {
        { "atlasviewport-1.png", 320, 284, 0, 255, 0, "the green sprite" },
        { "atlasviewport-1.png", 182, 146, 0, 255, 0, "its corner" },
        { "atlasviewport-1.png", 320, 440, 64, 64, 64, "below the quad" },
        { "atlasviewport-1.png", 320, 852, 255, 0, 255, "the viewport's centre" },
        { "atlasviewport-1.png", 174, 781, 255, 0, 255, "inside its corner" },
        { "atlasviewport-1.png", 165, 852, 64, 64, 64, "left of it" },
        { "atlasviewport-1.png", 475, 852, 64, 64, 64, "right of it" },
        { "atlasviewport-1.png", 320, 772, 64, 64, 64, "above it" },
        { "atlasviewport-1.png", 320, 932, 64, 64, 64, "below it" },
        { "atlasviewport-2.png", 320, 284, 0, 0, 255, "the blue sprite" },
        { "atlasviewport-2.png", 320, 852, 64, 64, 64, "no viewport where it was" },
        { "atlasviewport-2.png", 600, 852, 64, 64, 64, "nor where it went" },
    });
}

// The blit demo: the camera's (0.2, 0.4, 0.8) background and red quad (178 .. 462 across, 426 .. 710 down)
// through the inverting pass.
TEST(SampleScene, TheBlitDemoInvertsTheCamerasImage)
{
    const DemoRun demo = RunScriptDemo(SampleData::kBlitEffectDemoLevel, 8);
    ExpectCleanRun(demo);
    EXPECT_NE(demo.run.output.find("SampleBlitEffectDemo: material made"), std::string::npos) << demo.run.output;
    ExpectDemoPoints(demo, {
        { "blitdemo.png", 320, 568, 0, 255, 255, "the red quad, inverted" },
        { "blitdemo.png", 20, 20, 204, 153, 51, "the background, inverted" },
        { "blitdemo.png", 620, 1100, 204, 153, 51, "the background's other corner" },
    });
}

// The trail samples' demo: the spinner circles (radius 0.05 / (6 degrees in radians), about 0.48) in the screen's
// plane from the centre, its red trail drawn behind it; the gun's smoke emits while its heat is above 1 and stops
// once it cooled by the frame times.
TEST(SampleScene, TheTrailSamplesDemoDrawsTheSpinnersTrailAndTheSmokeFollowsTheHeat)
{
    const DemoRun demo = RunScriptDemo(SampleData::kTrailSamplesDemoLevel, 40);
    ExpectCleanRun(demo);
    EXPECT_NE(demo.run.output.find("SampleTrailSamplesDemo: frame 5 smoke True"), std::string::npos)
        << demo.run.output;
    EXPECT_NE(demo.run.output.find("SampleTrailSamplesDemo: frame 35 smoke False heat 0.0"), std::string::npos)
        << demo.run.output;
    const auto found = demo.shots.find(SampleData::kTrailSamplesDemoShotFile);
    ASSERT_NE(found, demo.shots.end()) << demo.run.output;
    int red = 0, other = 0;
    for (size_t i = 0; i < found->second.size(); i += 4)
    {
        const uint8_t* pixel = &found->second[i];
        if (pixel[0] > 200 && pixel[1] < 40 && pixel[2] < 40)
            ++red;
        else if (pixel[1] > 40 || pixel[2] > 40)
            ++other;
    }
    EXPECT_GT(red, 2000) << "the trail's ribbon";
    EXPECT_EQ(other, 0) << "nothing but the red trail (its blended edges darker) on black";
}

// The cover-fit demo: covering, the 2 x 1 quad fills the whole view red; after the close click and the one-second
// way back the framed view hides it, leaving the backdrop's grey.
TEST(SampleScene, TheCoverPanelDemoCoversTheViewAndClosesBackIntoItsFrame)
{
    const DemoRun demo = RunScriptDemo(SampleData::kCoverPanelDemoLevel, 26);
    ExpectCleanRun(demo);
    EXPECT_NE(demo.run.output.find("SampleCoverPanelDemo: covering mode 1"), std::string::npos) << demo.run.output;
    EXPECT_NE(demo.run.output.find("SampleCoverPanelDemo: closed mode 0"), std::string::npos) << demo.run.output;
    ExpectDemoPoints(demo, {
        { "coverpanel-1.png", 320, 568, 255, 0, 0, "the centre" },
        { "coverpanel-1.png", 2, 2, 255, 0, 0, "a corner" },
        { "coverpanel-1.png", 637, 1133, 255, 0, 0, "the other corner" },
        { "coverpanel-2.png", 320, 568, 64, 64, 64, "the quad hidden" },
    });
}

namespace
{
    // The lines a script logged after its "<name>: " prefix, in order.
    std::vector<std::string> LoggedBy(const std::string& output, const std::string& name)
    {
        std::vector<std::string> lines;
        std::istringstream in(output);
        const std::string prefix = name + ": ";
        for (std::string line; std::getline(in, line);)
        {
            const size_t at = line.find(prefix);
            if (at != std::string::npos)
                lines.push_back(line.substr(at + prefix.size()));
        }
        return lines;
    }

    const uint8_t* ShotPixel(const std::vector<uint8_t>& rgba, int x, int y)
    {
        return &rgba[(size_t(y) * 640 + size_t(x)) * 4];
    }

    // The sample sky behind the panels: red (255, 0, 51 after the camera's overlay).
    bool IsSky(const uint8_t* p)
    {
        return p[0] > 200 && p[1] < 60 && p[2] < 100;
    }

    // The GUI skin's buttons: a dark grey.
    bool IsButton(const uint8_t* p)
    {
        return std::abs(int(p[0]) - int(p[1])) < 40 && std::abs(int(p[1]) - int(p[2])) < 40 && p[0] < 160;
    }
}

// The object-count scene (five cyan cubes in a row, the object-count benchmark over them) at 30 frames a second:
// its next-step button (70, 10, 50, 50) pressed and released two frames apart twice, then its previous-step
// button (10, 10, 50, 50): the shots after each show 2, 3 and 2 cubes at the screen points the scene logged,
// the others leave the background, and the frame counter's button stands at (640 - 130, 10).
TEST(SampleScene, TheObjectCountScenesStepButtonsShowAndHideItsCubes)
{
    const DemoRun demo = RunDemo("--script-class SampleObjectCountScene", 28,
        "10 down 0 95 35\n12 up 0 95 35\n14 shot one\n"
        "16 down 0 95 35\n18 up 0 95 35\n20 shot two\n"
        "22 down 0 35 35\n24 up 0 35 35\n26 shot three\n",
        "--capture-framerate 30");
    ASSERT_NO_FATAL_FAILURE(ExpectCleanRun(demo));
    std::vector<std::pair<int, int>> points;
    std::vector<std::string> steps;
    for (const std::string& line : LoggedBy(demo.run.output, "SampleObjectCountScene"))
    {
        int i = 0, x = 0, y = 0;
        if (std::sscanf(line.c_str(), "cube %d at %d %d", &i, &x, &y) == 3)
            points.emplace_back(x, y);
        else
            steps.push_back(line);
    }
    ASSERT_EQ(points.size(), 5u) << demo.run.output;
    EXPECT_EQ(points[2].first, 320) << "the middle cube before the camera";
    const std::vector<std::string> expected = { "1 shown, counter at 510", "2 shown, counter at 510",
        "3 shown, counter at 510", "2 shown, counter at 510" };
    EXPECT_EQ(steps, expected) << demo.run.output;

    const std::pair<const char*, int> shots[] = { { "one.png", 2 }, { "two.png", 3 }, { "three.png", 2 } };
    for (const auto& shot : shots)
    {
        const auto found = demo.shots.find(shot.first);
        ASSERT_NE(found, demo.shots.end()) << shot.first;
        for (int i = 0; i < 5; ++i)
        {
            const uint8_t* p = ShotPixel(found->second, points[i].first, points[i].second);
            const bool cyan = p[0] < 80 && p[1] > 200 && p[2] > 200;
            EXPECT_EQ(cyan, i < shot.second) << shot.first << " cube " << i << ": " << int(p[0]) << " " << int(p[1])
                                             << " " << int(p[2]);
        }
        EXPECT_TRUE(IsSky(ShotPixel(found->second, 505, 30))) << shot.first << ": left of the counter";
        EXPECT_TRUE(IsButton(ShotPixel(found->second, 515, 30))) << shot.first << ": the counter's button";
    }
}

// The turntable scene at 30 frames a second: a drag of 40 pixels to the left over three frames turns the cube by
// 40 x 1/30 s x 30 = 40 degrees; a press and release two frames apart on the quit button (10, 10, 100, 50)
// ends the run with status 0 before its shot at frame 40. Written as a release build, the button is not drawn
// and the run reaches that shot.
TEST(SampleScene, TheTurntableScenesDragTurnsItsCubeAndItsQuitButtonEndsOnlyADebugRun)
{
    const std::string input = "5 shot early\n10 down 0 400 700\n11 move 0 380 700\n12 move 0 360 700\n"
                              "13 up 0 360 700\n20 down 0 60 35\n22 up 0 60 35\n40 shot last\n";
    for (bool release : { false, true })
    {
        const DemoRun demo = RunDemo(std::string("--script-class SampleTurntableScene") + (release ? " --release" : ""),
            44, input, "--capture-framerate 30");
        ASSERT_NO_FATAL_FAILURE(ExpectCleanRun(demo));
        const std::vector<std::string> logged = LoggedBy(demo.run.output, "SampleTurntableScene");
        ASSERT_GE(logged.size(), 2u) << demo.run.output;
        EXPECT_EQ(logged[0], "tuning 12 20 2");
        EXPECT_EQ(logged[1], "turned 40.0") << demo.run.output;
        for (size_t i = 2; i < logged.size(); ++i)
            EXPECT_EQ(logged[i], "turned 0.0") << "the tap turns nothing";
        const auto early = demo.shots.find("early.png");
        ASSERT_NE(early, demo.shots.end());
        EXPECT_EQ(IsButton(ShotPixel(early->second, 20, 20)), !release) << "the quit button";
        EXPECT_EQ(demo.shots.count("last.png"), release ? 1u : 0u) << (release ? "runs on" : "quit before frame 40");
    }
}
