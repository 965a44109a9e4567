// Every draw of the game's steady frames shows: the route home-fight played as ./run.sh plays it, on either
// device, with the player's --draw-replay for its home, fight and result shots (Classes/Main/main.cpp). The
// player draws each of those frames again whole (which must give the shot the player saw, pixel for pixel) and
// then once without each of its draws in turn; a draw whose frame without it reads back bit-identical to the
// whole frame is drawn for nothing (covered by later draws, writing nothing, or into a target nobody reads),
// and the check names it by its camera, target, object, material and mesh.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/GameRunTestSupport.h"

namespace
{
    using namespace GameRunTest;

    struct Draw
    {
        int index = -1;
        std::string digest, camera, target, object, material, mesh;
    };

    struct FrameDraws
    {
        std::string whole;
        size_t count = 0;
        std::vector<Draw> draws;
    };

    std::vector<std::string> Fields(const std::string& line)
    {
        std::vector<std::string> fields;
        std::stringstream in(line);
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        if (!line.empty() && line.back() == '\t')
            fields.emplace_back();
        return fields;
    }

    // <shot>.draws.txt: "whole <digest> <count>", then "draw <n> <digest> <camera> <target> <object> <material>
    // <mesh>" for each draw in order.
    ::testing::AssertionResult ReadDraws(const NerraTest::TemporaryFolder& folder, const std::string& shot,
        FrameDraws& frame)
    {
        std::ifstream in(folder.Join("Screenshots/" + shot + ".draws.txt"));
        std::string line;
        if (!std::getline(in, line))
            return ::testing::AssertionFailure() << "no draw list for the shot " << shot;
        const std::vector<std::string> head = Fields(line);
        if (head.size() != 3 || head[0] != "whole" || head[1].size() != 40)
            return ::testing::AssertionFailure() << shot << ": a bad first line \"" << line << "\"";
        frame.whole = head[1];
        frame.count = std::stoul(head[2]);
        while (std::getline(in, line))
        {
            const std::vector<std::string> f = Fields(line);
            if (f.size() != 8 || f[0] != "draw" || f[2].size() != 40)
                return ::testing::AssertionFailure() << shot << ": a bad draw line \"" << line << "\"";
            Draw draw;
            draw.index = std::stoi(f[1]);
            draw.digest = f[2];
            draw.camera = f[3];
            draw.target = f[4];
            draw.object = f[5];
            draw.material = f[6];
            draw.mesh = f[7];
            if (draw.index != int(frame.draws.size()))
                return ::testing::AssertionFailure() << shot << ": draw " << draw.index << " out of order";
            frame.draws.push_back(draw);
        }
        if (frame.draws.size() != frame.count)
            return ::testing::AssertionFailure() << shot << ": " << frame.draws.size() << " draws listed of " << frame.count;
        return ::testing::AssertionSuccess();
    }

    std::string Named(const Draw& draw)
    {
        return "draw " + std::to_string(draw.index) + " (camera \"" + draw.camera + "\", target \"" + draw.target +
               "\", object \"" + draw.object + "\", material \"" + draw.material + "\", mesh \"" + draw.mesh + "\")";
    }

    // Draws that leave their frame as it is and are drawn all the same because the engine's own rules require
    // them, each with the rule's reason. No such rule applies to these frames: the list is empty, and any draw
    // found invisible fails the check.
    struct RequiredDraw
    {
        const char* camera;
        const char* object;
        const char* material;
        const char* reason;
    };
    const std::vector<RequiredDraw> kRequiredDraws = {};

    const RequiredDraw* Required(const Draw& draw)
    {
        for (const RequiredDraw& required : kRequiredDraws)
            if (draw.camera == required.camera && draw.object == required.object && draw.material == required.material)
                return &required;
        return nullptr;
    }

    bool SameShot(const Shot& a, const Shot& b, std::string& first)
    {
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (a.At(x, y)[c] != b.At(x, y)[c])
                    {
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                        return false;
                    }
        return true;
    }

    // The steady frames of the route: home once its screen has come in, the fight once the walk-in is over,
    // the result once its reward panel is done.
    const char* const kFrames[] = { "home", "fight", "result" };

    void CheckEveryDrawShows(bool es3)
    {
        NerraTest::TemporaryFolder folder;
        std::string replays;
        for (const char* frame : kFrames)
            replays += std::string(" --draw-replay ") + frame;
        const RunResult run = RunGame(folder.Path(), std::string("--route home-fight") + (es3 ? " --gles3" : ""), replays);
        ASSERT_EQ(0, run.status) << run.output;
        ExpectCleanOutput(run);
        EXPECT_NE(std::string::npos, run.output.find(es3 ? "Creating OpenGL ES 3.0 graphics device"
                                                         : "Creating OpenGLES2.0 graphics device"));
        EXPECT_EQ((std::vector<int>{ 1, 2, 4, 3, 7, 8, 9, 4 }), States(run.output)) << run.output;

        for (const char* name : kFrames)
        {
            SCOPED_TRACE(name);
            // The replay draws the frame the player was shown.
            Shot shot, replay;
            ASSERT_TRUE(ReadShot(folder, name, shot));
            ASSERT_TRUE(ReadShot(folder, std::string(name) + ".replay", replay));
            std::string differs;
            EXPECT_TRUE(SameShot(shot, replay, differs)) << "the replay differs from the shot first at " << differs;

            FrameDraws frame;
            ASSERT_TRUE(ReadDraws(folder, name, frame));
            EXPECT_GE(frame.count, 4u) << "the frame's backdrop, fighter and panels";
            std::string invisible;
            for (const Draw& draw : frame.draws)
            {
                EXPECT_FALSE(draw.camera.empty() || draw.object.empty() || draw.material.empty())
                    << Named(draw) << " is not named";
                if (draw.digest == frame.whole && Required(draw) == nullptr)
                    invisible += "  " + Named(draw) + "\n";
            }
            EXPECT_TRUE(invisible.empty()) << "the frame is bit-identical without\n" << invisible;
        }
    }
}

TEST(FrameDrawsRoute, EveryDrawOfTheHomeFightAndResultFramesShowsOnES2)
{
    CheckEveryDrawShows(false);
}

TEST(FrameDrawsRoute, EveryDrawOfTheHomeFightAndResultFramesShowsOnES3)
{
    CheckEveryDrawShows(true);
}
