using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using NUnit.Framework;
using Vintar.Common;
using Vintar.HTTP;
using F = Nerra.Tests.Scripts.GameData.HttpFixtures;

namespace Nerra.Tests.Scripts.GameData
{
    [TestFixture]
    public class HttpResponseStatusAndHeaderTests
    {
        [TestCase("HTTP/1.1 200 OK", 200, "OK")]
        [TestCase("HTTP/1.1 204", 204, "")]
        [TestCase("HTTP/1.0 404 Not Found", 404, "Not Found")]
        [TestCase("HTTP/1.1 503 Service  Unavailable", 503, "Service  Unavailable")]
        [TestCase("  HTTP/1.1 301 Moved Permanently \t", 301, "Moved Permanently")]
        [TestCase("\rHTTP/1.1 2\r01 Cre\rated\r", 201, "Created")]
        [TestCase("HTTP/1.1 -5 Odd", -5, "Odd")]
        public void StatusLinesGiveCodeAndReason(string line, int code, string reason)
        {
            HttpResponse response = F.Read(F.Ascii(line + "\r\n\r\n"));
            Assert.That(response.StatusCode, Is.EqualTo(code));
            Assert.That(response.Reason, Is.EqualTo(reason));
        }

        [TestCase("HTTP/1.1  200 OK")]
        [TestCase("HTTP/1.1")]
        [TestCase("HTTP/1.1 OK 200")]
        [TestCase("HTTP/1.1 2147483648 Big")]
        [TestCase("HTTP/1.1 2OO OK")]
        [TestCase("")]
        public void MalformedStatusLinesRaiseHttpException(string line)
        {
            HttpException e = Assert.Throws<HttpException>(() => F.Read(F.Ascii(line + "\r\n\r\n")));
            Assert.That(e.Message, Is.StringStarting(HttpResponse.MalformedStatusText));
        }

        [TestCase("plain text", "plain text")]
        [TestCase("a\u0001b\u001b[2J\\c\u007f", "a\\x01b\\x1B[2J\\\\c\\x7F")]
        [TestCase("\u00e9\u20ac", "\\xE9\\u20AC")]
        [TestCase("", "")]
        [TestCase(null, "")]
        public void AnExcerptEscapesWhatIsNoPrintableAscii(string text, string excerpt)
        {
            Assert.That(HttpResponse.Excerpt(text), Is.EqualTo(excerpt));
        }

        [Test]
        public void AnExcerptKeepsTheFirst200BytesAndNamesTheLength()
        {
            string text = new string('x', 199) + "yz" + new string('q', 99);
            Assert.That(HttpResponse.Excerpt(text), Is.EqualTo(new string('x', 199) + "y... (300 bytes)"));
            Assert.That(HttpResponse.Excerpt(new string('x', 200)), Is.EqualTo(new string('x', 200)), "no cut at the limit");
        }

        // Random bytes for a status or header line reach the error's text, and so the log, only as an excerpt.
        [Test]
        public void AnUnreadableLineIsQuotedAsAnEscapedExcerpt()
        {
            byte[] noise = new byte[3000];
            for (int i = 0; i < noise.Length; ++i)
                noise[i] = (byte)((i * 37 + 11) % 256 == '\n' ? 0 : (i * 37 + 11) % 256);
            HttpException status = Assert.Throws<HttpException>(() => F.Read(noise.Concat(F.Ascii("\r\n\r\n")).ToArray()));
            HttpException header = Assert.Throws<HttpException>(() =>
                F.Read(F.Ascii("HTTP/1.1 200 OK\r\n").Concat(noise.Where(b => b != ':'))
                    .Concat(F.Ascii("\r\n\r\n")).ToArray()));
            foreach (HttpException e in new[] { status, header })
            {
                Assert.That(e.Message.All(c => c >= ' ' && c <= '~'), Is.True, e.Message);
                Assert.That(e.Message.Length, Is.LessThan(HttpResponse.MalformedHeaderText.Length + 4 * 200 + 20), e.Message);
                Assert.That(e.Message, Is.StringEnding(" bytes)"));
            }
        }

        [Test]
        public void AnEmptyStreamEndsBeforeTheStatusLine()
        {
            Assert.Throws<EndOfStreamException>(() => F.Read(new byte[0]));
        }

        [Test]
        public void DefaultsBeforeReading()
        {
            HttpResponse response = new HttpResponse();
            Assert.That(response.StatusCode, Is.EqualTo(200));
            Assert.That(response.Reason, Is.EqualTo(HttpResponse.DefaultReason).And.Length.EqualTo(2));
            Assert.That(response.Body, Is.Null);
            Assert.That(response.TakeChunk(), Is.Null);
            Assert.That(response.ToString(), Is.EqualTo(""));
        }

