// The fight and result routes on an OpenGL ES 3 device: played on data that lets the player take an ES 3 context
// and, side by side, on the ES 2 device the other route tests read, each run's log clean, the flow's states and
// the stand-in's requests alike, and every shot of the ES 3 run the ES 2 run's shot to within a rounding step
// (but the camera shake's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using namespace GameRunTest;

    // The shots of a run's folder by name, in name order.
    std::vector<std::string> ShotNames(const NerraTest::TemporaryFolder& folder)
    {
        std::vector<std::string> names;
        const std::filesystem::path shots = folder.Join("Screenshots");
        if (std::filesystem::is_directory(shots))
            for (const auto& entry : std::filesystem::directory_iterator(shots))
                if (entry.path().extension() == ".png")
                    names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The two devices may round a blend or a filtered texel apart by one step; no more, and at few pixels.
    ::testing::AssertionResult DrawnAlike(const Shot& es2, const Shot& es3)
    {
        size_t apart = 0, worst = 0;
        for (size_t i = 0; i < es2.rgba.size(); i += 4)
        {
            size_t difference = 0;
            for (size_t c = 0; c < 3; ++c)
                difference = std::max<size_t>(difference, size_t(std::abs(int(es2.rgba[i + c]) - int(es3.rgba[i + c]))));
            worst = std::max(worst, difference);
            apart += difference > 2 ? 1 : 0;
        }
        const size_t pixels = es2.rgba.size() / 4;
        if (apart * 1000 <= pixels)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << apart << " of " << pixels << " pixels differ by more than 2 (at most "
                                             << worst << ")";
    }

    void ExpectRouteDrawnAlikeOnEs3(const std::string& route)
    {
        NerraTest::TemporaryFolder es2Folder, es3Folder;
        std::future<RunResult> es2Run =
            std::async(std::launch::async, [&] { return RunGame(es2Folder.Path(), "--route " + route); });
        const RunResult es3 = RunGame(es3Folder.Path(), "--route " + route + " --gles3");
        const RunResult es2 = es2Run.get();
        ASSERT_EQ(0, es2.status) << es2.output;
        ASSERT_EQ(0, es3.status) << es3.output;
        EXPECT_NE(std::string::npos, es3.output.find("Creating OpenGL ES 3.0 graphics device")) << es3.output;
        EXPECT_NE(std::string::npos, es2.output.find("Creating OpenGLES2.0 graphics device")) << es2.output;
        ExpectCleanOutput(es3);
        ExpectCleanOutput(es2);
        EXPECT_EQ(States(es2.output), States(es3.output));
        EXPECT_EQ(Heard(es2Folder.Join("requests.log")), Heard(es3Folder.Join("requests.log")));

        const std::vector<std::string> names = ShotNames(es2Folder);
        ASSERT_FALSE(names.empty()) << es2.output;
        EXPECT_EQ(names, ShotNames(es3Folder));
        for (const std::string& name : names)
        {
            // The camera shake moves the camera by the engine's random numbers, seeded anew each run.
            if (name.rfind("shake-", 0) == 0)
                continue;
            Shot es2Shot, es3Shot;
            ASSERT_TRUE(ReadShot(es2Folder, name, es2Shot));
            ASSERT_TRUE(ReadShot(es3Folder, name, es3Shot));
            EXPECT_TRUE(DrawnAlike(es2Shot, es3Shot)) << name;
        }
    }
}

// The fight from the title to home again: the spotlight, the move cards, the showdown's shake, the result.
TEST(Es3Route, TheFightRouteDrawsOnEs3AsOnEs2)
{
    ExpectRouteDrawnAlikeOnEs3("fight-win");
}

// The result of a won fight: its reward panel, the rank progress and the continue to home.
TEST(Es3Route, TheResultRouteDrawsOnEs3AsOnEs2)
{
    ExpectRouteDrawnAlikeOnEs3("result-win");
}
