using System;
using System.Text;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.GameData
{
    [TestFixture]
    public class WireEncodingTests
    {
        [Test]
        public void EncodingKeepsTheLowByteAndDecodingIsLatinOne()
        {
            byte[] bytes = WireEncoding.Instance.GetBytes("A\u00e9\u20ac\uffff\u0100");
            Assert.That(bytes, Is.EqualTo(new byte[] { 0x41, 0xE9, 0xAC, 0xFF, 0x00 }));
            Assert.That(WireEncoding.Instance.GetString(new byte[] { 0x41, 0xE9, 0xAC, 0x00, 0x80 }),
                Is.EqualTo("A\u00e9\u00ac\u0000\u0080"));
        }

        [Test]
        public void EveryByteRoundTrips()
        {
            byte[] all = new byte[256];
            for (int i = 0; i < 256; ++i)
                all[i] = (byte)i;
            string text = WireEncoding.Instance.GetString(all);
            for (int i = 0; i < 256; ++i)
                Assert.That((int)text[i], Is.EqualTo(i));
            Assert.That(WireEncoding.Instance.GetBytes(text), Is.EqualTo(all));
        }

        [TestCase(0, 0)]
        [TestCase(2, 3)]
        [TestCase(5, 0)]
        public void CountsAreTheRangeLength(int start, int count)
        {
            char[] chars = "abcde".ToCharArray();
            byte[] bytes = new byte[5];
            Assert.That(WireEncoding.Instance.GetByteCount(chars, start, count), Is.EqualTo(count));
            Assert.That(WireEncoding.Instance.GetCharCount(bytes, start, count), Is.EqualTo(count));
            Assert.That(WireEncoding.Instance.GetBytes(chars, start, count, bytes, 0), Is.EqualTo(count));
            Assert.That(WireEncoding.Instance.GetChars(bytes, 0, count, chars, start), Is.EqualTo(count));
            Assert.That(WireEncoding.Instance.GetByteCount(chars), Is.EqualTo(5));
        }

        [TestCase(0)]
        [TestCase(1)]
        [TestCase(1000)]
        public void MaximumCountsEqualTheirArgument(int n)
        {
            Assert.That(WireEncoding.Instance.GetMaxByteCount(n), Is.EqualTo(n));
            Assert.That(WireEncoding.Instance.GetMaxCharCount(n), Is.EqualTo(n));
        }

        [Test]
        public void ARangeOutsideTheArraysFailsAfterWritingWhatFits()
        {
            byte[] bytes = new byte[2];
            Assert.Throws<IndexOutOfRangeException>(() => WireEncoding.Instance.GetBytes("xyz".ToCharArray(), 0, 3, bytes, 0));
            Assert.That(bytes, Is.EqualTo(new byte[] { (byte)'x', (byte)'y' }));
        }

        [Test]
        public void TheInstanceIsSharedAndReadOnly()
        {
            Assert.That(WireEncoding.Instance, Is.SameAs(WireEncoding.Instance));
            Assert.That(WireEncoding.Instance.IsReadOnly, Is.True);
            Assert.Throws<InvalidOperationException>(() => WireEncoding.Instance.EncoderFallback = EncoderFallback.ExceptionFallback);
            Assert.Throws<InvalidOperationException>(() => WireEncoding.Instance.DecoderFallback = DecoderFallback.ExceptionFallback);
        }

        [Test]
        public void ASecureConnectionFailureIsAnHttpFailure()
        {
            Exception cause = new InvalidOperationException("handshake");
            try
            {
                throw new SecureConnectionException("tls failed", cause);
            }
            catch (HttpException e)
            {
                Assert.That(e, Is.InstanceOf<SecureConnectionException>());
                Assert.That(e.Message, Is.EqualTo("tls failed"));
                Assert.That(e.InnerException, Is.SameAs(cause));
            }
            Assert.That(new HttpException("m").Message, Is.EqualTo("m"));
            Assert.That(new HttpException("m", cause).InnerException, Is.SameAs(cause));
            Assert.That(new SecureConnectionException("s").InnerException, Is.Null);
        }
    }
}
