using System;
using System.Text;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Services
{
    [TestFixture]
    public class DigestTests
    {
        [TestCase("", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e")]
        [TestCase("abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72")]
        [TestCase("The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12",
            "9e107d9d372bb6826bd81d3542a419d6")]
        public void KnownDigestsOfBytesAndText(string text, string sha1, string md5)
        {
            byte[] bytes = Encoding.ASCII.GetBytes(text);
            Assert.AreEqual(sha1, TextUtil.ToHex(Digest.Sha1(bytes), true));
            Assert.AreEqual(md5, TextUtil.ToHex(Digest.Md5(bytes), true));
            Assert.AreEqual(sha1, TextUtil.ToHex(Digest.Sha1Text(text, null), true));
            Assert.AreEqual(md5, TextUtil.ToHex(Digest.Md5Text(text, null), true));
        }

        [Test]
        public void ANullEncodingIsUtf8WithoutByteOrderMark()
        {
            string text = "\u00e9t\u00e9 \u2713";
            byte[] utf8 = { 0xC3, 0xA9, 0x74, 0xC3, 0xA9, 0x20, 0xE2, 0x9C, 0x93 };
            CollectionAssert.AreEqual(Digest.Sha1(utf8), Digest.Sha1Text(text, null));
            CollectionAssert.AreEqual(Digest.Md5(utf8), Digest.Md5Text(text, null));
            CollectionAssert.AreEqual(Digest.Sha1Text(text, Encoding.UTF8), Digest.Sha1Text(text, null));
            CollectionAssert.AreEqual(Digest.Sha1(Encoding.Unicode.GetBytes(text)), Digest.Sha1Text(text, Encoding.Unicode));
            CollectionAssert.AreNotEqual(Digest.Md5Text(text, null), Digest.Md5Text(text, Encoding.GetEncoding("iso-8859-1")));
        }

        [Test]
        public void DigestLengthsAndFreshResults()
        {
            Assert.AreEqual(20, Digest.Sha1(new byte[1000]).Length);
            Assert.AreEqual(16, Digest.Md5(new byte[1000]).Length);
            byte[] first = Digest.Sha1(new byte[] { 1 });
            byte[] second = Digest.Sha1(new byte[] { 1 });
            Assert.AreNotSame(first, second);
            CollectionAssert.AreEqual(first, second);
        }

        [Test]
        public void NullDataIsTheLibrarysArgumentError()
        {
            Assert.Throws<ArgumentNullException>(delegate { Digest.Sha1(null); });
            Assert.Throws<ArgumentNullException>(delegate { Digest.Md5(null); });
            Assert.Throws<ArgumentNullException>(delegate { Digest.Sha1Text(null, null); });
            // Each call made and released its own hash object: a failure leaves nothing behind for the next.
            Assert.AreEqual("da39a3ee5e6b4b0d3255bfef95601890afd80709", TextUtil.ToHex(Digest.Sha1(new byte[0]), true));
        }
    }
}
