using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

// The scripts' JSON reader and writer. Reading is lenient: malformed parts read as absent (null), and
// the separators between members and elements are optional. Writing is compact, without whitespace.
// Value tree: objects are Dictionary<string, object> in text order, arrays List<object>, numbers without
// a point long, with a point double. Both directions are safe to run on several threads at once.
public static class JsonCodec
{
    // Deepest nesting either direction accepts; deeper input reads as absent, a deeper value does not write.
    public const int MaxDepth = 512;

    public static object Deserialize(string json)
    {
        if (json == null)
            return null;
        return Reader.Parse(json);
    }

    public static string Serialize(object value)
    {
        return Writer.Write(value);
    }

    public sealed class Reader : IDisposable
    {
        public enum Token
        {
            None,
            ObjectStart,
            ObjectEnd,
            ArrayStart,
            ArrayEnd,
            Colon,
            Comma,
            String,
            Number,
            True,
            False,
            Null
        }

        // Peek and read over a text without copying it; -1 past the last character.
        public sealed class TextCursor : IDisposable
        {
            private string text;
            private int position;

            public TextCursor(string text)
            {
                this.text = text ?? string.Empty;
            }

            public int Peek()
            {
                return position < text.Length ? text[position] : -1;
            }

            public int Read()
            {
                return position < text.Length ? text[position++] : -1;
            }

            public void Dispose()
            {
                text = string.Empty;
                position = 0;
            }
        }

        // Built once by the type's initialiser, only read afterwards: safe for concurrent readers.
        private static readonly Dictionary<string, Token> keywordTable = new Dictionary<string, Token>
        {
            { "false", Token.False },
            { "true", Token.True },
            { "null", Token.Null },
        };

        private TextCursor text;
        private readonly StringBuilder buffer = new StringBuilder();
        private int depth;
        // Set when the nesting passes MaxDepth: every open container then unwinds as absent.
        private bool tooDeep;

        private Reader(string json)
        {
            text = new TextCursor(json);
        }

        // One value from the start of the text; whatever follows it is never looked at.
        public static object Parse(string json)
        {
            using (Reader reader = new Reader(json))
            {
                object value = reader.ReadValue();
                return reader.tooDeep ? null : value;
            }
        }

        public void Dispose()
        {
            if (text != null)
            {
                text.Dispose();
                text = null;
            }
        }

        private int PeekCharacter()
        {
            return text.Peek();
        }

        private int ReadCharacter()
        {
            return text.Read();
        }

        private static bool IsWhitespace(int c)
        {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r';
        }

        private static bool IsWordBreak(int c)
        {
            switch (c)
            {
                case ' ':
                case '\t':
                case '\n':
                case '\r':
                case '{':
                case '}':
                case '[':
                case ']':
                case ',':
                case ':':
                case '"':
                    return true;
                default:
                    return false;
            }
        }

        private void SkipWhitespace()
        {
            while (IsWhitespace(PeekCharacter()))
                ReadCharacter();
        }

        private string ReadWord()
        {
            buffer.Length = 0;
            for (int c = PeekCharacter(); c != -1 && !IsWordBreak(c); c = PeekCharacter())
                buffer.Append((char)ReadCharacter());
            return buffer.ToString();
        }

        private Token ReadToken()
        {
            SkipWhitespace();
            switch (PeekCharacter())
            {
                case -1:
                    return Token.None;
                case '{':
                    return Token.ObjectStart;
                case '}':
                    ReadCharacter();
                    return Token.ObjectEnd;
                case '[':
                    return Token.ArrayStart;
                case ']':
                    ReadCharacter();
                    return Token.ArrayEnd;
                case ',':
                    ReadCharacter();
                    return Token.Comma;
                case ':':
                    return Token.Colon;
                case '"':
                    return Token.String;
                case '-':
                case '0':
                case '1':
                case '2':
                case '3':
                case '4':
                case '5':
                case '6':
                case '7':
                case '8':
                case '9':
                    return Token.Number;
            }
            Token keyword;
            return keywordTable.TryGetValue(ReadWord(), out keyword) ? keyword : Token.None;
        }

        private object ReadValue()
        {
            return ValueForToken(ReadToken());
        }

        private object ValueForToken(Token token)
        {
            switch (token)
            {
                case Token.ObjectStart:
                    return ReadObject();
                case Token.ArrayStart:
                    return ReadArray();
                case Token.String:
                    return ReadString();
                case Token.Number:
                    return ReadNumber();
                case Token.True:
                    return true;
                case Token.False:
                    return false;
                default:
                    return null;
            }
        }

        // Both containers count their level here; past MaxDepth the whole parse reads as absent.
        private object ReadContainer(bool isObject)
        {
            ReadCharacter();
            if (++depth > MaxDepth)
            {
                tooDeep = true;
                return null;
            }
            object value = isObject ? (object)ReadMembers() : ReadElements();
            --depth;
            return tooDeep ? null : value;
        }

        private object ReadObject()
        {
            return ReadContainer(true);
        }

        private object ReadArray()
        {
            return ReadContainer(false);
        }

