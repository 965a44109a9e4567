using System;
using System.Collections.Generic;
using System.IO;
using System.Security.Cryptography.X509Certificates;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.GameData
{
    [TestFixture]
    public class ServerIdentityTests
    {
        static X509Certificate2 Certificate(string name)
        {
            string managed = Path.GetDirectoryName(typeof(ServerIdentityTests).Assembly.Location);
            return new X509Certificate2(Path.Combine(managed, "..", "Tests", "TlsFixtures", name + ".pem"));
        }

        [TestCase("example.test", "example.test", true)]
        [TestCase("Example.TEST", "example.test", true)]
        [TestCase("example.test.", "example.test", true)]
        [TestCase("example.test", "www.example.test", false)]
        [TestCase("*.example.test", "www.example.test", true)]
        [TestCase("*.example.test", "a.b.example.test", false)]
        [TestCase("*.example.test", "example.test", false)]
        [TestCase("*.test", "example.test", false)]
        [TestCase("w*.example.test", "www.example.test", false)]
        [TestCase("", "example.test", false)]
        [TestCase("example.test", "", false)]
        public void DnsNames(string pattern, string host, bool matches)
        {
            Assert.That(ServerIdentity.DnsNameMatches(pattern, host), Is.EqualTo(matches));
        }

        // Leaves made by the build: "good" names IP 127.0.0.1, "wrong-name" DNS elsewhere.test; the root has no
        // alternative names, only its common name.
        [TestCase("good", "127.0.0.1", true)]
        [TestCase("good", "127.0.0.2", false)]
        [TestCase("good", "localhost", false)]
        [TestCase("good", "good", false)]
        [TestCase("wrong-name", "elsewhere.test", true)]
        [TestCase("wrong-name", "ELSEWHERE.test", true)]
        [TestCase("wrong-name", "x.elsewhere.test", false)]
        [TestCase("wrong-name", "127.0.0.1", false)]
        [TestCase("root", "root", true)]
        [TestCase("root", "127.0.0.1", false)]
        public void CertificatesOfTheBuild(string certificate, string host, bool matches)
        {
            Assert.That(ServerIdentity.Matches(Certificate(certificate), host), Is.EqualTo(matches));
        }

        [Test]
        public void NothingMatchesWithoutACertificateOrHost()
        {
            Assert.That(ServerIdentity.Matches(null, "127.0.0.1"), Is.False);
            Assert.That(ServerIdentity.Matches(Certificate("good"), null), Is.False);
        }

        static IEnumerable<TestCaseData> Encodings()
        {
            // SEQUENCE { dNSName "a.b", iPAddress 127.0.0.1, uniformResourceIdentifier "x" }
            yield return new TestCaseData(new byte[] { 0x30, 0x0E, 0x82, 0x03, 0x61, 0x2E, 0x62, 0x87, 0x04, 127, 0, 0, 1, 0x86, 0x01, 0x78 },
                                          true, "a.b", 1).SetName("ThreeNames");
            yield return new TestCaseData(new byte[] { 0x30, 0x00 }, true, "", 0).SetName("Empty");
            yield return new TestCaseData(new byte[] { 0x30, 0x05, 0x82, 0x03, 0x61 }, false, "", 0).SetName("CutName");
            yield return new TestCaseData(new byte[] { 0x30, 0x84, 0x7F, 0xFF, 0xFF, 0xFF }, false, "", 0).SetName("HugeLength");
            yield return new TestCaseData(new byte[] { 0x31, 0x00 }, false, "", 0).SetName("NotASequence");
            yield return new TestCaseData(new byte[] { 0x30, 0x03, 0x82, 0x01, 0x00 }, false, "", 0).SetName("ControlCharacter");
            yield return new TestCaseData(new byte[0], false, "", 0).SetName("NoBytes");
        }

        [TestCaseSource("Encodings")]
        public void AlternativeNameEncodings(byte[] der, bool readable, string names, int addressCount)
        {
            List<string> dns;
            List<byte[]> addresses;
            Assert.That(ServerIdentity.ReadAltNames(der, out dns, out addresses), Is.EqualTo(readable));
            if (readable)
            {
                Assert.That(string.Join(",", dns.ToArray()), Is.EqualTo(names));
                Assert.That(addresses.Count, Is.EqualTo(addressCount));
            }
        }
    }
}