        [TestCase(100, StatusClass.Informational)]
        [TestCase(199, StatusClass.Informational)]
        [TestCase(200, StatusClass.Success)]
        [TestCase(299, StatusClass.Success)]
        [TestCase(302, StatusClass.Redirection)]
        [TestCase(404, StatusClass.ClientError)]
        [TestCase(599, StatusClass.ServerError)]
        [TestCase(600, (StatusClass)0)]
        [TestCase(99, (StatusClass)0)]
        [TestCase(-200, (StatusClass)0)]
        public void StatusClassIsTheHundredsDigit(int code, StatusClass expected)
        {
            HttpResponse response = new HttpResponse();
            response.StatusCode = code;
            Assert.That(response.GetStatusClass(), Is.EqualTo(expected));
        }

        [Test]
        public void HeaderLinesSplitAtTheFirstColonAndAreTrimmed()
        {
            HttpResponse response = F.Read(F.Response("HTTP/1.1 200 OK", new[] {
                "Location :  http://host:8080/a?b=c  ",
                "x-a:1",
                "X-A: 2",
                "Empty:",
                ": no name",
            }, null));
            Assert.That(response.Headers.Get("location"), Is.EqualTo("http://host:8080/a?b=c"));
            Assert.That(response.Headers.GetAll("x-a"), Is.EqualTo(new[] { "1", "2" }));
            Assert.That(response.Headers.Get("Empty", "absent"), Is.EqualTo(""));
            Assert.That(response.Headers.Get(""), Is.EqualTo("no name"));
            Assert.That(response.Headers.Count, Is.EqualTo(5));
        }

        [Test]
        public void AHeaderLineWithoutColonRaisesHttpException()
        {
            HttpException e = Assert.Throws<HttpException>(() =>
                F.Read(F.Response("HTTP/1.1 200 OK", new[] { "Good: 1", "Bad line" }, null)));
            Assert.That(e.Message, Is.EqualTo(HttpResponse.MalformedHeaderText + "Bad line"));
        }

        // Only the blank line ends a header block: an answer cut before it is no answer, whatever it said.
        [TestCase("HTTP/1.1 200 OK")]
        [TestCase("HTTP/1.1 200 OK\r\n")]
        [TestCase("HTTP/1.1 200 OK\r\nA: b")]
        [TestCase("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n")]
        [TestCase("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n")]
        [TestCase("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nTrailer: 1\r\n")]
        public void AStreamEndingBeforeTheBlankLineIsAnError(string answer)
        {
            EndOfStreamException e = Assert.Throws<EndOfStreamException>(() => F.Read(F.Ascii(answer)));
            Assert.That(e.Message, Is.EqualTo(HttpResponse.HeadersCutText));
        }

        [Test]
        public void TheBlankLineEndsTheHeadersAndTheTrailers()
        {
            HttpResponse counted = F.Read(F.Ascii("HTTP/1.1 200 OK\r\nA: b\r\n\r\n"));
            Assert.That(counted.Headers.Get("A"), Is.EqualTo("b"));
            Assert.That(counted.Body, Is.Empty);
            HttpResponse chunked = F.Read(F.Ascii("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nT: 1\r\n\r\n"));
            Assert.That(Encoding.ASCII.GetString(chunked.Body), Is.EqualTo("ok"));
            Assert.That(chunked.Headers.Get("T"), Is.EqualTo("1"));
        }

        [Test]
        public void ReadingClearsEarlierHeaders()
        {
            HttpResponse response = new HttpResponse();
            response.Headers.Set("Stale", "1");
            response.ReadFrom(new MemoryStream(F.Response("HTTP/1.1 200 OK", new[] { "Fresh: 2" }, null)), false);
            Assert.That(response.Headers.Contains("Stale"), Is.False);
            Assert.That(response.Headers.Get("Fresh"), Is.EqualTo("2"));
        }

        // The line limit counts every byte before the line feed, carriage returns included.
        [TestCase(0, false)]
        [TestCase(1, true)]
        public void HeaderLinesAreBoundedInLength(int over, bool refused)
        {
            string name = "X-Long: ";
            string line = name + new string('v', HttpResponse.MaxLineBytes - name.Length - 1 + over) + "\r";
            byte[] bytes = F.Ascii("HTTP/1.1 200 OK\r\n" + line + "\n\r\n");
            if (refused)
                Assert.Throws<HttpException>(() => F.Read(bytes));
            else
                Assert.That(F.Read(bytes).Headers.Get("X-Long").Length, Is.EqualTo(HttpResponse.MaxLineBytes - name.Length - 1));
        }

