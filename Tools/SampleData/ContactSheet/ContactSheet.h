#pragma once
// A game run's contact sheet: for each route the frames its input script shot, in order, each with the game
// flow's state, the screen last opened and the frame it was taken in; the route's request log; and the lines
// of its log that tell of an error. Read from the folders run-game.sh writes, written as one HTML page that a
// browser opens from the file system.
#include <iosfwd>
#include <string>
#include <vector>

namespace ContactSheet
{
    // A line of a run's log that tells of an error: its number (from 1) and its text.
    struct LogLine
    {
        int number = 0;
        std::string text;
    };

    // Whether the text holds "error", "Error", "exception", "Exception" or the sound kit's "Invalid handle".
    bool HoldsErrorWord(const std::string& text);

    // The log's lines that hold one of those words; the device's extension list (lines of one GL_ name), the
    // lines naming a screen that opens and those naming a shot are not the log's own text.
    std::vector<LogLine> ErrorLines(const std::string& log);

    struct Shot
    {
        std::string name;
        int frame = 0;
        int state = -1;      // -1: before the flow's first state
        std::string screen;  // empty: before the first screen
    };

    // The shots the log says were taken ("Input script: shot <name> in frame <N>"), in the order taken, each
    // with the last "GameFlow: state <S>" and "MenuScreenManager: opened <screen>" lines before it. A shot
    // said again (taken again in a later frame) keeps its place and takes the later frame.
    std::vector<Shot> ShotsOfLog(const std::string& log);

    struct RouteRun
    {
        std::string name;
        std::string description;
        bool ran = false;       // the route's folder holds a log
        int status = -1;        // the run's exit status; -1: unknown
        std::vector<Shot> shots;
        std::vector<std::string> requests;
        std::vector<LogLine> errors;
    };

    // The route's run in <folder>: player.log, requests.log, status and Screenshots/.
    RouteRun ReadRouteRun(const std::string& folder, const std::string& name, const std::string& description);

    // The page: <image folder of a route> is "<route name>/Screenshots/", relative to the page.
    void WriteContactSheet(std::ostream& out, const std::vector<RouteRun>& runs);

    // A line of the route list (Content/Routes/routes.txt): "<name> <new|saved> [debug] <what the player does>"
    // ("debug": the route plays on a debug build's data); blank lines and lines starting with # are skipped.
    // False, with the line's fault, on a line of another form.
    struct RouteEntry
    {
        std::string name;
        bool newPlayer = false;
        bool debugData = false;
        std::string description;
    };
    bool ReadRouteList(const std::string& text, std::vector<RouteEntry>& routes, std::string& error);

    // Text for HTML: &, <, >, " and ' escaped.
    std::string EscapeHtml(const std::string& text);
}
