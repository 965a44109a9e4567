using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Text;
using System.Threading;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.GameData
{
    [TestFixture]
    public class HttpHeadersTests
    {
        static List<string> Pairs(IEnumerable<KeyValuePair<string, string>> headers)
        {
            return headers.Select(p => p.Key + "=" + p.Value).ToList();
        }

        [TestCase("content-length", "Content-Length")]
        [TestCase("CONTENT-TYPE", "Content-Type")]
        [TestCase("x-nerra-version", "X-Nerra-Version")]
        [TestCase("Content-Length", "Content-Length")]
        [TestCase("-x", "-X")]
        [TestCase("a--b", "A--B")]
        [TestCase("", "")]
        [TestCase("CONTENT-md5", "Content-MD5")]
        [TestCase("etag", "ETag")]
        [TestCase("te", "TE")]
        [TestCase("www-authenticate", "WWW-Authenticate")]
        [TestCase("X-Xss-Protection", "X-XSS-Protection")]
        [TestCase("\u00e9t\u00c9", "\u00c9t\u00e9")]
        public void NamesAreStoredCanonically(string given, string stored)
        {
            Assert.That(HttpHeaders.Canonicalize(given), Is.EqualTo(stored));
            HttpHeaders headers = new HttpHeaders();
            headers.Add(given, "v");
            Assert.That(Pairs(headers), Is.EqualTo(new[] { stored + "=v" }));
        }

        [TestCase("Content-Length", true)]
        [TestCase("", true)]
        [TestCase("content-Length", false)]
        [TestCase("Content-length", false)]
        [TestCase("X-1a", true)]
        [TestCase("ETag", false)]
        public void IsCanonicalFollowsTheDashRule(string name, bool canonical)
        {
            Assert.That(HttpHeaders.IsCanonical(name), Is.EqualTo(canonical));
        }

        [Test]
        public void ObjectSetStoresTheCanonicalNameAndTheDecimalText()
        {
            HttpHeaders headers = new HttpHeaders();
            Assert.That(headers.Set("x-retry-count", (object)-42), Is.SameAs(headers));
            Assert.That(Pairs(headers), Is.EqualTo(new[] { "X-Retry-Count=-42" }));
            foreach (string spelling in new[] { "x-retry-count", "X-RETRY-COUNT", "X-Retry-Count" })
                Assert.That(headers.Contains(spelling), Is.True, spelling);
            Assert.That(headers.Contains("x-retry"), Is.False);
        }

        [Test]
        public void NumbersAreWrittenInvariantlyWhateverTheCulture()
        {
            CultureInfo before = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            try
            {
                HttpHeaders headers = new HttpHeaders();
                headers.Add("q", 1.5).Add("n", null);
                Assert.That(headers.Get("q"), Is.EqualTo("1.5"));
                Assert.That(headers.Get("n", "absent"), Is.EqualTo(""));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = before;
            }
        }

        [Test]
        public void ReplacingValuesKeepsTheStoredSpelling()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.SetValues("x-mixed-CASE", new[] { "a" });
            Assert.That(Pairs(headers), Is.EqualTo(new[] { "X-Mixed-Case=a" }));
            headers.Set("X-MIXED-case", "b");
            headers.Set("x-mixed-case", (object)3);
            Assert.That(Pairs(headers), Is.EqualTo(new[] { "X-Mixed-Case=3" }));
            headers.SetValues("X-MIXED-CASE", new List<string> { "c", "d" });
            Assert.That(Pairs(headers), Is.EqualTo(new[] { "X-Mixed-Case=c", "X-Mixed-Case=d" }));
        }

        [Test]
        public void AddKeepsEveryValueInOrder()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Add("set-cookie", "a=1").Add("Set-Cookie", "b=2");
            Assert.That(headers.Get("SET-COOKIE"), Is.EqualTo("b=2"));
            Assert.That(headers["set-cookie"], Is.EqualTo("b=2"));
            Assert.That(headers.GetAll("set-cookie"), Is.EqualTo(new[] { "a=1", "b=2" }));
            Assert.That(headers.Count, Is.EqualTo(2));
            Assert.That(headers.ToString(), Is.EqualTo("Set-Cookie: a=1\nSet-Cookie: b=2\n"));
        }

        [Test]
        public void GetAllGivesTheStoredListItself()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Add("Via", "a");
            IList<string> values = headers.GetAll("via");
            headers.Add("VIA", "b");
            Assert.That(values, Is.EqualTo(new[] { "a", "b" }));
            Assert.That(headers.GetAll("absent"), Is.Empty);
        }

        [Test]
        public void AbsentAndEmptyNamesReadAsDefaults()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.SetValues("Empty", new string[0]);
            foreach (string name in new[] { "Empty", "Absent" })
            {
                Assert.That(headers.Get(name), Is.EqualTo(""), name);
                Assert.That(headers[name], Is.EqualTo(""), name);
                Assert.That(headers.Get(name, "dflt"), Is.EqualTo("dflt"), name);
                Assert.That(headers.GetLong(name, 7), Is.EqualTo(7), name);
            }
            Assert.That(headers.Contains("empty"), Is.True);
            Assert.That(headers.Count, Is.EqualTo(0));
            Assert.That(headers.ToString(), Is.EqualTo(""));
            headers.Remove("absent");
            headers.Remove("EMPTY");
            Assert.That(headers.Contains("Empty"), Is.False);
        }

        [Test]
        public void SetAllAndAddAllApplyPairsInOrder()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.AddAll(new[] { new KeyValuePair<string, object>("a", 1), new KeyValuePair<string, object>("A", 2) });
            headers.SetAll(new[] { new KeyValuePair<string, object>("b", 3), new KeyValuePair<string, object>("B", 4) });
            Assert.That(Pairs(headers), Is.EqualTo(new[] { "A=1", "A=2", "B=4" }));
        }

        [TestCase("12", 12L)]
        [TestCase(" -9 ", -9L)]
        [TestCase("9223372036854775807", long.MaxValue)]
        [TestCase("9223372036854775808", 5L)]
        [TestCase("1.5", 5L)]
        [TestCase("0x10", 5L)]
        [TestCase("", 5L)]
        public void GetLongReadsDecimalIntegers(string value, long expected)
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Set("N", value);
            Assert.That(headers.GetLong("n", 5), Is.EqualTo(expected));
        }

        [Test]
        public void DatesAreWrittenInUtcAndReadBackAsTheSameInstant()
        {
            DateTime local = new DateTime(2014, 7, 3, 15, 4, 5, DateTimeKind.Utc).ToLocalTime();
            HttpHeaders headers = new HttpHeaders();
            headers.Set("date", (object)local);
            Assert.That(headers.Get("Date"), Is.EqualTo("Thu, 03 Jul 2014 15:04:05 GMT"));
            DateTime read = headers.GetDate("date", DateTime.MinValue, false);
            Assert.That(read.Kind, Is.EqualTo(DateTimeKind.Utc));
            Assert.That(read, Is.EqualTo(local.ToUniversalTime()));
        }

        [Test]
        public void RetryAfterSecondsCountOnlyWhenAllowedAndNotNegative()
        {
            DateTime fallback = new DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind.Utc);
            HttpHeaders headers = new HttpHeaders();
            headers.Set("Retry-After", "120");
            DateTime before = DateTime.UtcNow;
            DateTime read = headers.GetDate("retry-after", fallback, true);
            DateTime after = DateTime.UtcNow;
            Assert.That(read, Is.InRange(before.AddSeconds(120), after.AddSeconds(120)));
            Assert.That(headers.GetDate("retry-after", fallback, false), Is.EqualTo(fallback));

            foreach (string value in new[] { "-1", "soon", "", "Thu, 03 Jul 2014 15:04:05" })
            {
                headers.Set("Retry-After", value);
                Assert.That(headers.GetDate("retry-after", fallback, true), Is.EqualTo(fallback), value);
            }
            Assert.That(headers.GetDate("absent", fallback, true), Is.EqualTo(fallback));
        }

        [Test]
        public void SecondsBeyondTheCalendarGiveItsLastInstant()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Set("Retry-After", long.MaxValue.ToString(CultureInfo.InvariantCulture));
            DateTime read = headers.GetDate("Retry-After", DateTime.MinValue, true);
            Assert.That(read, Is.EqualTo(DateTime.MaxValue));
            Assert.That(read.Kind, Is.EqualTo(DateTimeKind.Utc));
        }

        [Test]
        public void ContentTypeParametersSplitAtSemicolons()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Set("content-type", " text/html ; Charset = \"utf-8\" ;flag; q=1=2 ;charset=latin1");
            Dictionary<string, string> parameters = headers.ContentTypeParameters();
            Assert.That(parameters.Select(p => p.Key + "|" + p.Value).ToArray(),
                Is.EqualTo(new[] { "Content-Type|text/html", "Charset|latin1", "flag|", "q|1=2" }));
            Assert.That(parameters["CHARSET"], Is.EqualTo("latin1"));

            headers.Set("Content-Type", "a/b; charset=\"x\"");
            Assert.That(headers.ContentTypeParameters()["charset"], Is.EqualTo("\"x\""));
        }

        [Test]
        public void ContentTypeParametersAreParsedOncePerHeaderText()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Set("Content-Type", "application/json; charset=utf-8");
            Dictionary<string, string> first = headers.ContentTypeParameters();
            Assert.That(headers.ContentTypeParameters(), Is.SameAs(first));
            // Equal text in another string object: still the cached result.
            headers.Set("Content-Type", new StringBuilder("application/json; charset=utf-8").ToString());
            Assert.That(headers.ContentTypeParameters(), Is.SameAs(first));
            // Clearing keeps the cache; the absent header parses anew.
            headers.Clear();
            Dictionary<string, string> absent = headers.ContentTypeParameters();
            Assert.That(absent, Is.Not.SameAs(first));
            Assert.That(absent.Select(p => p.Key + "|" + p.Value).ToArray(), Is.EqualTo(new[] { "Content-Type|" }));
            headers.Set("Content-Type", "application/json; charset=utf-8");
            Assert.That(headers.ContentTypeParameters(), Is.Not.SameAs(first));
        }

        [Test]
        public void ClearKeepsTheParsedContentType()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Set("Content-Type", "");
            Dictionary<string, string> first = headers.ContentTypeParameters();
            headers.Clear();
            Assert.That(headers.Count, Is.EqualTo(0));
            Assert.That(headers.ContentTypeParameters(), Is.SameAs(first));
        }

        [Test]
        public void BothEnumerationsGiveOnePairPerValueInOrder()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Add("b", "1").Add("a", "2").Add("B", "3").Add("c", "4");
            string[] expected = { "B=1", "B=3", "A=2", "C=4" };
            Assert.That(Pairs(headers), Is.EqualTo(expected));
            List<string> untyped = new List<string>();
            foreach (object pair in (IEnumerable)headers)
            {
                KeyValuePair<string, string> p = (KeyValuePair<string, string>)pair;
                untyped.Add(p.Key + "=" + p.Value);
            }
            Assert.That(untyped, Is.EqualTo(expected));
        }

        [Test]
        public void DisposingTheEnumeratorMidwayEndsIt()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Add("a", "1").Add("a", "2").Add("b", "3");
            IEnumerator<KeyValuePair<string, string>> pairs = headers.GetEnumerator();
            Assert.That(pairs.MoveNext(), Is.True);
            pairs.Dispose();
            Assert.That(pairs.MoveNext(), Is.False);
            // The collection may change once the enumerator is gone.
            headers.Add("c", "4");
            Assert.That(headers.Count, Is.EqualTo(4));
        }

        static byte[] Written(HttpHeaders headers)
        {
            MemoryStream stream = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(stream);
            headers.WriteTo(writer);
            writer.Flush();
            return stream.ToArray();
        }

        [Test]
        public void BinaryFormRoundTripsEveryNameAndValueInOrder()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Add("ETag", "\"x\"").Add("Vary", "a").Add("vary", "\u00e9\u20ac").Add("Long", new string('L', 200));
            headers.SetValues("Empty", new string[0]);
            HttpHeaders read = new HttpHeaders();
            read.Add("Stale", "gone");
            read.ReadFrom(new BinaryReader(new MemoryStream(Written(headers))));
            Assert.That(Pairs(read), Is.EqualTo(Pairs(headers)));
            Assert.That(read.Contains("Stale"), Is.False);
            Assert.That(read.Contains("Empty"), Is.False, "a name without values adds nothing back");
        }

        [Test]
        public void BinaryFormBytesAreLittleEndianCountsAndSevenBitLengths()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.Add("A", "\u00e9").Add("B", new string('x', 130));
            byte[] bytes = Written(headers);
            byte[] head = { 2, 0, 0, 0, 1, (byte)'A', 1, 0, 0, 0, 2, 0xC3, 0xA9, 1, (byte)'B', 1, 0, 0, 0, 0x82, 0x01 };
            Assert.That(bytes.Take(head.Length).ToArray(), Is.EqualTo(head));
            Assert.That(bytes.Length, Is.EqualTo(head.Length + 130));
        }

        [Test]
        public void ReadingCanonicalisesAgainAndGathersRepeatedNames()
        {
            MemoryStream stream = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(stream);
            writer.Write(2);
            writer.Write("x-one");
            writer.Write(1);
            writer.Write("a");
            writer.Write("X-ONE");
            writer.Write(2);
            writer.Write("b");
            writer.Write("c");
            writer.Flush();
            stream.Position = 0;
            HttpHeaders headers = new HttpHeaders();
            headers.ReadFrom(new BinaryReader(stream));
            Assert.That(Pairs(headers), Is.EqualTo(new[] { "X-One=a", "X-One=b", "X-One=c" }));
        }

        static IEnumerable<TestCaseData> DamagedForms()
        {
            yield return new TestCaseData(new byte[] { 1, 0 }, typeof(EndOfStreamException), 0).SetName("CountCutOff");
            yield return new TestCaseData(new byte[] { 1, 0, 0, 0, 1, (byte)'A', 2, 0, 0, 0, 1, (byte)'v' },
                typeof(EndOfStreamException), 1).SetName("SecondValueMissing");
            yield return new TestCaseData(new byte[] { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, (byte)'A' },
                typeof(EndOfStreamException), 0).SetName("NameClaimsTwoHundredMegabytes");
            yield return new TestCaseData(new byte[] { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01 },
                typeof(IOException), 0).SetName("LengthOfSixGroups");
            yield return new TestCaseData(new byte[] { 0xFF, 0xFF, 0xFF, 0xFF }, typeof(FormatException), 0)
                .SetName("NegativeNameCount");
            yield return new TestCaseData(new byte[] { 1, 0, 0, 0, 1, (byte)'A', 0xFE, 0xFF, 0xFF, 0xFF },
                typeof(FormatException), 0).SetName("NegativeValueCount");
        }

        [TestCaseSource("DamagedForms")]
        public void DamagedBinaryFormsRaiseTheReadersErrors(byte[] bytes, Type error, int valuesKept)
        {
            HttpHeaders headers = new HttpHeaders();
            long before = GC.GetTotalMemory(true);
            Exception raised = Assert.Catch(() => headers.ReadFrom(new BinaryReader(new MemoryStream(bytes))));
            Assert.That(raised, Is.TypeOf(error));
            Assert.That(GC.GetTotalMemory(false) - before, Is.LessThan(16 << 20), "memory taken on a claimed length");
            Assert.That(headers.Count, Is.EqualTo(valuesKept));
        }
    }
}
