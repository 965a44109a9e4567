/*
 * Checks the contact sheet code from log text to finished page: what it takes from a player's log,
 * how it reads the list of routes, and what HTML it writes for a set of runs. The log and list
 * tests pass their text straight in. The page test lays out run folders in a temporary folder,
 * reads each into a RouteRun and writes them together into one string to search. The last test
 * reads the real Content/Routes folder instead, so a route folder added there without a line in
 * routes.txt fails here.
 */
#include "Tools/SampleData/ContactSheet/ContactSheet.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Tests/Common/TestSupport.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    void WriteFile(const std::string& path, const std::string& text)
    {
        // An output stream creates a file but not its folders, so they are made first. Binary mode
        // keeps the line ends as given on every platform, and the unnamed stream closes at the end
        // of its statement, so the text is written out before a test reads it back.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // A file that cannot be opened gives an empty text and no error, so a test notices it only
    // through what it checks next.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
}

TEST(ContactSheet, EachShotTakesTheStateAndScreenBeforeItAndAShotSaidAgainTakesItsLaterFrame)
{
    // The state line with a time in brackets must count like the plain ones, and the shot line
    // without a name must give no shot. Six shot lines, one nameless and one a repeat, so leave
    // four shots.
    const std::string log =
        "Input script: shot early in frame 1\n"
        "GameFlow: state 1\n"
        "MenuScreenManager: opened TitleMenu\n"
        "Input script: shot title in frame 21\n"
        "[12.5] GameFlow: state 4\n"
        "Input script: shot signin in frame 52\n"
        "MenuScreenManager: opened HomeScreen\n"
        "Input script: shot home in frame 55\n"
        "GameFlow: state 3\n"
        "Input script: shot title in frame 60\n"
        "Input script: shot\n"
        "GameFlow: state none\n";
    const std::vector<ContactSheet::Shot> shots = ContactSheet::ShotsOfLog(log);
    ASSERT_EQ(4u, shots.size());
    // "signin" comes after state 4 but before HomeScreen opens, so it pairs state 4 with
    // TitleMenu. "title" is shot in frames 21 and 60: it stays second and keeps state 1 and
    // TitleMenu from its first time, although state 3 and HomeScreen hold by frame 60; only its
    // frame changes. The -1 means that no state line came before the shot.
    const struct { const char* name; int frame; int state; const char* screen; } expected[] = {
        { "early", 1, -1, "" }, { "title", 60, 1, "TitleMenu" }, { "signin", 52, 4, "TitleMenu" },
        { "home", 55, 4, "HomeScreen" } };
    for (size_t i = 0; i < shots.size(); ++i)
    {
        EXPECT_EQ(expected[i].name, shots[i].name) << i;
        EXPECT_EQ(expected[i].frame, shots[i].frame) << i;
        EXPECT_EQ(expected[i].state, shots[i].state) << i;
        EXPECT_EQ(expected[i].screen, shots[i].screen) << i;
    }
}

TEST(ContactSheet, TheErrorLinesAreThoseHoldingAnErrorWordButTheExtensionListAndTheNamesOfScreensAndShots)
{
    // Each exception has a row that shows its limit: GL_KHR_no_error is passed over only when it
    // is the whole line, and ServerErrorScreen only where the line says the screen opened. Error
    // words count in capitals or small letters and inside longer words. The handle line holds
    // neither "error" nor "exception", so there are more error words than those two.
    const struct { const char* line; bool error; } cases[] = {
        { "GameFlow: state 4", false },
        { "ShopCatalogFeed: error: the catalogue cannot be read", true },
        { "Error: the texture is gone", true },
        { "NullReferenceException: Object reference not set", true },
        { "an exception was thrown", true },
        { "Invalid handle: the channel has ended or was stolen.", true },
        { "GL_KHR_no_error", false },
        { "GL_KHR_no_error and more", true },
        { "MenuScreenManager: opened ServerErrorScreen", false },
        { "ServerErrorScreen shows", true },
        { "Input script: shot error in frame 190", false },
    };
    std::string log;
    for (const auto& c : cases)
        log += std::string(c.line) + "\n";
    std::set<int> found;
    for (const ContactSheet::LogLine& line : ContactSheet::ErrorLines(log))
    {
        // Line numbers start at 1, so a line's row in the table is its number less one.
        found.insert(line.number);
        EXPECT_EQ(cases[line.number - 1].line, line.text);
    }
    // Goes over the rows, not the lines found, so an error line that was missed fails as well as
    // one reported wrongly.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].error, found.count(int(i) + 1) == 1) << cases[i].line;
}

TEST(ContactSheet, TheRouteListNamesEachRouteOnceWithItsPlayerAndRefusesOtherLines)
{
    std::vector<ContactSheet::RouteEntry> routes;
    std::string error;
    // Comment and blank lines give no route. Only the second word names the player, so the "new"
    // later in the first description stays text, and extra blanks before a description are
    // dropped.
    ASSERT_TRUE(ContactSheet::ReadRouteList("# a comment\n\nfirst new A new player's start.\nsecond saved  Home.\n"
                                            "third saved debug  The tools.\nfourth new debugging Home.\n",
        routes, error)) << error;
    ASSERT_EQ(4u, routes.size());
    EXPECT_EQ("first", routes[0].name);
    EXPECT_TRUE(routes[0].newPlayer);
    EXPECT_EQ("A new player's start.", routes[0].description);
    EXPECT_FALSE(routes[1].newPlayer);
    EXPECT_EQ("Home.", routes[1].description);
    // "debug" after the player's word: the route plays on a debug build's data; only the whole word.
    EXPECT_FALSE(routes[1].debugData);
    EXPECT_TRUE(routes[2].debugData);
    EXPECT_EQ("The tools.", routes[2].description);
    EXPECT_FALSE(routes[3].debugData);
    EXPECT_EQ("debugging Home.", routes[3].description);

    const struct { const char* text; const char* fault; } faults[] = {
        { "first\n", "line 1: \"first\" needs \"new\" or \"saved\"" },
        { "first old Home.\n", "needs \"new\" or \"saved\"" },
        { "a saved x\nb saved y\na new z\n", "line 3: \"a\" is listed twice" },
        { "../up saved x\n", "is no folder name" },
        { ".hidden saved x\n", "is no folder name" },
        { "fight-error saved x\n", "holds a word the log check reads as an error" },
    };
    for (const auto& fault : faults)
    {
        routes.clear();
        error.clear();
        EXPECT_FALSE(ContactSheet::ReadRouteList(fault.text, routes, error)) << fault.text;
        EXPECT_NE(std::string::npos, error.find(fault.fault)) << fault.text << ": " << error;
    }
}