        [TestCase(0, false)]
        [TestCase(1, true)]
        public void HeaderBlocksAreBoundedInLines(int over, bool refused)
        {
            string[] lines = Enumerable.Range(0, HttpResponse.MaxHeaderLines + over).Select(i => "H" + i + ": " + i).ToArray();
            byte[] bytes = F.Response("HTTP/1.1 200 OK", lines, null);
            if (refused)
                Assert.Throws<HttpException>(() => F.Read(bytes));
            else
                Assert.That(F.Read(bytes).Headers.Count, Is.EqualTo(HttpResponse.MaxHeaderLines));
        }

        [Test]
        public void AnEndlessLineIsRefusedWithoutReadingOn()
        {
            GeneratedStream endless = new GeneratedStream(F.Ascii("HTTP/1.1 200 OK\r\nX: "), long.MaxValue / 2);
            Assert.Throws<HttpException>(() => new HttpResponse().ReadFrom(endless, false));
            Assert.That(endless.Served, Is.LessThanOrEqualTo(20 + HttpResponse.MaxLineBytes));
        }
    }

    [TestFixture]
    public class HttpResponseCountedBodyTests
    {
        static readonly byte[] Hello = F.Ascii("hello, world");

        [Test]
        public void TheContentLengthCountsTheBody()
        {
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Content-Length: 5" }, Hello);
            MemoryStream stream = new MemoryStream(bytes);
            HttpResponse response = new HttpResponse();
            response.ReadFrom(stream, false);
            Assert.That(response.Body, Is.EqualTo(F.Ascii("hello")));
            Assert.That(stream.Position, Is.EqualTo(bytes.Length - Hello.Length + 5), "nothing read past the body");
            Assert.That(response.TakeChunk(), Is.Null, "no chunks for a counted body");
        }

        [TestCase(null)]
        [TestCase("Content-Length: 0")]
        [TestCase("Content-Length: -3")]
        [TestCase("Content-Length: twelve")]
        [TestCase("Transfer-Encoding: Chunked")]
        [TestCase("Transfer-Encoding: chunked, gzip")]
        public void WithoutAPositiveLengthTheBodyIsEmptyAndNothingIsRead(string header)
        {
            byte[] bytes = F.Response("HTTP/1.1 200 OK", header == null ? new string[0] : new[] { header }, Hello);
            MemoryStream stream = new MemoryStream(bytes);
            HttpResponse response = new HttpResponse();
            response.ReadFrom(stream, false);
            Assert.That(response.Body, Is.Not.Null.And.Empty);
            Assert.That(stream.Position, Is.EqualTo(bytes.Length - Hello.Length));
        }

        [Test]
        public void ABodyCutShortEndsTheStream()
        {
            Assert.Throws<EndOfStreamException>(() =>
                F.Read(F.Response("HTTP/1.1 200 OK", new[] { "Content-Length: 13" }, Hello)));
        }

        [TestCase("2147483648")]
        [TestCase("9223372036854775807")]
        public void ALengthBeyondInt32Overflows(string length)
        {
            Assert.Throws<OverflowException>(() =>
                F.Read(F.Response("HTTP/1.1 200 OK", new[] { "Content-Length: " + length }, Hello)));
        }

        [Test]
        public void ALengthAboveTheLimitIsRefusedBeforeReading()
        {
            GeneratedStream stream = new GeneratedStream(
                F.Response("HTTP/1.1 200 OK", new[] { "Content-Length: " + (HttpResponse.MaxBodyBytes + 1) }, null),
                HttpResponse.MaxBodyBytes + 1);
            long before = GC.GetTotalMemory(true);
            Assert.Throws<HttpException>(() => new HttpResponse().ReadFrom(stream, false));
            Assert.That(GC.GetTotalMemory(false) - before, Is.LessThan(1 << 20));
            Assert.That(stream.Served, Is.LessThan(100), "no body byte read");
        }

        [Test]
        public void ABodyAtTheLimitIsRead()
        {
            GeneratedStream stream = new GeneratedStream(
                F.Response("HTTP/1.1 200 OK", new[] { "Content-Length: " + HttpResponse.MaxBodyBytes }, null),
                HttpResponse.MaxBodyBytes);
            HttpResponse response = new HttpResponse();
            response.ReadFrom(stream, false);
            Assert.That(response.Body.Length, Is.EqualTo(HttpResponse.MaxBodyBytes));
            Assert.That(response.Body[HttpResponse.MaxBodyBytes - 1], Is.EqualTo((byte)('a' + (HttpResponse.MaxBodyBytes - 1) % 26)));
        }

