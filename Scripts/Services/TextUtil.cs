using System;
using System.Collections.Generic;
using System.Text;
using NerraEngine;

namespace Vintar.Common
{
    // Text routines: name matching, joining, enumeration checks, bracketed sections, parenthesised groups
    // and hexadecimal bytes.
    public static class TextUtil
    {
        public enum MatchMode
        {
            Exact = 0,
            EndsWith = 1,
            StartsWith = 2,
            Contains = 3
        }

        // Between the values of Join.
        public const string JoinSeparator = ", ";

        // Between a context and the member names in the CheckEnumValue log line.
        public const string EnumValueMessage = " is none of: ";

        public const string BracketedKeyMessage = "A section key holds a bracket and will not read back: ";

        // Between groups of ParseGroups: "(x;y)(z)" is the groups {x, y} and {z}.
        public const string GroupSeparator = ")(";

        private const string UpperDigits = "0123456789ABCDEF";
        private const string LowerDigits = "0123456789abcdef";

        // Ordinal, or ordinal ignoring case; Contains lower-cases both texts with the current culture first.
        // Any other mode matches nothing.
        public static bool Matches(string text, string pattern, MatchMode mode, bool ignoreCase)
        {
            StringComparison comparison = ignoreCase ? StringComparison.OrdinalIgnoreCase : StringComparison.Ordinal;
            switch (mode)
            {
                case MatchMode.Exact:
                    return string.Equals(text, pattern, comparison);
                case MatchMode.EndsWith:
                    return text.EndsWith(pattern, comparison);
                case MatchMode.StartsWith:
                    return text.StartsWith(pattern, comparison);
                case MatchMode.Contains:
                    if (ignoreCase)
                    {
                        text = text.ToLower();
                        pattern = pattern.ToLower();
                    }
                    return text.IndexOf(pattern, StringComparison.Ordinal) >= 0;
                default:
                    return false;
            }
        }

        // Each value's text (nothing for null) in order, JoinSeparator between neighbours.
        public static string Join<T>(T[] values)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < values.Length; ++i)
            {
                if (i > 0)
                    text.Append(JoinSeparator);
                if (values[i] != null)
                    text.Append(values[i].ToString());
            }
            return text.ToString();
        }

        // Logs an error naming every member when value is no member of the enumeration (case ignored; the
        // platform's parser also takes numbers and comma lists). Empty passes only when allowed. Never fails.
        public static void CheckEnumValue(Type enumType, string value, bool allowEmpty, string context)
        {
            if (string.IsNullOrEmpty(value))
            {
                if (allowEmpty)
                    return;
            }
            else
            {
                try
                {
                    Enum.Parse(enumType, value, true);
                    return;
                }
                catch (ArgumentException)
                {
                }
                catch (OverflowException)
                {
                }
            }
            Debug.LogError(context + EnumValueMessage + Join(Enum.GetNames(enumType)));
        }

        // The first c at or after start; -1 when there is none or when that one is escaped by a backslash
        // (the search does not go on past it).
        public static int IndexOfUnescaped(string text, int start, char c)
        {
            int index = text.IndexOf(c, start);
            if (index == 0)
                return 0;
            if (index == -1)
                return -1;
            if (text[index - 1] == '\\')
                return -1;
            return index;
        }

        // One "[key] value" entry from start: key and value trimmed, the value running to the next unescaped
        // "[" or the end. Answers where the next entry begins, or -1 with both outputs null when there is no
        // opening or closing bracket.
        public static int ReadEntry(string text, int start, out string key, out string value)
        {
            int open = IndexOfUnescaped(text, start, '[');
            int close = open == -1 ? -1 : IndexOfUnescaped(text, open + 1, ']');
            if (open == -1 || close == -1)
            {
                key = null;
                value = null;
                return -1;
            }
            key = text.Substring(open + 1, close - open - 1).Trim();
            int next = IndexOfUnescaped(text, close + 1, '[');
            if (next == -1)
                next = text.Length;
            value = text.Substring(close + 1, next - close - 1).Trim();
            return next;
        }

        // Text before the first bracket is ignored; a repeated key keeps the later value.
        public static Dictionary<string, string> ParseSections(string text)
        {
            Dictionary<string, string> sections = new Dictionary<string, string>();
            int position = 0;
            while (true)
            {
                string key;
                string value;
                position = ReadEntry(text, position, out key, out value);
                if (position == -1)
                    break;
                sections[key] = value;
                if (position == text.Length)
                    break;
            }
            return sections;
        }

        // "[key]", the value and an empty line per entry, with the platform's line end; entries with an
        // empty key or value are left out. Values are written as they are.
        public static string FormatSections(IDictionary<string, string> sections)
        {
            StringBuilder text = new StringBuilder();
            foreach (KeyValuePair<string, string> entry in sections)
            {
                if (string.IsNullOrEmpty(entry.Key) || string.IsNullOrEmpty(entry.Value))
                    continue;
                if (entry.Key.IndexOf('[') >= 0 || entry.Key.IndexOf(']') >= 0)
                    Debug.LogError(BracketedKeyMessage + entry.Key);
                text.Append('[').Append(entry.Key).Append(']').Append(Environment.NewLine);
                text.Append(entry.Value).Append(Environment.NewLine);
                text.Append(Environment.NewLine);
            }
            return text.ToString();
        }

        // Groups split at GroupSeparator (empty pieces dropped), the whole optionally in one pair of
        // parentheses, the items of each split at ";" (empty items kept). A lone "(" is one group with one
        // empty item.
        public static string[][] ParseGroups(string text)
        {
            string[] pieces = text.Split(new[] { GroupSeparator }, StringSplitOptions.RemoveEmptyEntries);
            if (pieces.Length == 0)
                return new string[0][];
            if (pieces[0].Length > 0 && pieces[0][0] == '(')
                pieces[0] = pieces[0].Substring(1);
            int last = pieces.Length - 1;
            if (pieces[last].Length > 0 && pieces[last][pieces[last].Length - 1] == ')')
                pieces[last] = pieces[last].Substring(0, pieces[last].Length - 1);
            string[][] groups = new string[pieces.Length][];
            for (int i = 0; i < pieces.Length; ++i)
                groups[i] = pieces[i].Split(';');
            return groups;
        }

        // Two digits a byte, high half first.
        public static string ToHex(byte[] bytes, bool lowerCase)
        {
            string digits = lowerCase ? LowerDigits : UpperDigits;
            char[] text = new char[bytes.Length * 2];
            for (int i = 0; i < bytes.Length; ++i)
            {
                text[2 * i] = digits[bytes[i] >> 4];
                text[2 * i + 1] = digits[bytes[i] & 0xF];
            }
            return new string(text);
        }

        public static int HexValue(char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            throw new ArgumentException("Not a hexadecimal digit: '" + c + "'.", "c");
        }

        // Either letter case; an odd length or a character that is no digit is an argument error.
        public static byte[] FromHex(string text)
        {
            if (text.Length % 2 != 0)
                throw new ArgumentException("A hexadecimal text of odd length.", "text");
            byte[] bytes = new byte[text.Length / 2];
            for (int i = 0; i < bytes.Length; ++i)
                bytes[i] = (byte)(16 * HexValue(text[2 * i]) + HexValue(text[2 * i + 1]));
            return bytes;
        }
    }
}