TEST(ContactSheet, ThePageShowsEachRouteInOrderWithItsFramesRequestsAndErrorsEscaped)
{
    // Three kinds of run: "b" has all its files, "a" ended with status 3 and has no requests.log,
    // and "c" has no folder, which must read as a route that was not run.
    NerraTest::TemporaryFolder folder;
    WriteFile(folder.Join("b/player.log"), "GameFlow: state 1\nMenuScreenManager: opened TitleMenu\n"
                                           "Input script: shot title in frame 21\n"
                                           "GameFlow: state 4\nInput script: shot a&b in frame 40\n"
                                           "Boom: <script>alert(1)</script> error\n");
    WriteFile(folder.Join("b/requests.log"), "GET /users/u-1\nPOST /x?<y>\n");
    WriteFile(folder.Join("b/status"), "0\n");
    WriteFile(folder.Join("a/player.log"), "GameFlow: state 1\n");
    WriteFile(folder.Join("a/status"), "3\n");
    std::vector<ContactSheet::RouteRun> runs = { ContactSheet::ReadRouteRun(folder.Join("b"), "b", "Route <b>."),
        ContactSheet::ReadRouteRun(folder.Join("a"), "a", ""),
        ContactSheet::ReadRouteRun(folder.Join("c"), "c", "") };
    EXPECT_TRUE(runs[0].ran);
    EXPECT_EQ(0, runs[0].status);
    EXPECT_EQ(3, runs[1].status);
    EXPECT_FALSE(runs[2].ran);
    std::ostringstream page;
    ContactSheet::WriteContactSheet(page, runs);
    const std::string html = page.str();

    // The routes in the order given, the frames of each in the order shot, with their captions.
    const size_t b = html.find("<h2>b</h2>"), a = html.find("<h2>a</h2>"), c = html.find("<h2>c</h2>");
    ASSERT_NE(std::string::npos, b);
    ASSERT_NE(std::string::npos, a);
    ASSERT_NE(std::string::npos, c);
    EXPECT_LT(b, a);
    EXPECT_LT(a, c);
    const size_t title = html.find("<img src=\"b/Screenshots/title.png\"");
    // The "&" in the shot's name is written as %26 in the image address, while text on the page
    // uses HTML escapes.
    const size_t second = html.find("<img src=\"b/Screenshots/a%26b.png\"");
    ASSERT_NE(std::string::npos, title) << html;
    ASSERT_NE(std::string::npos, second) << html;
    EXPECT_LT(title, second);
    EXPECT_NE(std::string::npos, html.find("frame 21 &middot; state 1 &middot; TitleMenu")) << html;
    // No screen opens between the two shots, so the second still shows TitleMenu beside its new
    // state 4.
    EXPECT_NE(std::string::npos, html.find("frame 40 &middot; state 4 &middot; TitleMenu")) << html;
    EXPECT_NE(std::string::npos, html.find("Route &lt;b&gt;.")) << html;
    EXPECT_NE(std::string::npos, html.find("POST /x?&lt;y&gt;")) << html;
    EXPECT_NE(std::string::npos, html.find("line 6: Boom: &lt;script&gt;alert(1)&lt;/script&gt; error")) << html;
    EXPECT_NE(std::string::npos, html.find("Ended with status 3.")) << html;
    EXPECT_NE(std::string::npos, html.find("This route was not run.")) << html;
    // Read without a script: the page holds none, not even one a log line tried to bring.
    EXPECT_EQ(std::string::npos, html.find("<script")) << html;
}

// Every folder of Content/Routes is a route of the list, and every listed route has its input script.
TEST(ContactSheet, TheShippedRouteListNamesEveryRouteFolder)
{
    const std::string routesFolder = NerraBuild::SourcePath("Content/Routes");
    std::vector<ContactSheet::RouteEntry> routes;
    std::string error;
    ASSERT_TRUE(ContactSheet::ReadRouteList(ReadFile(routesFolder + "/routes.txt"), routes, error)) << error;
    std::set<std::string> listed;
    for (const ContactSheet::RouteEntry& route : routes)
    {
        listed.insert(route.name);
        // The list is checked against the folders here and the folders against the list below;
        // either check alone would miss a mistake on the other side.
        EXPECT_TRUE(std::filesystem::is_regular_file(routesFolder + "/" + route.name + "/input.txt")) << route.name;
        EXPECT_FALSE(route.description.empty()) << route.name;
    }
    for (const auto& entry : std::filesystem::directory_iterator(routesFolder))
    {
        // Passes over plain files such as routes.txt itself.
        if (!entry.is_directory())
            continue;
        EXPECT_EQ(1u, listed.count(entry.path().filename().string())) << entry.path() << " is not in routes.txt";
    }
}
