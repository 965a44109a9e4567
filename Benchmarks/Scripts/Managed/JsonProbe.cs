using System.Collections.Generic;
using System.Text;

namespace Nerra.Bench
{
    // What the codec benchmark needs on the managed side: a server-result text and the scan it is
    // compared with.
    public static class JsonProbe
    {
        // Player records as the game server answers them, repeated up to about the given length.
        public static string ServerResult(int length)
        {
            List<object> users = new List<object>();
            Dictionary<string, object> result = new Dictionary<string, object>();
            result["result"] = 0L;
            result["serverTime"] = 1387411200L;
            result["users"] = users;
            StringBuilder name = new StringBuilder();
            int i = 0;
            while (JsonCodec.Serialize(result).Length < length)
            {
                for (int n = 0; n < 64; ++n, ++i)
                {
                    name.Length = 0;
                    name.Append("Player ").Append(i).Append(i % 7 == 0 ? " \u00e9\"q\"" : "");
                    Dictionary<string, object> user = new Dictionary<string, object>();
                    user["id"] = "u-" + i;
                    user["name"] = name.ToString();
                    user["level"] = (long)(i % 60);
                    user["xp"] = (long)i * 1237;
                    user["rating"] = 1000.0 + i * 0.25;
                    user["online"] = i % 3 == 0;
                    user["clan"] = null;
                    List<object> characters = new List<object>();
                    for (int c = 0; c < 3; ++c)
                    {
                        Dictionary<string, object> character = new Dictionary<string, object>();
                        character["key"] = "ch_" + c;
                        character["level"] = (long)(c + i % 9);
                        character["gear"] = new List<object> { "g_01", "g_0" + c };
                        character["power"] = 1.5 * c + 0.125;
                        characters.Add(character);
                    }
                    user["characters"] = characters;
                    users.Add(user);
                }
            }
            return JsonCodec.Serialize(result);
        }

        // Every character once through the reader's cursor: a peek, then a read.
        public static int Scan(string text)
        {
            int sum = 0;
            using (JsonCodec.Reader.TextCursor cursor = new JsonCodec.Reader.TextCursor(text))
            {
                while (cursor.Peek() != -1)
                    sum += cursor.Read();
            }
            return sum;
        }
    }
}
