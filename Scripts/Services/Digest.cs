using System.Security.Cryptography;
using System.Text;

namespace Vintar.Common
{
    // SHA-1 and MD5 digests of bytes or of text, from the platform's cryptography library. Each call makes
    // its own hash object and releases it before returning, also when hashing fails; a null array is the
    // library's argument error.
    public static class Digest
    {
        // The encoding of the text forms when the caller names none: UTF-8 without byte-order mark.
        private static readonly Encoding DefaultEncoding = new UTF8Encoding(false);

        public static byte[] Sha1(byte[] data)
        {
            using (SHA1 hash = SHA1.Create())
                return hash.ComputeHash(data);
        }

        public static byte[] Md5(byte[] data)
        {
            using (MD5 hash = MD5.Create())
                return hash.ComputeHash(data);
        }

        public static byte[] Sha1Text(string text, Encoding encoding)
        {
            return Sha1((encoding ?? DefaultEncoding).GetBytes(text));
        }

        public static byte[] Md5Text(string text, Encoding encoding)
        {
            return Md5((encoding ?? DefaultEncoding).GetBytes(text));
        }
    }
}
