using System.Text;

namespace Vintar.HTTP
{
    // The text encoding of request and header lines: one byte per character. Encoding keeps the low eight
    // bits of each UTF-16 code unit (U+20AC becomes 0xAC, never '?' and never an error); decoding maps byte b
    // to U+0000 + b, as ISO-8859-1 does. No argument checks of its own: a range outside the arrays is the
    // platform's index error, with the elements before it already written.
    public sealed class WireEncoding : Encoding
    {
        // Read-only, as every encoding made by its constructor is; safe to share between threads.
        public static readonly WireEncoding Instance = new WireEncoding();

        private WireEncoding()
        {
        }

        public override int GetByteCount(char[] chars)
        {
            return chars.Length;
        }

        public override int GetByteCount(char[] chars, int index, int count)
        {
            return count;
        }

        public override int GetBytes(char[] chars, int charIndex, int charCount, byte[] bytes, int byteIndex)
        {
            for (int i = 0; i < charCount; ++i)
                bytes[byteIndex + i] = (byte)chars[charIndex + i];
            return charCount;
        }

        public override int GetCharCount(byte[] bytes, int index, int count)
        {
            return count;
        }

        public override int GetChars(byte[] bytes, int byteIndex, int byteCount, char[] chars, int charIndex)
        {
            for (int i = 0; i < byteCount; ++i)
                chars[charIndex + i] = (char)bytes[byteIndex + i];
            return byteCount;
        }

        public override int GetMaxByteCount(int charCount)
        {
            return charCount;
        }

        public override int GetMaxCharCount(int byteCount)
        {
            return byteCount;
        }
    }
}
