using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using Vintar.Common;

namespace Vintar.HTTP
{
    // The headers of one HTTP message: names, compared ignoring case (invariant culture) and stored in one
    // canonical spelling, each with its values in the order they were added. Enumerates one (name, value)
    // pair per value. No locking: one request's thread uses it at a time.
    public class HttpHeaders : IEnumerable<KeyValuePair<string, string>>
    {
        public const string ContentTypeName = "Content-Type";

        // Between a name and its value on a line of the text form.
        public const string Separator = ": ";

        // Names whose usual spelling the dash rule would not give.
        public static readonly string[] SpecialHeaderNames = { "Content-MD5", "ETag", "TE", "WWW-Authenticate", "X-XSS-Protection" };

        private static readonly string[] NoValues = new string[0];

        private readonly Dictionary<string, List<string>> Entries =
            new Dictionary<string, List<string>>(StringComparer.InvariantCultureIgnoreCase);

        private string ParsedContentTypeSource;
        private Dictionary<string, string> ParsedContentTypeParameters;

        // The special spelling, the name itself when it is canonical, else capitals at the start and after
        // each '-' and small letters elsewhere.
        public static string Canonicalize(string name)
        {
            foreach (string special in SpecialHeaderNames)
            {
                if (string.Equals(name, special, StringComparison.InvariantCultureIgnoreCase))
                    return special;
            }
            if (IsCanonical(name))
                return name;
            char[] result = new char[name.Length];
            for (int i = 0; i < name.Length; ++i)
                result[i] = StartsWord(name, i) ? char.ToUpperInvariant(name[i]) : char.ToLowerInvariant(name[i]);
            return new string(result);
        }

        public static bool IsCanonical(string name)
        {
            for (int i = 0; i < name.Length; ++i)
            {
                char c = name[i];
                if (StartsWord(name, i) ? char.ToUpperInvariant(c) != c : char.ToLowerInvariant(c) != c)
                    return false;
            }
            return true;
        }

        private static bool StartsWord(string name, int index)
        {
            return index == 0 || name[index - 1] == '-';
        }

        // A date-time in UTC as an HTTP date (RFC 1123, invariant culture); anything else as its invariant
        // text (so a number reads the same on every device), null as the empty string.
        public static string FormatValue(object value)
        {
            if (value is DateTime)
                return TimeUtil.ToRfc1123Text((DateTime)value);
            return Convert.ToString(value, CultureInfo.InvariantCulture) ?? string.Empty;
        }

        // Replacing the values of a stored name keeps its stored spelling.
        public void Set(string name, string value)
        {
            Store(name, new List<string> { value });
        }

        public HttpHeaders Set(string name, object value)
        {
            Set(Canonicalize(name), FormatValue(value));
            return this;
        }

        public HttpHeaders SetValues(string name, IEnumerable<string> values)
        {
            Store(name, new List<string>(values));
            return this;
        }

        public HttpHeaders SetAll(IEnumerable<KeyValuePair<string, object>> pairs)
        {
            foreach (KeyValuePair<string, object> pair in pairs)
                Set(pair.Key, pair.Value);
            return this;
        }

        public HttpHeaders Add(string name, object value)
        {
            List<string> values;
            if (Entries.TryGetValue(name, out values))
                values.Add(FormatValue(value));
            else
                Entries.Add(Canonicalize(name), new List<string> { FormatValue(value) });
            return this;
        }

        public HttpHeaders AddAll(IEnumerable<KeyValuePair<string, object>> pairs)
        {
            foreach (KeyValuePair<string, object> pair in pairs)
                Add(pair.Key, pair.Value);
            return this;
        }

        private void Store(string name, List<string> values)
        {
            // The indexer keeps the key already stored under any spelling.
            if (Entries.ContainsKey(name))
                Entries[name] = values;
            else
                Entries.Add(Canonicalize(name), values);
        }

        // The last value, or the empty string when the name has none.
        public string Get(string name)
        {
            return Get(name, string.Empty);
        }

        public string this[string name]
        {
            get { return Get(name); }
        }

        public string Get(string name, string defaultValue)
        {
            List<string> values;
            if (Entries.TryGetValue(name, out values) && values.Count > 0)
                return values[values.Count - 1];
            return defaultValue;
        }

        // The stored list itself, not a copy.
        public IList<string> GetAll(string name)
        {
            List<string> values;
            if (Entries.TryGetValue(name, out values))
                return values;
            return NoValues;
        }

