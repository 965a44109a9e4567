#pragma once
// The game as ./run.sh plays it (Tools/SampleData/run-game.sh over this build), for the route tests: the check
// every route's log must pass, the flow's states and the stand-in's requests of a run, and its shots' pixels.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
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
    // included. The runs share the data bundles and seeded settings they write through the build folder's test
    // cache (test.sh empties it at each start; the script keys what it keeps by the tools' and content's state).
    inline RunResult RunGame(const std::string& folder, const std::string& options = std::string(),
        const std::string& playerArguments = std::string())
    {
        RunResult result;
        const std::string command = "NERRA_RUN_GAME_CACHE='" + NerraBuild::Path("build") + "/Testing/caches/run-game' " +
                                    NerraBuild::SourcePath("Tools/SampleData/run-game.sh") + " " + options + " '" +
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

    // The screens and popups the data tool's layout check lays out in the shipped content, read once a process
    // from the check's "Laid out N screens and popups: <names>" line.
    inline const std::set<std::string>& LaidOutScreens()
    {
        static const std::set<std::string> names = [] {
            std::set<std::string> found;
            const std::string command = NerraBuild::Path("sampledata") + " --managed '" +
                                        NerraTest::ManagedDirectory() + "' --check-layout 2>/dev/null";
            FILE* pipe = popen(command.c_str(), "r");
            if (pipe == nullptr)
                return found;
            std::string output;
            char buffer[512];
            size_t count;
            while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                output.append(buffer, count);
            pclose(pipe);
            std::smatch line;
            if (std::regex_search(output, line, std::regex("Laid out \\d+ screens and popups:([^\n]*)")))
            {
                std::istringstream words(line[1].str());
                for (std::string name; words >> name;)
                    found.insert(name);
            }
            return found;
        }();
        return names;
    }

    // Every screen the run opened ("MenuScreenManager: opened <screen>") is one the layout check lays out.
    inline ::testing::AssertionResult OpenedScreensAreLaidOut(const RunResult& run)
    {
        const std::set<std::string>& laidOut = LaidOutScreens();
        if (laidOut.empty())
            return ::testing::AssertionFailure() << "the layout check named no screen";
        std::string unchecked;
        const std::regex opened("MenuScreenManager: opened (\\S+)");
        for (std::sregex_iterator it(run.output.begin(), run.output.end(), opened), end; it != end; ++it)
            if (laidOut.count((*it)[1].str()) == 0 && unchecked.find(" " + (*it)[1].str() + " ") == std::string::npos)
                unchecked += " " + (*it)[1].str() + " ";
        if (unchecked.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "screens the layout check does not lay out:" << unchecked;
    }

    // No error line, no unknown state of the flow, no fault of the input script in the run's output, and no
    // screen opened that the layout check leaves out.
    inline void ExpectCleanOutput(const RunResult& run)
    {
        EXPECT_TRUE(LogsNoError(run));
        EXPECT_TRUE(OpenedScreensAreLaidOut(run));
        for (const char* bad : { "GameFlow: there is no state", "input script line" })
            EXPECT_EQ(std::string::npos, run.output.find(bad)) << bad << "\n" << run.output;
    }

    struct Colour
    {
        float red, green, blue;
    };

    // The flow's states in the order the run logged them.
    inline std::vector<int> States(const std::string& output)
    {
        std::vector<int> states;
        const std::regex entry("GameFlow: state (\\d+)\n");
        for (std::sregex_iterator it(output.begin(), output.end(), entry), end; it != end; ++it)
            states.push_back(std::stoi((*it)[1]));
        return states;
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

    inline ::testing::AssertionResult HeardInOrder(const std::vector<std::string>& heard, const std::vector<std::string>& requests)
    {
        auto next = heard.begin();
        for (const std::string& request : requests)
        {
            next = std::find(next, heard.end(), request);
            if (next == heard.end())
                return ::testing::AssertionFailure() << request << " in its order among\n" << ::testing::PrintToString(heard);
            ++next;
        }
        return ::testing::AssertionSuccess();
    }

    // The body lines (indented) of the stand-in's log below each request line that equals the request.
    inline std::vector<std::string> BodiesOf(const std::string& path, const std::string& request)
    {
        std::vector<std::string> bodies;
        std::ifstream log(path);
        bool inside = false;
        for (std::string line; std::getline(log, line);)
        {
            if (!line.empty() && line[0] != ' ')
            {
                inside = line == request;
                if (inside)
                    bodies.emplace_back();
            }
            else if (inside && line.find(':') == std::string::npos)
                bodies.back() += line;
        }
        return bodies;
    }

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

    // A lit flat material: every channel the material's times one light factor, to within the rounding. The
    // factor runs from the ambient light alone (0.2) to full light.
    // ShowsMaterial's test alone, for loops over many pixels (no message built for each one that fails).
    inline bool IsLitMaterial(const uint8_t* pixel, const Colour& material)
    {
        const float channels[3] = { material.red, material.green, material.blue };
        const int brightest = int(std::max_element(channels, channels + 3) - channels);
        const float light = pixel[brightest] / (255.0f * channels[brightest]);
        bool matches = light > 0.15f && light < 1.05f;
        for (int c = 0; c < 3; ++c)
            matches = matches && std::abs(pixel[c] - 255.0f * channels[c] * light) <= 4.0f;
        return matches;
    }

    inline ::testing::AssertionResult ShowsMaterial(const uint8_t* pixel, const Colour& material)
    {
        const float channels[3] = { material.red, material.green, material.blue };
        if (IsLitMaterial(pixel, material))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel (" << int(pixel[0]) << ", " << int(pixel[1]) << ", "
                                             << int(pixel[2]) << ") is not (" << channels[0] << ", " << channels[1]
                                             << ", " << channels[2] << ") lit alike";
    }

    // The pixels of the rectangle [x0, x1) x [y0, y1) that are white to within the blending of glyph edges (a
    // label's printed colour; the backdrops and the materials are all darker).
    inline int WhitePixels(const Shot& shot, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t* p = shot.At(x, y);
                count += p[0] >= 240 && p[1] >= 240 && p[2] >= 240 ? 1 : 0;
            }
        }
        return count;
    }

    struct Point
    {
        int x, y;
    };

    // The two points a line of the replay logs, "<text> x y and x y", left fighter first.
    inline std::vector<Point> LoggedPoints(const std::string& output, const std::string& text)
    {
        std::smatch match;
        const std::regex line(text + " (-?\\d+) (-?\\d+) and (-?\\d+) (-?\\d+)\n");
        if (!std::regex_search(output, match, line))
            return {};
        return { { std::stoi(match[1]), std::stoi(match[2]) }, { std::stoi(match[3]), std::stoi(match[4]) } };
    }

    struct Area
    {
        int x0, y0, x1, y1;
    };

    // The pixels an area holds.
    inline int Size(const Area& area)
    {
        return (area.x1 - area.x0) * (area.y1 - area.y0);
    }

    // How often part stands in text, not overlapping.
    inline int Occurrences(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // The pixels of the area that show the lit material (IsLitMaterial).
    inline int LitPixels(const Shot& shot, const Colour& material, const Area& area)
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
                count += IsLitMaterial(shot.At(x, y), material) ? 1 : 0;
        return count;
    }

    inline bool Near(const uint8_t* pixel, const Colour& colour)
    {
        return std::abs(pixel[0] - 255.0f * colour.red) <= 8.0f && std::abs(pixel[1] - 255.0f * colour.green) <= 8.0f &&
               std::abs(pixel[2] - 255.0f * colour.blue) <= 8.0f;
    }

    inline int NearPixels(const Shot& shot, const Colour& colour, const Area& area)
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
                count += Near(shot.At(x, y), colour) ? 1 : 0;
        return count;
    }

    // The pixels of [x0, x1) x [y0, y1) within 30 of the 8-bit colour in each channel (a fill drawn through
    // blending, filtering or light).
    inline int PixelsNear(const Shot& shot, const int (&rgb)[3], int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t* p = shot.At(x, y);
                count += std::abs(p[0] - rgb[0]) <= 30 && std::abs(p[1] - rgb[1]) <= 30 && std::abs(p[2] - rgb[2]) <= 30;
            }
        return count;
    }

    // The pixels of the area where two shots differ by more than the tolerance in a colour channel (0: any change).
    inline int DifferingPixels(const Shot& a, const Shot& b, const Area& area, int tolerance = 0)
    {
        int count = 0;
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > tolerance)
                    {
                        ++count;
                        break;
                    }
        return count;
    }

    // The width of the profile panel's experience fill (the green of "profile_bar_fill" and its darker rim,
    // drawn unlit) along the bar's middle row, in the side panel.
    inline int ExperienceFillWidth(const Shot& shot)
    {
        int count = 0;
        for (int x = 70; x < 470; ++x)
        {
            const uint8_t* p = shot.At(x, 285);
            count += p[1] > 90 && p[1] > p[0] + 50 && p[1] > p[2] + 30 ? 1 : 0;
        }
        return count;
    }

    // The welcome's cards (their dark fill, at 92 % over the stage) and their badges' rings, left of each
    // badge's mark: the sensei's red, the friends' green, the ranks' blue (Content/Sprites/Welcome.txt).
    // ShowsTheWelcome: all three cards with their badges.
    inline constexpr Colour kWelcomeCard = { 0.1f, 0.135f, 0.24f };
    struct WelcomeBadge
    {
        int y;
        Colour ring;
        const char* what;
    };
    inline constexpr WelcomeBadge kWelcomeBadges[] = {
        { 236, { 210 / 255.f, 70 / 255.f, 50 / 255.f }, "the first card's badge" },
        { 352, { 60 / 255.f, 160 / 255.f, 90 / 255.f }, "the second card's badge" },
        { 468, { 70 / 255.f, 110 / 255.f, 210 / 255.f }, "the third card's badge" },
    };

    inline ::testing::AssertionResult ShowsTheWelcome(const Shot& shot)
    {
        for (const WelcomeBadge& badge : kWelcomeBadges)
        {
            if (NearPixels(shot, kWelcomeCard, { 312, badge.y - 30, 326, badge.y + 30 }) < 14 * 50)
                return ::testing::AssertionFailure() << "no card around " << badge.what;
            if (NearPixels(shot, badge.ring, { 338, badge.y - 4, 346, badge.y + 4 }) < 50)
                return ::testing::AssertionFailure() << "no " << badge.what;
        }
        return ::testing::AssertionSuccess();
    }

    // Home's top bar as a player sees it before a fight and after it: the challenge button's fill in place (130 x 40
    // pixels around its caption, 698 from the left and 50 from the top); the hub's rank badge showing the player's
    // picture with its yellow and blue halves whole (the rank title's frame right of the badge, not over it); no
    // float of gained coins beside the coin counter (its "+N" is white).
    inline void ExpectHomesTopBar(const Shot& shot, const std::string& name)
    {
        constexpr Colour kChallengeButton = { 230 / 255.0f, 150 / 255.0f, 40 / 255.0f };
        constexpr Colour kPictureHalves[2] = { { 1.0f, 204 / 255.0f, 51 / 255.0f }, { 51 / 255.0f, 102 / 255.0f, 1.0f } };
        constexpr Area kHalves[2] = { { 22, 22, 36, 66 }, { 52, 22, 66, 66 } };
        EXPECT_GT(NearPixels(shot, kChallengeButton, { 630, 30, 760, 70 }), 3000) << name << ": the challenge button's fill";
        for (int half = 0; half < 2; ++half)
            EXPECT_EQ(Size(kHalves[half]), NearPixels(shot, kPictureHalves[half], kHalves[half]))
                << name << ": the badge's picture at " << kHalves[half].x0 << ".." << kHalves[half].x1;
        EXPECT_EQ(0, WhitePixels(shot, 930, 85, 1030, 115)) << name << ": gained coins floating beside the counter";
    }
}
