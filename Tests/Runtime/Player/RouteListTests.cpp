// The route list ./run.sh plays (Content/Routes/routes.txt) against the route tests of this folder: every listed
// route has its input script and is played by a test, so a route added to the list without a test fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Tools/BuildPaths/BuildPaths.h"
#include "Tools/SampleData/ContactSheet/ContactSheet.h"

namespace
{
    std::string ReadText(const std::string& path)
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The routes that the sources play: a string literal that is a route's name ("fight-win", a table's entry)
    // or holds "--route <name>"; and the routes played first by the restarts among those (restartOf: a route to
    // the one its settings name after "restart-of").
    std::set<std::string> PlayedRoutes(const std::vector<std::string>& sources, const std::set<std::string>& known,
        const std::map<std::string, std::string>& restartOf)
    {
        std::set<std::string> played;
        const std::regex literal("\"((?:[^\"\\\\\\n]|\\\\.)*)\"");
        const std::regex option("--route '?([A-Za-z0-9_-]+)");
        for (const std::string& source : sources)
        {
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it)
            {
                const std::string text = (*it)[1].str();
                if (known.count(text) != 0)
                    played.insert(text);
                for (std::sregex_iterator named(text.begin(), text.end(), option); named != end; ++named)
                    played.insert((*named)[1].str());
            }
        }
        for (std::set<std::string> next = played; !next.empty();)
        {
            std::set<std::string> added;
            for (const std::string& route : next)
            {
                const auto first = restartOf.find(route);
                if (first != restartOf.end() && played.insert(first->second).second)
                    added.insert(first->second);
            }
            next = added;
        }
        return played;
    }

    std::vector<std::string> Unplayed(const std::vector<std::string>& routes, const std::vector<std::string>& sources,
        const std::map<std::string, std::string>& restartOf = {})
    {
        const std::set<std::string> known(routes.begin(), routes.end());
        const std::set<std::string> played = PlayedRoutes(sources, known, restartOf);
        std::vector<std::string> unplayed;
        for (const std::string& route : routes)
            if (played.count(route) == 0)
                unplayed.push_back(route);
        return unplayed;
    }
}

TEST(RouteList, EveryListedRouteHasItsScriptAndIsPlayedByATest)
{
    std::vector<ContactSheet::RouteEntry> entries;
    std::string error;
    ASSERT_TRUE(ContactSheet::ReadRouteList(ReadText(NerraBuild::SourcePath("Content/Routes/routes.txt")), entries, error))
        << error;
    ASSERT_FALSE(entries.empty());

    std::vector<std::string> routes;
    std::map<std::string, std::string> restartOf;
    for (const ContactSheet::RouteEntry& entry : entries)
    {
        routes.push_back(entry.name);
        const std::string folder = NerraBuild::SourcePath("Content/Routes/" + entry.name);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/input.txt")) << entry.name << " has no input.txt";
        std::ifstream settings(folder + "/settings.txt");
        for (std::string setting, value; settings >> setting && std::getline(settings, value);)
            if (setting == "restart-of")
                restartOf[entry.name] = value.substr(value.find_first_not_of(' '));
    }

    std::vector<std::string> sources;
    for (const auto& file : std::filesystem::directory_iterator(NerraBuild::SourcePath("Tests/Runtime/Player")))
        if (file.path().extension() == ".cpp" && file.path().filename() != "RouteListTests.cpp")
            sources.push_back(ReadText(file.path().string()));
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(std::vector<std::string>(), Unplayed(routes, sources, restartOf)) << "routes of the list no test plays";
}

// The check itself: a route counts as played only where a test names it as a route.
TEST(RouteList, ARouteNoSourcePlaysIsNamed)
{
    const std::vector<std::string> routes = { "fight-win", "fight-loss", "new-player", "new-player-restart" };
    struct Case
    {
        const char* source;
        std::vector<std::string> unplayed;
    };
    const Case cases[] = {
        { "", routes },
        { "RunGame(folder.Path(), \"--route fight-win\", \"--frames 2000\");", { "fight-loss", "new-player", "new-player-restart" } },
        { "RunGame(folder.Path(), \"--gles3 --route 'fight-loss'\");", { "fight-win", "new-player", "new-player-restart" } },
        // A table's name, played through "--route " + name.
        { "ExpectFightRoute(\"fight-loss\"); ExpectFightRoute(\"fight-win\");", { "new-player", "new-player-restart" } },
        // The restart plays the route it restarts after first.
        { "RunGame(folder.Path(), \"--route new-player-restart\");", { "fight-win", "fight-loss" } },
        // A name only in a comment, or as a part of a longer literal, plays nothing.
        { "// the fight-win route\nconst char* shot = \"fight-win-end\";", routes },
        // "--route new-player" is not "--route new-player-restart".
        { "RunGame(folder.Path(), \"--route new-player\");", { "fight-win", "fight-loss", "new-player-restart" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.unplayed, Unplayed(routes, { c.source }, { { "new-player-restart", "new-player" } })) << c.source;
}
