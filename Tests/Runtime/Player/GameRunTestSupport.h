#pragma once
// The game as ./run.sh plays it (Tools/SampleData/run-game.sh over this build), for the route tests, and the
// check every route's log must pass.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Tools/SampleData/ContactSheet/ContactSheet.h"

namespace GameRunTest
{
    struct RunResult
    {
        int status = -1;
        std::string output;
    };

    // run-game.sh <options> <build> <folder> <player arguments>: its output and the player's, standard error
    // included.
    inline RunResult RunGame(const std::string& folder, const std::string& options = std::string(),
        const std::string& playerArguments = std::string())
    {
        RunResult result;
        const std::string command = NerraBuild::SourcePath("Tools/SampleData/run-game.sh") + " " + options + " '" +
                                    NerraBuild::Path("build") + "' '" + folder + "' " + playerArguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return result;
        char buffer[512];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            result.output.append(buffer, count);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Every line of a run's log that tells of an error (ContactSheet::ErrorLines), with its number, one a line.
    inline std::string ErrorLines(const std::string& output)
    {
        std::string found;
        for (const ContactSheet::LogLine& line : ContactSheet::ErrorLines(output))
            found += "line " + std::to_string(line.number) + ": " + line.text + "\n";
        return found;
    }

    inline ::testing::AssertionResult LogsNoError(const RunResult& run)
    {
        const std::string found = ErrorLines(run.output);
        if (found.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the run's log tells of errors:\n" << found;
    }

    // A stored frame of the run's screenshot folder (1136 x 640), read back.
    struct Shot
    {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;

        const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    };

    inline ::testing::AssertionResult ReadShot(const NerraTest::TemporaryFolder& folder, const std::string& name, Shot& shot)
    {
        std::string error;
        if (!ReadPNGFile(folder.Join("Screenshots/" + name + ".png"), shot.rgba, shot.width, shot.height, error))
            return ::testing::AssertionFailure() << name << ": " << error;
        if (shot.width != 1136 || shot.height != 640)
            return ::testing::AssertionFailure() << name << " is " << shot.width << " x " << shot.height;
        return ::testing::AssertionSuccess();
    }
}
