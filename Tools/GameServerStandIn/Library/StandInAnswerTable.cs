using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;

namespace Nerra.Tools.GameServer
{
    // The answer table as text, one answer a line, "#" starting a comment:
    //   METHOD PATH STATUS [once] [delay=SECONDS] [drop] [malformed] [version=TEXT] BODY
    // or, for a picture, BODY "picture=WIDTHxHEIGHT/RRGGBB": a PNG of that size filled with that colour.
    // "once" queues the answer (used once, in the table's order, before the standing answer of that request);
    // without it the line is the standing answer. BODY is the rest of the line, sent as JSON; "-" sends none.
    // Example (Tools/GameServerStandIn/answers-example.txt):
    //   POST /login 200 {"id":"u-1"}
    //   GET /users/u-1 200 once delay=0.5 {"id":"u-1","name":"Kai"}
    //   GET /users/u-1 503 drop -
    public static class StandInAnswerTable
    {
        const string PictureWord = "picture=";

        public struct Entry
        {
            public string Method;
            public string Path;
            public bool Once;
            public StandInAnswer Answer;
        }

        // Null with "answers line N: <reason>" in error when a line is bad; nothing is applied then.
        public static List<Entry> Parse(string text, out string error)
        {
            error = null;
            List<Entry> entries = new List<Entry>();
            string[] lines = text.Replace("\r\n", "\n").Split('\n');
            for (int number = 1; number <= lines.Length; ++number)
            {
                string line = lines[number - 1].Trim();
                if (line.Length == 0 || line[0] == '#')
                    continue;
                string reason;
                Entry entry;
                if (!ParseLine(line, out entry, out reason))
                {
                    error = "answers line " + number.ToString(CultureInfo.InvariantCulture) + ": " + reason;
                    return null;
                }
                entries.Add(entry);
            }
            return entries;
        }

        public static void Apply(IEnumerable<Entry> entries, GameServerStandIn server)
        {
            foreach (Entry entry in entries)
            {
                if (entry.Once)
                    server.QueueAnswer(entry.Method, entry.Path, entry.Answer);
                else
                    server.SetAnswer(entry.Method, entry.Path, entry.Answer);
            }
        }

        static bool ParseLine(string line, out Entry entry, out string reason)
        {
            entry = new Entry();
            reason = null;
            string rest = line;
            string method = NextWord(ref rest);
            string path = NextWord(ref rest);
            string statusText = NextWord(ref rest);
            if (method.Length == 0 || path.Length == 0 || statusText.Length == 0)
            {
                reason = "an answer needs a method, a path, a status and a body";
                return false;
            }
            if (!path.StartsWith("/", StringComparison.Ordinal))
            {
                reason = "the path '" + path + "' does not start with /";
                return false;
            }
            int status;
            if (!int.TryParse(statusText, NumberStyles.None, CultureInfo.InvariantCulture, out status) || status < 100 ||
                status > 599)
            {
                reason = "the status '" + statusText + "' is not a number from 100 to 599";
                return false;
            }
            StandInAnswer answer = new StandInAnswer { Status = status };
            while (true)
            {
                string saved = rest;
                string word = NextWord(ref rest);
                if (word == "once")
                    entry.Once = true;
                else if (word == "drop")
                    answer.NoAnswer = true;
                else if (word == "malformed")
                    answer.Malformed = true;
                else if (word.StartsWith("version=", StringComparison.Ordinal))
                    answer.Version = word.Substring("version=".Length);
                else if (word.StartsWith("delay=", StringComparison.Ordinal))
                {
                    float seconds;
                    if (!float.TryParse(word.Substring("delay=".Length), NumberStyles.AllowDecimalPoint,
                            CultureInfo.InvariantCulture, out seconds) || seconds > 600.0f)
                    {
                        reason = "the delay '" + word + "' is not a number of seconds from 0 to 600";
                        return false;
                    }
                    answer.DelaySeconds = seconds;
                }
                else
                {
                    rest = saved;
                    break;
                }
            }
            if (rest.Length == 0)
            {
                reason = "an answer needs a body (\"-\" for none)";
                return false;
            }
            if (rest.StartsWith(PictureWord, StringComparison.Ordinal))
            {
                byte[] picture = StandInPicture.Parse(rest.Substring(PictureWord.Length));
                if (picture == null)
                {
                    reason = "the picture '" + rest + "' is not WIDTHxHEIGHT/RRGGBB (1 to 1024 pixels a side)";
                    return false;
                }
                answer.RawBody = picture;
                answer.ContentType = "image/png";
            }
            answer.Body = rest == "-" ? null : rest;
            entry.Method = method;
            entry.Path = path;
            entry.Answer = answer;
            return true;
        }

        static string NextWord(ref string text)
        {
            text = text.TrimStart(' ', '\t');
            int end = text.IndexOfAny(new[] { ' ', '\t' });
            string word = end < 0 ? text : text.Substring(0, end);
            text = end < 0 ? string.Empty : text.Substring(end).TrimStart(' ', '\t');
            return word;
        }
    }
}