        private Dictionary<string, object> ReadMembers()
        {
            Dictionary<string, object> map = new Dictionary<string, object>();
            while (true)
            {
                Token token = ReadToken();
                switch (token)
                {
                    case Token.None:
                        return null;
                    case Token.Comma:
                        continue;
                    case Token.ObjectEnd:
                        return map;
                }
                string name = ReadString();
                if (ReadToken() != Token.Colon)
                    return null;
                ReadCharacter();
                object value = ReadValue();
                if (tooDeep)
                    return null;
                // A repeated name keeps its first place and takes the later value.
                map[name] = value;
            }
        }

        private List<object> ReadElements()
        {
            List<object> list = new List<object>();
            while (true)
            {
                Token token = ReadToken();
                switch (token)
                {
                    case Token.None:
                        return null;
                    case Token.Comma:
                        continue;
                    case Token.ArrayEnd:
                        return list;
                    case Token.Colon:
                        // Never consumed by the tokenizer: the array and each enclosing one read as absent.
                        return null;
                }
                object value = ValueForToken(token);
                if (tooDeep)
                    return null;
                list.Add(value);
            }
        }

        // Skips the character under the cursor (the opening quote, or whatever stands there) and reads up
        // to the closing quote or the end of the text.
        private string ReadString()
        {
            ReadCharacter();
            buffer.Length = 0;
            while (true)
            {
                int c = ReadCharacter();
                if (c == -1 || c == '"')
                    break;
                if (c != '\\')
                {
                    buffer.Append((char)c);
                    continue;
                }
                c = ReadCharacter();
                if (c == -1)
                    break;
                switch (c)
                {
                    case '"':
                    case '\\':
                    case '/':
                        buffer.Append((char)c);
                        break;
                    case 'b':
                        buffer.Append('\b');
                        break;
                    case 'f':
                        buffer.Append('\f');
                        break;
                    case 'n':
                        buffer.Append('\n');
                        break;
                    case 'r':
                        buffer.Append('\r');
                        break;
                    case 't':
                        buffer.Append('\t');
                        break;
                    case 'u':
                        buffer.Append(ReadEscapedUnit());
                        break;
                    // Any other escaped character vanishes with its backslash.
                }
            }
            return buffer.ToString();
        }

        // Exactly four hexadecimal digits, each checked: the one input that gives no value.
        private char ReadEscapedUnit()
        {
            int unit = 0;
            for (int i = 0; i < 4; ++i)
            {
                int c = ReadCharacter();
                int digit;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else if (c == -1)
                    throw new FormatException("JSON text ends inside a \\u escape");
                else
                    throw new FormatException("JSON \\u escape with a character that is not a hexadecimal digit: '" + (char)c + "'");
                unit = unit * 16 + digit;
            }
            return (char)unit;
        }

        private object ReadNumber()
        {
            string word = ReadWord();
            if (word.IndexOf('.') < 0)
                return ParseInteger(word);
            return ParseDecimal(word);
        }

        // An optional minus and decimal digits that fit 64 bits; anything else is 0.
        private static long ParseInteger(string word)
        {
            int i = 0;
            bool negative = word.Length > 0 && word[0] == '-';
            if (negative)
                i = 1;
            if (i == word.Length)
                return 0;
            // Accumulated as a negative number, so that long.MinValue fits.
            long value = 0;
            for (; i < word.Length; ++i)
            {
                int digit = word[i] - '0';
                if (digit < 0 || digit > 9)
                    return 0;
                if (value < (long.MinValue + digit) / 10)
                    return 0;
                value = value * 10 - digit;
            }
            if (negative)
                return value;
            return value == long.MinValue ? 0 : -value;
        }

        // Optional minus, digits, the point, digits, an optional exponent; anything else (an overflow too) is 0.0.
        private static double ParseDecimal(string word)
        {
            int i = 0, n = word.Length, digits = 0;
            if (i < n && word[i] == '-')
                ++i;
            for (; i < n && word[i] >= '0' && word[i] <= '9'; ++i)
                ++digits;
            if (i == n || word[i] != '.')
                return 0.0;
            for (++i; i < n && word[i] >= '0' && word[i] <= '9'; ++i)
                ++digits;
            if (digits == 0)
                return 0.0;
            if (i < n && (word[i] == 'e' || word[i] == 'E'))
            {
                ++i;
                if (i < n && (word[i] == '+' || word[i] == '-'))
                    ++i;
                int exponentDigits = 0;
                for (; i < n && word[i] >= '0' && word[i] <= '9'; ++i)
                    ++exponentDigits;
                if (exponentDigits == 0)
                    return 0.0;
            }
            if (i != n)
                return 0.0;
            double value;
            if (!double.TryParse(word, NumberStyles.AllowLeadingSign | NumberStyles.AllowDecimalPoint | NumberStyles.AllowExponent,
                    CultureInfo.InvariantCulture, out value))
                return 0.0;
            return double.IsInfinity(value) || double.IsNaN(value) ? 0.0 : value;
        }
    }