        [Test]
        public void AClaimedLengthCostsNoMemoryUntilTheBytesArrive()
        {
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Content-Length: " + HttpResponse.MaxBodyBytes }, Hello);
            long before = GC.GetTotalMemory(true);
            long peak = 0;
            try
            {
                F.Read(bytes);
                Assert.Fail("the cut-off body was read");
            }
            catch (EndOfStreamException)
            {
                peak = GC.GetTotalMemory(false) - before;
            }
            Assert.That(peak, Is.LessThan(4 << 20), "bytes taken for a 64 MiB claim of which 12 bytes came");
        }

        static string Md5Base64(byte[] bytes)
        {
            return Convert.ToBase64String(Digest.Md5(bytes));
        }

        [TestCase(true, false, false)]
        [TestCase(false, false, true)]
        [TestCase(false, true, false)]
        public void TheDigestHeaderIsCheckedUnlessSkipped(bool right, bool skip, bool refused)
        {
            string digest = right ? Md5Base64(Hello) : Md5Base64(F.Ascii("another body"));
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Content-Length: " + Hello.Length, "Content-MD5: " + digest }, Hello);
            if (refused)
            {
                HttpException e = Assert.Throws<HttpException>(() => F.Read(bytes, skip));
                Assert.That(e.Message, Is.EqualTo(HttpResponse.DigestMismatchText));
            }
            else
            {
                Assert.That(F.Read(bytes, skip).Body, Is.EqualTo(Hello));
            }
        }

        [Test]
        public void AnEmptyDigestHeaderIsNotChecked()
        {
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Content-Length: 12", "content-md5:" }, Hello);
            Assert.That(F.Read(bytes).Body, Is.EqualTo(Hello));
        }

