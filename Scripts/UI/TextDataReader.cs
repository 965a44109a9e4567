using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using NerraEngine;

// Reads text data from a byte buffer: lines, "key = value" tables and comma-separated rows with quoted
// fields. The reader keeps a read position into the buffer it was given; the buffer is not copied.
public class TextDataReader
{
    // Lines of a key-value table that start with this are comments.
    public const string CommentPrefix = "//";

    // Text in values and fields that stands for a line break, and the line break it becomes. A quoted
    // field that spans physical lines is joined with the same line break.
    public const string EscapedLineBreak = "\\n";
    public const string LineBreak = "\n";

    // Inside a quoted field a doubled quote stands for one quote.
    public const string DoubledQuote = "\"\"";
    public const string Quote = "\"";

    public byte[] bytes;

    // Index of the next byte to read. After a last line without a line break it is one past the end.
    public int position;

    // The one result list of ReadCommaSeparatedRow: every call clears and refills it.
    private static readonly BetterList<string> row = new BetterList<string>();

    public TextDataReader(byte[] bytes)
    {
        this.bytes = bytes;
    }

    // A missing asset gives a reader without data.
    public TextDataReader(TextAsset asset)
    {
        bytes = asset != null ? asset.bytes : null;
    }

    // A reader over the whole file, or null when it cannot be opened (the reason is not reported). A file
    // longer than a 32-bit length raises OverflowException.
    public static TextDataReader OpenFile(string path)
    {
        FileStream stream;
        try
        {
            stream = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.Read);
        }
        catch (Exception error)
        {
            if (error is IOException || error is UnauthorizedAccessException || error is ArgumentException ||
                error is NotSupportedException || error is System.Security.SecurityException)
                return null;
            throw;
        }
        using (stream)
        {
            long length = stream.Seek(0, SeekOrigin.End);
            stream.Seek(0, SeekOrigin.Begin);
            int size = checked((int)length);
            byte[] data = new byte[size];
            int read = 0;
            while (read < size)
            {
                int got = stream.Read(data, read, size - read);
                if (got <= 0)
                    break;
                read += got;
            }
            if (read < size)
                Array.Resize(ref data, read);
            return new TextDataReader(data);
        }
    }

    public bool hasMore
    {
        get { return bytes != null && position < bytes.Length; }
    }

    public static string DecodeLine(byte[] bytes, int start, int length)
    {
        return Encoding.UTF8.GetString(bytes, start, length);
    }

    public string ReadLine()
    {
        return ReadLine(true);
    }

    // The next line without its line break, or null at the end. With skipEmptyLines, control bytes
    // (below a space, line breaks among them) before the line are passed over, so empty lines vanish.
    public string ReadLine(bool skipEmptyLines)
    {
        int n = bytes == null ? 0 : bytes.Length;
        if (skipEmptyLines)
        {
            while (position < n && bytes[position] < 32)
                ++position;
        }
        if (position >= n)
        {
            position = n;
            return null;
        }
        int end = position;
        while (end < n && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        string line = DecodeLine(bytes, position, end - position);
        position = end + 1;
        return line;
    }

    // The remaining lines as key = value pairs. A line is split at its first '=' only; lines without two
    // non-empty parts are skipped. Keys and values are trimmed and the escaped line break in a value
    // becomes a line break. A repeated key keeps the later value.
    public Dictionary<string, string> ReadKeyValueTable()
    {
        Dictionary<string, string> table = new Dictionary<string, string>();
        while (hasMore)
        {
            string line = ReadLine();
            if (line == null)
                break;
            if (line.StartsWith(CommentPrefix, StringComparison.Ordinal))
                continue;
            int split = line.IndexOf('=');
            if (split <= 0 || split == line.Length - 1)
                continue;
            string key = line.Substring(0, split).Trim();
            string value = line.Substring(split + 1).Trim();
            table[key] = value.Replace(EscapedLineBreak, LineBreak);
        }
        return table;
    }

    // The fields of the next row, in the shared list; null when the data ends before a row is complete
    // (a quoted field still open at the end included). Fields are separated by commas; a field in quotes
    // may hold commas, doubled quotes and line breaks.
    public BetterList<string> ReadCommaSeparatedRow()
    {
        row.Clear();
        string line = "";
        bool insideQuotes = false;
        int wordStart = 0;
        while (hasMore)
        {
            if (insideQuotes)
            {
                string more = ReadLine(false);
                if (more == null)
                    return null;
                line += LineBreak + more.Replace(EscapedLineBreak, LineBreak);
            }
            else
            {
                line = ReadLine(true);
                if (line == null)
                    return null;
                line = line.Replace(EscapedLineBreak, LineBreak);
                wordStart = 0;
            }

            int length = line.Length;
            for (int i = wordStart; i < length; ++i)
            {
                char ch = line[i];
                if (ch == ',')
                {
                    if (!insideQuotes)
                    {
                        row.Add(line.Substring(wordStart, i - wordStart));
                        wordStart = i + 1;
                    }
                }
                else if (ch == '"')
                {
                    if (!insideQuotes)
                    {
                        wordStart = i + 1;
                        insideQuotes = true;
                    }
                    else if (i + 1 >= length)
                    {
                        row.Add(line.Substring(wordStart, i - wordStart).Replace(DoubledQuote, Quote));
                        return row;
                    }
                    else if (line[i + 1] == '"')
                    {
                        ++i;
                    }
                    else
                    {
                        row.Add(line.Substring(wordStart, i - wordStart).Replace(DoubledQuote, Quote));
                        insideQuotes = false;
                        if (line[i + 1] == ',')
                        {
                            ++i;
                            wordStart = i + 1;
                        }
                    }
                }
            }

            // A quote opened as the last character of a line also continues on the next line.
            if (insideQuotes)
                continue;
            if (wordStart < length)
                row.Add(line.Substring(wordStart, length - wordStart));
            return row;
        }
        return null;
    }
}