    public sealed class Writer
    {
        private readonly StringBuilder builder = new StringBuilder();
        // The containers being written, outermost first: a value met again on this path contains itself.
        private readonly List<object> path = new List<object>();

        private static readonly char[] hexDigits = "0123456789abcdef".ToCharArray();

        private Writer()
        {
        }

        public static string Write(object value)
        {
            Writer writer = new Writer();
            writer.WriteValue(value);
            return writer.builder.ToString();
        }

        private void WriteValue(object value)
        {
            if (value == null)
            {
                builder.Append("null");
                return;
            }
            string text = value as string;
            if (text != null)
            {
                WriteString(text);
                return;
            }
            if (value is bool)
            {
                builder.Append((bool)value ? "true" : "false");
                return;
            }
            IList list = value as IList;
            if (list != null)
            {
                WriteArray(list);
                return;
            }
            IDictionary map = value as IDictionary;
            if (map != null)
            {
                WriteObject(map);
                return;
            }
            if (value is char)
            {
                builder.Append('"');
                WriteUnit((char)value);
                builder.Append('"');
                return;
            }
            WriteScalar(value);
        }

        private void Open(object container)
        {
            for (int i = 0; i < path.Count; ++i)
            {
                if (ReferenceEquals(path[i], container))
                    throw new ArgumentException("JSON value contains itself", "value");
            }
            if (path.Count == MaxDepth)
                throw new ArgumentException("JSON value nested deeper than " + MaxDepth + " levels", "value");
            path.Add(container);
        }

        private void Close()
        {
            path.RemoveAt(path.Count - 1);
        }

        private void WriteObject(IDictionary map)
        {
            Open(map);
            builder.Append('{');
            bool first = true;
            // The reader's and the game's own maps without the boxed enumerator of IDictionary.
            Dictionary<string, object> members = map as Dictionary<string, object>;
            if (members != null)
            {
                foreach (KeyValuePair<string, object> member in members)
                {
                    WriteMember(first, member.Key, member.Value);
                    first = false;
                }
            }
            else
            {
                IDictionaryEnumerator entries = map.GetEnumerator();
                try
                {
                    while (entries.MoveNext())
                    {
                        WriteMember(first, TextForm(entries.Key), entries.Value);
                        first = false;
                    }
                }
                finally
                {
                    IDisposable disposable = entries as IDisposable;
                    if (disposable != null)
                        disposable.Dispose();
                }
            }
            builder.Append('}');
            Close();
        }

        private void WriteMember(bool first, string name, object value)
        {
            if (!first)
                builder.Append(',');
            WriteString(name);
            builder.Append(':');
            WriteValue(value);
        }

        private void WriteArray(IList list)
        {
            Open(list);
            builder.Append('[');
            int count = list.Count;
            for (int i = 0; i < count; ++i)
            {
                if (i > 0)
                    builder.Append(',');
                WriteValue(list[i]);
            }
            builder.Append(']');
            Close();
        }

        private void WriteString(string text)
        {
            builder.Append('"');
            if (text != null)
            {
                int run = 0;
                for (int i = 0; i < text.Length; ++i)
                {
                    char c = text[i];
                    if (c >= ' ' && c <= '~' && c != '"' && c != '\\')
                        continue;
                    builder.Append(text, run, i - run);
                    WriteUnit(c);
                    run = i + 1;
                }
                builder.Append(text, run, text.Length - run);
            }
            builder.Append('"');
        }

        private void WriteUnit(char c)
        {
            switch (c)
            {
                case '"':
                    builder.Append("\\\"");
                    return;
                case '\\':
                    builder.Append("\\\\");
                    return;
                case '\b':
                    builder.Append("\\b");
                    return;
                case '\f':
                    builder.Append("\\f");
                    return;
                case '\n':
                    builder.Append("\\n");
                    return;
                case '\r':
                    builder.Append("\\r");
                    return;
                case '\t':
                    builder.Append("\\t");
                    return;
            }
            if (c >= ' ' && c <= '~')
            {
                builder.Append(c);
                return;
            }
            builder.Append("\\u");
            builder.Append(hexDigits[(c >> 12) & 0xF]);
            builder.Append(hexDigits[(c >> 8) & 0xF]);
            builder.Append(hexDigits[(c >> 4) & 0xF]);
            builder.Append(hexDigits[c & 0xF]);
        }

        private void WriteScalar(object value)
        {
            CultureInfo invariant = CultureInfo.InvariantCulture;
            if (value is float)
            {
                builder.Append(((float)value).ToString("G7", invariant));
                return;
            }
            if (value is double)
            {
                builder.Append(((double)value).ToString("G15", invariant));
                return;
            }
            if (value is int || value is long || value is uint || value is ulong || value is short || value is ushort
                || value is sbyte || value is byte || value is decimal)
            {
                builder.Append(((IFormattable)value).ToString(null, invariant));
                return;
            }
            WriteString(TextForm(value));
        }

        // The text form of keys and of values the tree has no kind for; an enumeration value gives its name.
        private static string TextForm(object value)
        {
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }
    }
}