        [Test]
        public void TheDigestCoversTheRawGzipBytes()
        {
            byte[] packed = F.File("players.json.gz");
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] {
                "Content-Encoding: gzip", "Content-Length: " + packed.Length, "Content-MD5: " + Md5Base64(packed) }, packed);
            Assert.That(F.Read(bytes).Body, Is.EqualTo(F.File("players.json")));
        }

        [TestCase("gzip")]
        [TestCase("x-gzip")]
        [TestCase("identity, gzip")]
        public void AGzipEncodedBodyIsInflated(string encoding)
        {
            byte[] packed = F.File("players.json.gz");
            HttpResponse response = F.Read(F.Response("HTTP/1.1 200 OK", new[] {
                "Content-Encoding: " + encoding, "Content-Length: " + packed.Length }, packed));
            Assert.That(response.Body, Is.EqualTo(F.File("players.json")));
        }

        [TestCase("GZIP")]
        [TestCase("deflate")]
        public void OtherEncodingsAreLeftAsSent(string encoding)
        {
            byte[] packed = F.File("players.json.gz");
            HttpResponse response = F.Read(F.Response("HTTP/1.1 200 OK", new[] {
                "Content-Encoding: " + encoding, "Content-Length: " + packed.Length }, packed));
            Assert.That(response.Body, Is.EqualTo(packed));
        }

        [Test]
        public void DamagedGzipRaisesTheDecompressorsError()
        {
            byte[] damaged = F.File("damaged.gz");
            Assert.Throws<IOException>(() => F.Read(F.Response("HTTP/1.1 200 OK", new[] {
                "Content-Encoding: gzip", "Content-Length: " + damaged.Length }, damaged)));
        }
    }

    [TestFixture]
    public class HttpResponseChunkedBodyTests
    {
        static readonly byte[][] Three = { F.Ascii("first "), F.Ascii("second chunk, longer "), F.Ascii("3") };

        [Test]
        public void ThreeChunksWithTrailersAreHandedOutInOrder()
        {
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked", "X-Before: 1" },
                F.Chunked(Three, "X-Trailer: t", "x-before: 2"));
            HttpResponse response = F.Read(bytes);
            Assert.That(Encoding.ASCII.GetString(response.Body), Is.EqualTo("first second chunk, longer 3"));
            Assert.That(response.Headers.Get("X-Trailer"), Is.EqualTo("t"));
            Assert.That(response.Headers.GetAll("X-Before"), Is.EqualTo(new[] { "1", "2" }));
            List<byte[]> chunks = F.TakeAll(response);
            Assert.That(chunks, Is.EqualTo(new[] { Three[0], Three[1], Three[2], new byte[0] }));
            Assert.That(response.TakeChunk(), Is.Null);
        }

        [Test]
        public void ChunkSizesAreHexadecimalAndOnlyTheSingleZeroEndsTheBody()
        {
            string body = "A\r\n0123456789\r\n" + "00\r\n\r\n" + "b\r\nabcdefghijk\r\n" + " 0 \r\n\r\n";
            HttpResponse response = F.Read(F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" }, F.Ascii(body)));
            Assert.That(Encoding.ASCII.GetString(response.Body), Is.EqualTo("0123456789abcdefghijk"));
            Assert.That(F.TakeAll(response).Select(c => c.Length).ToArray(), Is.EqualTo(new[] { 10, 0, 11, 0 }));
        }

        static IEnumerable<TestCaseData> BadChunks()
        {
            yield return new TestCaseData("5;name=value\r\nhello\r\n0\r\n\r\n", typeof(FormatException)).SetName("Extension");
            yield return new TestCaseData("zz\r\n", typeof(FormatException)).SetName("NotHexadecimal");
            yield return new TestCaseData("0x5\r\nhello\r\n0\r\n\r\n", typeof(FormatException)).SetName("Prefixed");
            yield return new TestCaseData("\r\n", typeof(FormatException)).SetName("EmptySize");
            yield return new TestCaseData("100000000\r\n", typeof(OverflowException)).SetName("BeyondInt32");
            yield return new TestCaseData("FFFFFFFF\r\n", typeof(HttpException)).SetName("Negative");
            yield return new TestCaseData("5\r\nhel", typeof(EndOfStreamException)).SetName("ChunkCutShort");
            yield return new TestCaseData("5\r\nhello\r", typeof(EndOfStreamException)).SetName("LineEndCutShort");
            yield return new TestCaseData("5\r\nhello\r\n", typeof(EndOfStreamException)).SetName("NoLastChunk");
            yield return new TestCaseData("", typeof(EndOfStreamException)).SetName("NoChunkAtAll");
        }

        [TestCaseSource("BadChunks")]
        public void DamagedChunksRaise(string body, Type error)
        {
            Exception e = Assert.Catch(() =>
                F.Read(F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" }, F.Ascii(body))));
            Assert.That(e.GetType(), Is.EqualTo(error), e.ToString());
        }

        [Test]
        public void ChunksTakenDuringTheReadStayTaken()
        {
            HttpResponse response = F.Read(F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" }, F.Chunked(Three)));
            Assert.That(response.TakeChunk(), Is.EqualTo(Three[0]));
            Assert.That(F.TakeAll(response).Count, Is.EqualTo(3));
            Assert.That(response.Body.Length, Is.EqualTo(28), "the body does not depend on what was taken");
        }

        [Test]
        public void AGzipStreamSplitAcrossChunksIsInflatedWhole()
        {
            byte[] packed = F.File("players.json.gz");
            byte[] plain = F.File("players.json");
            HttpResponse response = F.Read(F.Response("HTTP/1.1 200 OK",
                new[] { "Content-Encoding: gzip", "Transfer-Encoding: chunked" }, F.Chunked(F.Split(packed, 3))));
            Assert.That(response.Body, Is.EqualTo(plain));
            List<byte[]> chunks = F.TakeAll(response);
            Assert.That(chunks.Count, Is.EqualTo(2));
            Assert.That(chunks[0], Is.EqualTo(plain));
            Assert.That(chunks[1], Is.Empty);
        }

        [Test]
        public void AGzipBodyOfNoChunksIsEmpty()
        {
            HttpResponse response = F.Read(F.Response("HTTP/1.1 200 OK",
                new[] { "Content-Encoding: gzip", "Transfer-Encoding: chunked" }, F.Chunked(new byte[0][])));
            Assert.That(response.Body, Is.Empty);
            Assert.That(F.TakeAll(response).Select(c => c.Length).ToArray(), Is.EqualTo(new[] { 0, 0 }));
        }

        [Test]
        public void ADamagedGzipChunkedBodyRaises()
        {
            Assert.Throws<IOException>(() => F.Read(F.Response("HTTP/1.1 200 OK",
                new[] { "Content-Encoding: gzip", "Transfer-Encoding: chunked" }, F.Chunked(F.Split(F.File("damaged.gz"), 2)))));
        }

        // One chunk of limit - 1 bytes, then a chunk of 1 + over bytes.
        [TestCase(0, false)]
        [TestCase(1, true)]
        public void TheRunningTotalIsBounded(int over, bool refused)
        {
            int first = HttpResponse.MaxBodyBytes - 1;
            byte[] head = F.Join(F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" }, null),
                F.Ascii(first.ToString("x") + "\r\n"));
            byte[] tail = F.Ascii("\r\n" + (1 + over).ToString("x") + "\r\n" + new string('z', 1 + over) + "\r\n0\r\n\r\n");
            GeneratedStream stream = new GeneratedStream(head, first, tail);
            HttpResponse response = new HttpResponse();
            if (refused)
            {
                HttpException e = Assert.Throws<HttpException>(() => response.ReadFrom(stream, false));
                Assert.That(e.Message, Is.StringContaining("limit"));
            }
            else
            {
                response.ReadFrom(stream, false);
                Assert.That(response.Body.Length, Is.EqualTo(HttpResponse.MaxBodyBytes));
                Assert.That(response.Body[HttpResponse.MaxBodyBytes - 1], Is.EqualTo((byte)'z'));
            }
        }

        [Test]
        public void AChunkAboveTheLimitIsRefusedBeforeReading()
        {
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" },
                F.Ascii((HttpResponse.MaxBodyBytes + 1).ToString("x") + "\r\nabc"));
            long before = GC.GetTotalMemory(true);
            Assert.Throws<HttpException>(() => F.Read(bytes));
            Assert.That(GC.GetTotalMemory(false) - before, Is.LessThan(1 << 20));
        }

        [Test]
        public void ALargeChunkCutShortCostsOnlyWhatArrived()
        {
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" },
                F.Ascii(HttpResponse.MaxBodyBytes.ToString("x") + "\r\nabc"));
            long before = GC.GetTotalMemory(true);
            Assert.Throws<EndOfStreamException>(() => F.Read(bytes));
            Assert.That(GC.GetTotalMemory(false) - before, Is.LessThan(4 << 20));
        }

        [TestCase(0, false)]
        [TestCase(1, true)]
        public void TheNumberOfChunksIsBounded(int over, bool refused)
        {
            StringBuilder body = new StringBuilder();
            for (int i = 0; i < HttpResponse.MaxChunks + over; ++i)
                body.Append("00\r\n\r\n");
            body.Append("0\r\n\r\n");
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" }, F.Ascii(body.ToString()));
            if (refused)
                Assert.Throws<HttpException>(() => F.Read(bytes));
            else
                Assert.That(F.TakeAll(F.Read(bytes)).Count, Is.EqualTo(HttpResponse.MaxChunks + 1));
        }

        [TestCase(0, false)]
        [TestCase(1, true)]
        public void TrailerBlocksAreBoundedInLines(int over, bool refused)
        {
            string[] trailers = Enumerable.Range(0, HttpResponse.MaxHeaderLines + over).Select(i => "T" + i + ": x").ToArray();
            byte[] bytes = F.Response("HTTP/1.1 200 OK", new[] { "Transfer-Encoding: chunked" }, F.Chunked(Three, trailers));
            if (refused)
                Assert.Throws<HttpException>(() => F.Read(bytes));
            else
                Assert.That(F.Read(bytes).Headers.Count, Is.EqualTo(HttpResponse.MaxHeaderLines + 1));
        }
    }

    [TestFixture]
    public class HttpResponseGunzipTests
    {
        [Test]
        public void GunzipUndoesGzip()
        {
            Assert.That(HttpResponse.Gunzip(F.File("players.json.gz")), Is.EqualTo(F.File("players.json")));
            Assert.That(HttpResponse.Gunzip(F.Gzip(new byte[0])), Is.Empty);
            Assert.That(HttpResponse.Gunzip(new byte[0]), Is.Empty);
        }

        static IEnumerable<TestCaseData> Damaged()
        {
            byte[] packed = F.File("players.json.gz");
            yield return new TestCaseData(F.File("damaged.gz")).SetName("FlippedByte");
            yield return new TestCaseData(packed.Take(packed.Length / 2).ToArray()).SetName("CutInHalf");
            yield return new TestCaseData(packed.Take(packed.Length - 4).ToArray()).SetName("LengthCutOff");
            yield return new TestCaseData(packed.Take(5).ToArray()).SetName("HeaderOnly");
            byte[] magic = (byte[])packed.Clone();
            magic[1] = 0;
            yield return new TestCaseData(magic).SetName("NoMagic");
            byte[] length = (byte[])packed.Clone();
            length[length.Length - 1] ^= 1;
            yield return new TestCaseData(length).SetName("WrongLength");
            yield return new TestCaseData(F.File("players.json")).SetName("NotGzip");
        }

        [TestCaseSource("Damaged")]
        public void DamagedDataRaisesAnIOError(byte[] bytes)
        {
            Assert.Throws(Is.InstanceOf<IOException>(), () => HttpResponse.Gunzip(bytes));
        }

        [TestCase(0, false)]
        [TestCase(1, true)]
        public void TheInflatedSizeIsBounded(int over, bool refused)
        {
            byte[] bomb = F.Gzip(new byte[HttpResponse.MaxBodyBytes + over]);
            Assert.That(bomb.Length, Is.LessThan(1 << 20), "a small body");
            if (refused)
                Assert.Throws<HttpException>(() => HttpResponse.Gunzip(bomb));
            else
                Assert.That(HttpResponse.Gunzip(bomb).Length, Is.EqualTo(HttpResponse.MaxBodyBytes));
        }

        [Test]
        public void GzipInputStreamReadsUntilZeroAndDisposesItsInput()
        {
            MemoryStream inner = new MemoryStream(F.File("players.json.gz"));
            MemoryStream output = new MemoryStream();
            using (GzipInputStream gzip = new GzipInputStream(inner))
            {
                Assert.That(gzip.CanRead, Is.True);
                Assert.That(gzip.CanSeek || gzip.CanWrite, Is.False);
                gzip.CopyTo(output);
                Assert.That(gzip.Read(new byte[8], 0, 8), Is.EqualTo(0));
            }
            Assert.That(output.ToArray(), Is.EqualTo(F.File("players.json")));
            Assert.That(inner.CanRead, Is.False, "the inner stream is disposed with it");
        }

        [Test]
        public void ADisposedGzipInputStreamRefusesReads()
        {
            GzipInputStream gzip = new GzipInputStream(new MemoryStream(F.File("players.json.gz")));
            gzip.Dispose();
            gzip.Dispose();
            Assert.That(gzip.CanRead, Is.False);
            Assert.Throws<ObjectDisposedException>(() => gzip.Read(new byte[8], 0, 8));
        }
    }

    [TestFixture]
    public class HttpResponseContentTests
    {
        static HttpResponse WithType(string contentType, byte[] body)
        {
            HttpResponse response = new HttpResponse();
            if (contentType != null)
                response.Headers.Set("Content-Type", contentType);
            response.Body = body;
            return response;
        }

        [TestCase("application/json", true)]
        [TestCase("application/json; charset=utf-8", true)]
        [TestCase("text/json", true)]
        [TestCase("application/vnd.api+json", false)]
        [TestCase("Application/JSON", false)]
        [TestCase("text/html", false)]
        [TestCase("", false)]
        [TestCase(null, false)]
        public void IsJsonMatchesAFragmentWithCase(string contentType, bool json)
        {
            Assert.That(WithType(contentType, null).IsJson(), Is.EqualTo(json));
        }

        [TestCase("image/png", true)]
        [TestCase("image/jpeg", true)]
        [TestCase("image/png; q=1", false)]
        [TestCase("IMAGE/PNG", false)]
        [TestCase(" image/png", false)]
        [TestCase("image/gif", false)]
        [TestCase(null, false)]
        public void IsImageMatchesExactly(string contentType, bool image)
        {
            Assert.That(WithType(contentType, null).IsImage(), Is.EqualTo(image));
        }

        [TestCase("text/plain; charset=iso-8859-1", new byte[] { 0x63, 0xE9 }, "c\u00e9")]
        [TestCase("text/plain; charset=utf-8", new byte[] { 0x63, 0xC3, 0xA9 }, "c\u00e9")]
        [TestCase("text/plain; CHARSET=utf-16", new byte[] { 0x63, 0x00, 0xE9, 0x00 }, "c\u00e9")]
        [TestCase("text/plain; charset=no-such-charset", new byte[] { 0x63, 0xC3, 0xA9 }, "c\u00e9")]
        [TestCase("text/plain; charset=\"utf-16\"", new byte[] { 0x63, 0xC3, 0xA9 }, "c\u00e9")]
        [TestCase("text/plain; charset=", new byte[] { 0x63, 0xC3, 0xA9 }, "c\u00e9")]
        [TestCase(null, new byte[] { 0x63, 0xC3, 0xA9 }, "c\u00e9")]
        [TestCase(null, new byte[0], "")]
        public void DecodeTextUsesAKnownCharsetOrUtf8(string contentType, byte[] body, string text)
        {
            HttpResponse response = WithType(contentType, body);
            Assert.That(HttpResponse.DecodeText(body, response.Headers), Is.EqualTo(text));
            Assert.That(response.ToString(), Is.EqualTo(text));
        }

        [Test]
        public void DecodeTextOfNoBodyIsNull()
        {
            Assert.That(HttpResponse.DecodeText(null, new HttpHeaders()), Is.Null);
            Assert.That(WithType("text/plain", null).ToString(), Is.EqualTo(""));
        }

        [Test]
        public void AJsonTypeWithACharsetCountsAsJsonAndDecodesInIt()
        {
            HttpResponse response = WithType("application/json; charset=iso-8859-1", F.Join(F.Ascii("{\"name\":\"caf"), new byte[] { 0xE9 }, F.Ascii("\"}")));
            Assert.That(response.IsJson(), Is.True);
            Dictionary<string, object> tree = (Dictionary<string, object>)response.Json();
            Assert.That(tree["name"], Is.EqualTo("caf\u00e9"));
        }

        [Test]
        public void JsonIsTheCodecsTreeOrNull()
        {
            Dictionary<string, object> players = (Dictionary<string, object>)WithType(null, F.File("players.json")).Json();
            Assert.That(players["version"], Is.EqualTo(3L));
            Assert.That(((List<object>)players["players"]).Count, Is.EqualTo(60));
            Assert.That(WithType(null, null).Json(), Is.Null);
            // The codec raises on a broken escape; the response gives null.
            Assert.That(WithType(null, F.Ascii("{\"a\":\"\\uZZZZ\"}")).Json(), Is.Null);
        }
    }

    [TestFixture]
    public class HttpResponseCacheFileTests
    {
        string folder;

        [SetUp]
        public void MakeFolder()
        {
            folder = Path.Combine(Path.GetTempPath(), "nerra-http-cache-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
        }

        [TearDown]
        public void RemoveFolder()
        {
            Directory.Delete(folder, true);
        }

        static HttpResponse Sample()
        {
            HttpResponse response = new HttpResponse();
            response.Headers.Add("Content-Type", "text/plain").Add("etag", "\"v1\"");
            return response;
        }

        [Test]
        public void AMetadataFileIsTheSaveTimeThenTheHeaders()
        {
            string path = Path.Combine(folder, "meta");
            long before = TimeUtil.ToUnixSeconds(DateTime.UtcNow);
            Sample().SaveMeta(path);
            long after = TimeUtil.ToUnixSeconds(DateTime.UtcNow);
            byte[] bytes = File.ReadAllBytes(path);
            Assert.That(BitConverter.ToInt64(bytes, 0), Is.InRange(before, after));
            // Two names; "Content-Type", one value, "text/plain"; "ETag", one value, "\"v1\"".
            const string Headers =
                "02000000" +
                "0C" + "436F6E74656E742D54797065" + "01000000" + "0A" + "746578742F706C61696E" +
                "04" + "45546167" + "01000000" + "04" + "22763122";
            Assert.That(TextUtil.ToHex(bytes.Skip(8).ToArray(), false), Is.EqualTo(Headers));
        }

        [Test]
        public void MetadataRoundTrips()
        {
            string path = Path.Combine(folder, "meta");
            HttpResponse saved = Sample();
            saved.Headers.Add("Vary", "a").Add("vary", "b");
            long before = TimeUtil.ToUnixSeconds(DateTime.UtcNow);
            saved.SaveMeta(path);
            long after = TimeUtil.ToUnixSeconds(DateTime.UtcNow);
            HttpResponse loaded = new HttpResponse();
            loaded.Headers.Add("Stale", "x");
            loaded.LoadMeta(path);
            Assert.That(TimeUtil.ToUnixSeconds(loaded.StoredAt), Is.InRange(before, after));
            Assert.That(loaded.Headers.ToString(), Is.EqualTo(saved.Headers.ToString()));
        }

        [Test]
        public void DamagedOrMissingMetadataRaises()
        {
            string path = Path.Combine(folder, "meta");
            Sample().SaveMeta(path);
            byte[] bytes = File.ReadAllBytes(path);
            File.WriteAllBytes(path, bytes.Take(bytes.Length - 2).ToArray());
            HttpResponse loaded = new HttpResponse();
            Assert.Throws<EndOfStreamException>(() => loaded.LoadMeta(path));
            Assert.That(loaded.Headers.Get("Content-Type"), Is.EqualTo("text/plain"), "what was read before the damage");
            Assert.Throws<FileNotFoundException>(() => loaded.LoadMeta(Path.Combine(folder, "absent")));
        }

        [Test]
        public void BodyFilesHoldTheBodyAndAnEmptyFileLoadsAsNull()
        {
            string path = Path.Combine(folder, "body");
            HttpResponse response = new HttpResponse();
            response.Body = new byte[] { 0, 1, 2, 255 };
            response.SaveBody(path);
            Assert.That(File.ReadAllBytes(path), Is.EqualTo(new byte[] { 0, 1, 2, 255 }));
            HttpResponse loaded = new HttpResponse();
            loaded.LoadBody(path);
            Assert.That(loaded.Body, Is.EqualTo(response.Body));

            response.Body = null;
            response.SaveBody(path);
            Assert.That(new FileInfo(path).Length, Is.EqualTo(0));
            loaded.LoadBody(path);
            Assert.That(loaded.Body, Is.Null);
            Assert.Throws<FileNotFoundException>(() => loaded.LoadBody(Path.Combine(folder, "absent")));
        }
    }
}
