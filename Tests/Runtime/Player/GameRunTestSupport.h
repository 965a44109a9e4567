#pragma once
// The game as ./run.sh plays it (Tools/SampleData/run-game.sh over this build), for the route tests, and the
// check every route's log must pass.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"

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

    // Every line of a run's log that holds "error", "Error", "exception", "Exception" or "Invalid handle", with
    // its number, one a line; the device's extension list (lines of one GL_ name) is not the log's text.
    inline std::string ErrorLines(const std::string& output)
    {
        static const std::regex extension("GL_[A-Za-z0-9_]+");
        std::istringstream lines(output);
        std::string found;
        int number = 0;
        for (std::string line; std::getline(lines, line);)
        {
            ++number;
            if (std::regex_match(line, extension))
                continue;
            for (const char* word : { "error", "Error", "exception", "Exception", "Invalid handle" })
            {
                if (line.find(word) != std::string::npos)
                {
                    found += "line " + std::to_string(number) + ": " + line + "\n";
                    break;
                }
            }
        }
        return found;
    }

    inline ::testing::AssertionResult LogsNoError(const RunResult& run)
    {
        const std::string found = ErrorLines(run.output);
        if (found.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the run's log tells of errors:\n" << found;
    }

    // The request lines of the stand-in's log ("METHOD target"; headers and bodies are indented).
    inline std::vector<std::string> Heard(const std::string& path)
    {
        std::vector<std::string> heard;
        std::ifstream log(path);
        for (std::string line; std::getline(log, line);)
        {
            if (!line.empty() && line[0] != ' ')
                heard.push_back(line);
        }
        return heard;
    }

    // A frame as RGBA rows, top row first.
    struct Shot
    {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;

        const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    };

    // A stored frame of the route by its name; the view is 1136 x 640 pixels.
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