        // An HTTP date, read as UTC; with allowSeconds also a number of seconds from now (0 or more), as a
        // retry-after header may give. One too far for the calendar gives its last instant.
        public DateTime GetDate(string name, DateTime defaultValue, bool allowSeconds)
        {
            string value = Get(name, null);
            if (value == null)
                return defaultValue;
            DateTime date;
            if (TimeUtil.TryParseRfc1123(value, out date))
                return date;
            long seconds;
            if (allowSeconds && long.TryParse(value, NumberStyles.Integer, CultureInfo.InvariantCulture, out seconds) &&
                seconds >= 0)
            {
                DateTime now = DateTime.UtcNow;
                if (seconds >= (DateTime.MaxValue - now).TotalSeconds)
                    return DateTime.SpecifyKind(DateTime.MaxValue, DateTimeKind.Utc);
                return now.AddSeconds(seconds);
            }
            return defaultValue;
        }

        public long GetLong(string name, long defaultValue)
        {
            string value = Get(name, null);
            long number;
            if (value != null && long.TryParse(value, NumberStyles.Integer, CultureInfo.InvariantCulture, out number))
                return number;
            return defaultValue;
        }

        public bool Contains(string name)
        {
            return Entries.ContainsKey(name);
        }

        public void Remove(string name)
        {
            Entries.Remove(name);
        }

        // The parsed content type stays cached: it is keyed by the header's text.
        public void Clear()
        {
            Entries.Clear();
        }

        // Values, over all names.
        public int Count
        {
            get
            {
                int count = 0;
                foreach (List<string> values in Entries.Values)
                    count += values.Count;
                return count;
            }
        }

        // The media type under ContentTypeName, then each parameter by its name (a bare one with the empty
        // string); keys ignore case, quotes stay in the values. Parsed again only when the header changed.
        public Dictionary<string, string> ContentTypeParameters()
        {
            string source = Get(ContentTypeName);
            if (string.Equals(source, ParsedContentTypeSource, StringComparison.Ordinal) && ParsedContentTypeParameters != null)
                return ParsedContentTypeParameters;
            string[] pieces = source.Split(';');
            Dictionary<string, string> parameters = new Dictionary<string, string>(StringComparer.InvariantCultureIgnoreCase);
            parameters[ContentTypeName] = pieces[0].Trim();
            for (int i = 1; i < pieces.Length; ++i)
            {
                int equals = pieces[i].IndexOf('=');
                if (equals >= 0)
                    parameters[pieces[i].Substring(0, equals).Trim()] = pieces[i].Substring(equals + 1).Trim();
                else
                    parameters[pieces[i].Trim()] = string.Empty;
            }
            ParsedContentTypeSource = source;
            ParsedContentTypeParameters = parameters;
            return parameters;
        }

        // int32 counts (little-endian) and strings as a 7-bit length of UTF-8 bytes and the bytes, as the
        // platform's binary writer writes them: the name count, then per name the name, its value count and
        // its values.
        public void WriteTo(BinaryWriter writer)
        {
            writer.Write(Entries.Count);
            foreach (KeyValuePair<string, List<string>> entry in Entries)
            {
                writer.Write(entry.Key);
                writer.Write(entry.Value.Count);
                foreach (string value in entry.Value)
                    writer.Write(value);
            }
        }

        // Clears, then adds every pair read, so names are canonicalised again and a repeated name gathers its
        // values. Texts are taken as their bytes arrive, whatever length they claim. Damaged input raises the
        // end-of-stream error, an I/O error for a bad text length or a format error for a negative count, and
        // leaves what was read before it.
        public void ReadFrom(BinaryReader reader)
        {
            Clear();
            int names = ReadCount(reader);
            for (int i = 0; i < names; ++i)
            {
                string name = FileStore.ReadText(reader);
                int values = ReadCount(reader);
                for (int j = 0; j < values; ++j)
                    Add(name, FileStore.ReadText(reader));
            }
        }

        private static int ReadCount(BinaryReader reader)
        {
            int count = reader.ReadInt32();
            if (count < 0)
                throw new FormatException("A header form holds a negative count: " + count);
            return count;
        }

        // One line per pair: name, Separator, value, line feed.
        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            foreach (KeyValuePair<string, string> pair in this)
                text.Append(pair.Key).Append(Separator).Append(pair.Value).Append('\n');
            return text.ToString();
        }

        public IEnumerator<KeyValuePair<string, string>> GetEnumerator()
        {
            return Pairs();
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return Pairs();
        }

        // Names in the dictionary's order, each name's values in list order; disposing it disposes both
        // inner enumerators.
        private IEnumerator<KeyValuePair<string, string>> Pairs()
        {
            foreach (KeyValuePair<string, List<string>> entry in Entries)
            {
                foreach (string value in entry.Value)
                    yield return new KeyValuePair<string, string>(entry.Key, value);
            }
        }
    }
}
