/*
 * Collects what game runs left in their folders and renders it as one HTML page. ReadRouteRun
 * loads a route's files and hands the player log to ShotsOfLog, which walks it once while carrying
 * the current state and screen, and to ErrorLines, which picks out the suspicious lines.
 * WriteContactSheet prints the collected runs, first as a list of links and then as sections.
 * ReadRouteList stands apart: it parses the list of routes and refuses names that would not work
 * as folders or would trip the error search.
 */
#include "Tools/SampleData/ContactSheet/ContactSheet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>

namespace ContactSheet
{
    namespace
    {
        const char kShotLine[] = "Input script: shot ";
        const char kStateLine[] = "GameFlow: state ";
        const char kScreenLine[] = "MenuScreenManager: opened ";

        // A file that cannot be opened gives an empty text and found = false; an empty file gives
        // the same text with found = true. Binary mode keeps carriage returns, which After strips
        // from what it returns.
        std::string ReadFile(const std::string& path, bool& found)
        {
            std::ifstream in(path, std::ios::binary);
            found = static_cast<bool>(in);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }

        // The text after <prefix> where the line holds it; the log's lines may carry a stamp before it.
        bool After(const std::string& line, const char* prefix, std::string& rest)
        {
            const size_t at = line.find(prefix);
            if (at == std::string::npos)
                return false;
            rest = line.substr(at + std::char_traits<char>::length(prefix));
            // The shot pattern has to match the whole rest, so a trailing carriage return would
            // make it fail. "12.5 GameFlow: state 3\r" gives "3".
            while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' '))
                rest.pop_back();
            return true;
        }
    }

    bool HoldsErrorWord(const std::string& text)
    {
        // The search is case-sensitive and matches inside words: "Terror" counts because it holds
        // "error", while "ERROR" does not. ErrorLines therefore leaves out lines that merely name
        // a screen or a shot.
        for (const char* word : { "error", "Error", "exception", "Exception", "Invalid handle" })
            if (text.find(word) != std::string::npos)
                return true;
        return false;
    }

    std::vector<LogLine> ErrorLines(const std::string& log)
    {
        static const std::regex extension("GL_[A-Za-z0-9_]+");
        std::vector<LogLine> found;
        std::istringstream lines(log);
        int number = 0;
        for (std::string line; std::getline(lines, line);)
        {
            // Counted before any line is skipped, so the number is the line's place in the log
            // itself.
            ++number;
            // The extension pattern must match the entire line. "GL_KHR_no_error" alone is
            // skipped, but a sentence that mentions it is still searched.
            if (std::regex_match(line, extension) || line.find(kScreenLine) != std::string::npos ||
                line.find(kShotLine) != std::string::npos)
                continue;
            if (HoldsErrorWord(line))
                found.push_back({ number, line });
        }
        return found;
    }

    std::vector<Shot> ShotsOfLog(const std::string& log)
    {
        static const std::regex shotLine("(\\S+) in frame (\\d+)");
        std::vector<Shot> shots;
        std::istringstream lines(log);
        // These hold the latest state and screen while the log is read, and a new shot copies
        // them. A state line without a digit after its prefix is ignored, since atoi would turn it
        // into state 0.
        int state = -1;
        std::string screen;
        for (std::string line; std::getline(lines, line);)
        {
            std::string rest;
            std::smatch match;
            // A line with the shot prefix but another form is not a shot; it goes on to the tests
            // for the state and screen prefixes.
            if (After(line, kShotLine, rest) && std::regex_match(rest, match, shotLine))
            {
                const std::string name = match[1];
                const int frame = std::atoi(match[2].str().c_str());
                auto known = std::find_if(shots.begin(), shots.end(), [&](const Shot& shot) { return shot.name == name; });
                // Only the frame changes on a repeat. A shot taken in frame 10 during state 1 and
                // again in frame 50 during state 2 is kept as frame 50, state 1.
                if (known != shots.end())
                    known->frame = frame;
                else
                    shots.push_back({ name, frame, state, screen });
            }
            else if (After(line, kStateLine, rest) && !rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0])))
                state = std::atoi(rest.c_str());
            else if (After(line, kScreenLine, rest) && !rest.empty())
                screen = rest;
        }
        return shots;
    }

    RouteRun ReadRouteRun(const std::string& folder, const std::string& name, const std::string& description)
    {
        RouteRun run;
        run.name = name;
        run.description = description;
        bool found = false;
        const std::string log = ReadFile(folder + "/player.log", found);
        // Taken from the player log alone, because found is overwritten by the two reads that
        // follow.
        run.ran = found;
        if (found)
        {
            run.shots = ShotsOfLog(log);
            run.errors = ErrorLines(log);
        }
        // A missing request log reads as an empty one, so the run simply has no requests.
        std::istringstream requests(ReadFile(folder + "/requests.log", found));
        for (std::string line; std::getline(requests, line);)
            if (!line.empty())
                run.requests.push_back(line);
        const std::string status = ReadFile(folder + "/status", found);
        // The status stays -1 when the file is missing, empty or does not start with a digit;
        // "0\n" gives 0.
        if (found && !status.empty() && std::isdigit(static_cast<unsigned char>(status[0])))
            run.status = std::atoi(status.c_str());
        return run;
    }

    // Entries are appended to what routes already holds. On failure those from the lines before
    // the faulty one remain, so a caller should use the list only after true.
    bool ReadRouteList(const std::string& text, std::vector<RouteEntry>& routes, std::string& error)
    {
        std::istringstream lines(text);
        int number = 0;
        for (std::string line; std::getline(lines, line);)
        {
            ++number;
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            RouteEntry entry;
            std::string player;
            words >> entry.name >> player;
            // The description is the rest of the line with its inner blanks kept. "shop saved
            // debug buys a lamp" gives the name "shop", the player "saved" and "debug buys a
            // lamp", from which the next step takes off the first word.
            std::getline(words >> std::ws, entry.description);
            const std::string debugWord = "debug";
            // The flag has to be a whole word, so a description starting with "debugger" is left
            // alone.
            if (entry.description.rfind(debugWord, 0) == 0 &&
                (entry.description.size() == debugWord.size() || entry.description[debugWord.size()] == ' '))
            {
                entry.debugData = true;
                // When nothing follows the word, the search returns npos; the min below turns that
                // into the full length and the description becomes empty.
                const size_t text = entry.description.find_first_not_of(' ', debugWord.size());
                entry.description.erase(0, std::min(text, entry.description.size()));
            }
            // A line of blanks passes the empty test above but yields no name, so it is skipped
            // here.
            if (entry.name.empty())
                continue;
            // Returns false so that a check can set the message and leave in one statement.
            const auto fail = [&](const std::string& why) {
                error = "line " + std::to_string(number) + ": " + why;
                return false;
            };
            if (player != "new" && player != "saved")
                return fail("\"" + entry.name + "\" needs \"new\" or \"saved\" after its name");
            // The name is joined to a folder path, where a slash or a leading dot, as in "..",
            // would point somewhere else.
            if (entry.name.find('/') != std::string::npos || entry.name[0] == '.')
                return fail("\"" + entry.name + "\" is no folder name");
            // The route's output folder is named after it, and its paths are in its log.
            if (HoldsErrorWord(entry.name))
                return fail("\"" + entry.name + "\" holds a word the log check reads as an error");
            for (const RouteEntry& known : routes)
                if (known.name == entry.name)
                    return fail("\"" + entry.name + "\" is listed twice");
            entry.newPlayer = player == "new";
            routes.push_back(entry);
        }
        return true;
    }

    // Works character by character, so the ampersand of an entity just written is not escaped
    // again. Both quote characters are covered, which lets the result stand inside attribute
    // values such as alt.
    std::string EscapeHtml(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        for (char c : text)
        {
            switch (c)
            {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
            }
        }
        return out;
    }

    namespace
    {
        // A path part for an href or src: every byte but the unreserved ones percent-encoded.
        std::string EscapePathPart(const std::string& part)
        {
            static const char hex[] = "0123456789ABCDEF";
            std::string out;
            // Bytes are taken as unsigned because isalnum is undefined for negative values and a
            // negative shift result could not index the digits. A blank (0x20) becomes "%20", and
            // a two-byte UTF-8 letter becomes two such groups.
            for (unsigned char c : part)
            {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
                    out += static_cast<char>(c);
                else
                {
                    out += '%';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            return out;
        }
    }

    void WriteContactSheet(std::ostream& out, const std::vector<RouteRun>& runs)
    {
        out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Game run</title>\n"
               "<style>\n"
               "body { font-family: sans-serif; margin: 1em; background: #f4f4f4; }\n"
               "section { background: #fff; margin: 0 0 2em; padding: 0.5em 1em; }\n"
               ".run { display: flex; gap: 1em; align-items: flex-start; }\n"
               ".frames { display: flex; flex-wrap: wrap; gap: 0.5em; flex: 3; }\n"
               "figure { margin: 0; width: 284px; }\n"
               "figure img { width: 284px; border: 1px solid #888; }\n"
               "figcaption { font-size: 12px; }\n"
               ".requests { flex: 1; font-size: 12px; white-space: pre-wrap; }\n"
               ".errors { color: #a00; font-size: 12px; }\n"
               "</style>\n</head>\n<body>\n<h1>Game run</h1>\n<ul>\n";
        // The link and the section's id use the same encoded name, so they match exactly. An
        // unknown status (-1) is marked as failed in this list; the section's text tells the two
        // apart.
        for (const RouteRun& run : runs)
            out << "<li><a href=\"#" << EscapePathPart(run.name) << "\">" << EscapeHtml(run.name) << "</a>"
                << (!run.ran ? " (not run)" : run.status == 0 ? "" : " (failed)") << "</li>\n";
        out << "</ul>\n";
        for (const RouteRun& run : runs)
        {
            out << "<section id=\"" << EscapePathPart(run.name) << "\">\n<h2>" << EscapeHtml(run.name) << "</h2>\n";
            if (!run.description.empty())
                out << "<p>" << EscapeHtml(run.description) << "</p>\n";
            if (!run.ran)
            {
                // Closes the section itself, because the continue skips the closing tag at the end
                // of the loop.
                out << "<p class=\"errors\">This route was not run.</p>\n</section>\n";
                continue;
            }
            out << "<p>" << (run.status == 0 ? "Ended normally."
                                : run.status < 0 ? "Its end is unknown."
                                                 : "Ended with status " + std::to_string(run.status) + ".")
                << "</p>\n<div class=\"run\">\n<div class=\"frames\">\n";
            if (run.shots.empty())
                out << "<p>No frame was shot.</p>\n";
            // The parts are encoded separately so that the slashes between them stay separators.
            const std::string images = EscapePathPart(run.name) + "/Screenshots/";
            for (const Shot& shot : run.shots)
            {
                const std::string src = images + EscapePathPart(shot.name + ".png");
                out << "<figure><a href=\"" << src << "\"><img src=\"" << src << "\" alt=\"" << EscapeHtml(shot.name)
                    << "\"></a><figcaption><b>" << EscapeHtml(shot.name) << "</b><br>frame " << shot.frame
                    << " &middot; state " << (shot.state < 0 ? std::string("none") : std::to_string(shot.state))
                    << " &middot; " << (shot.screen.empty() ? std::string("no screen") : EscapeHtml(shot.screen))
                    << "</figcaption></figure>\n";
            }
            out << "</div>\n<div class=\"requests\"><b>Requests</b>\n";
            if (run.requests.empty())
                out << "none\n";
            for (const std::string& request : run.requests)
                out << EscapeHtml(request) << "\n";
            out << "</div>\n</div>\n";
            if (run.errors.empty())
                out << "<p>The log tells of no error.</p>\n";
            else
            {
                out << "<ul class=\"errors\">\n";
                // Log text is escaped like any other, since a line may contain angle brackets that
                // would otherwise be read as tags.
                for (const LogLine& line : run.errors)
                    out << "<li>line " << line.number << ": " << EscapeHtml(line.text) << "</li>\n";
                out << "</ul>\n";
            }
            out << "</section>\n";
        }
        out << "</body>\n</html>\n";
    }
}
