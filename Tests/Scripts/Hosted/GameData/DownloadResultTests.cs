using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Vintar.HTTP;
using Vintar.Plugins.Flurry;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The results of server calls, their routing, and the completion chain against a game-server stand-in
    // on 127.0.0.1 with the analytics stand-in recording.
    [TestFixture]
    public class DownloadResultTests
    {
        List<string> calls = new List<string>();
        float timeout;

        [SetUp]
        public void SetUp()
        {
            calls.Clear();
            timeout = CoroutineJobs.DefaultTimeout;
            CoroutineJobs.DefaultTimeout = 0;
            DownloadResultHandler.ShowServerError = r => calls.Add("popup " + r);
            DownloadResultHandler.SimulatedResult = DownloadResult.Success;
            DownloadResultHandler.SimulatedError = ErrorCode.None;
            TestAds.Reset();
            TestAnalytics.Forget();
            FlurryPlugin.Init("key", false, "");
            HostBackoff.Reset("127.0.0.1");
        }

        [TearDown]
        public void TearDown()
        {
            CoroutineJobs.DefaultTimeout = timeout;
            DownloadResultHandler.ShowServerError = null;
            DownloadResultHandler.SimulatedResult = DownloadResult.Success;
            DownloadResultHandler.SimulatedError = ErrorCode.None;
            ServerProtocol.Version = 4;
            TestAds.Reset();
            TestAnalytics.Forget();
        }

        [Test]
        public void ResultsCompareByTheirMessageAndCopiesCarryOnlyTheTexts()
        {
            DownloadResult failed = new DownloadResult(DownloadResult.Failed);
            failed.ServerError = ErrorCode.Code7;
            failed.ServerMessage = "m";
            failed.HttpStatus = 500;
            DownloadResult copy = new DownloadResult(failed);
            Assert.That(copy == DownloadResult.Failed && copy.Equals(failed) && failed.Equals(DownloadResult.Failed), Is.True);
            Assert.That(new object[] { copy.ServerError, copy.ServerMessage, copy.HttpStatus, copy.TitleTextId, copy.ButtonTextId },
                Is.EqualTo(new object[] { null, null, 0, 200, 194 }));
            Assert.That(DownloadResult.Success == DownloadResult.Success, Is.True);
            DownloadResult none = null;
            Assert.That(none == null, Is.False);
            Assert.That(none != null, Is.True);
            Assert.That(none == DownloadResult.Success || DownloadResult.Success == none, Is.False);
            Assert.That(DownloadResult.Success.Equals(null), Is.False);
            Assert.That(DownloadResult.Failed != DownloadResult.NoResponse, Is.True);

            Assert.That(DownloadResult.Predefined.Select(r => (int)r.MessageTextId + "/" + r.TitleTextId + "/" + r.ButtonTextId).ToArray(),
                Is.EqualTo(new[] { "92/92/194", "197/198/194", "199/200/194", "314/315/235", "196/195/194" }));
            Assert.That(new[] { (int)DownloadResult.ServiceUnavailable.MessageTextId, DownloadResult.ServiceUnavailable.TitleTextId },
                Is.EqualTo(new[] { 193, 192 }));
            Assert.That(ErrorCode.Predefined.Select(e => e.Code + ":" + (int)e.MessageTextId + "/" + e.TitleTextId + "/" + e.ButtonTextId)
                .ToArray(), Is.EqualTo(new[] { "0:199/200/194", "1:34/200/194", "3:257/200/194", "4:258/200/194", "5:319/318/194",
                "6:324/200/194", "7:323/200/194", "8:316/192/194" }));
            Assert.That(ServerProtocol.Version, Is.EqualTo(4));
            Assert.That(ErrorCode.Code5.ToString(), Is.EqualTo(ErrorCode.Code5.MessageTextId.ToString()));
            // Every text id has a text.
            foreach (DownloadResult r in DownloadResult.Predefined.Concat(new[] { DownloadResult.ServiceUnavailable }))
                Assert.That(LocalizedText.Get((TextId)r.TitleTextId), Is.Not.Empty);
        }

        static DownloadResult With(DownloadResult predefined, ErrorCode error)
        {
            DownloadResult result = new DownloadResult(predefined);
            result.ServerError = error;
            return result;
        }

        static IEnumerable<TestCaseData> Routes()
        {
            yield return new TestCaseData(DownloadResult.Success, false, "success").SetName("success");
            yield return new TestCaseData(DownloadResult.Success, true, "success").SetName("success, quiet");
            yield return new TestCaseData(DownloadResult.ClientOutdated, true, "failure, popup ClientOutdatedMessage")
                .SetName("client outdated, quiet");
            yield return new TestCaseData(DownloadResult.ClientOutdated, false, "failure, popup ClientOutdatedMessage")
                .SetName("client outdated");
            yield return new TestCaseData(DownloadResult.Failed, true, "").SetName("failed, quiet");
            yield return new TestCaseData(DownloadResult.Failed, false, "failure, popup ServerFailedMessage").SetName("failed");
            yield return new TestCaseData(DownloadResult.NoResponse, false, "retry").SetName("no response");
            yield return new TestCaseData(DownloadResult.NoResponse, true, "").SetName("no response, quiet");
            yield return new TestCaseData(DownloadResult.ServerOutdated, false, "retry").SetName("server outdated");
            yield return new TestCaseData(DownloadResult.ServiceUnavailable, false, "retry").SetName("service unavailable");
            yield return new TestCaseData(With(DownloadResult.Failed, ErrorCode.Code8), false, "retry").SetName("code 8");
            yield return new TestCaseData(With(DownloadResult.Failed, new ErrorCode(ErrorCode.Code8)), false,
                "failure, popup ServerFailedMessage").SetName("a copy of code 8");
            yield return new TestCaseData(With(DownloadResult.Failed, ErrorCode.Code7), false, "failure, popup ServerFailedMessage")
                .SetName("code 7");
            yield return new TestCaseData(With(DownloadResult.NoResponse, ErrorCode.Code7), false, "failure, popup NoResponseMessage")
                .SetName("no response with code 7");
            yield return new TestCaseData(With(DownloadResult.NoResponse, ErrorCode.None), false, "retry")
                .SetName("no response with the error of code 0");
        }

        [TestCaseSource("Routes")]
        public void DispatchRoutesAResult(DownloadResult result, bool quiet, string expected)
        {
            DownloadResultHandler.Dispatch(result, () => calls.Add("success"), () => calls.Add("retry"), () => calls.Add("failure"), quiet);
            Assert.That(string.Join(", ", calls.ToArray()), Is.EqualTo(expected));
            DownloadResultHandler.Dispatch(result, null, null, null, quiet);
        }

        [Test]
        public void WithoutAPopupTheFailureIsLogged()
        {
            DownloadResultHandler.ShowServerError = null;
            TestHost.BeginLogCapture();
            DownloadResultHandler.Dispatch(DownloadResult.Failed, null, null, null, false);
            Assert.That(TestHost.EndLogCapture(), Is.EqualTo(new[]
                { DownloadResultHandler.LogPrefix + DownloadResultHandler.NoPopupText + "ServerFailedMessage" }));
        }

        sealed class Answer
        {
            public int Calls;
            public string Text;
            public DownloadResult Result;
            public int Thread;
        }

        // Sends through the handler and drives frames until the one callback came (and a few more).
        static Answer Send(IRequest request, int extraFrames = 3)
        {
            Answer answer = new Answer();
            DownloadResultHandler.Send(request, (text, result) =>
            {
                ++answer.Calls;
                answer.Text = text;
                answer.Result = result;
                answer.Thread = System.Threading.Thread.CurrentThread.ManagedThreadId;
            });
            Assert.That(answer.Calls, Is.EqualTo(0), "not within Send");
            for (int i = 0; i < 6000 && answer.Calls == 0; ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                if (answer.Calls == 0)
                    System.Threading.Thread.Sleep(5);
            }
            TestHost.DrivenFrameLoop(extraFrames, 0.001f);
            Assert.That(answer.Calls, Is.EqualTo(1));
            Assert.That(answer.Thread, Is.EqualTo(System.Threading.Thread.CurrentThread.ManagedThreadId), "on the main thread");
            return answer;
        }

        static string Response(string status, string headers, string body)
        {
            return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Type: application/json\r\nContent-Length: " + body.Length +
                   "\r\n\r\n" + body;
        }

        static IEnumerable<TestCaseData> Exchanges()
        {
            const string body = "{\"code\": 8, \"message\": \"busy\"}";
            yield return new TestCaseData(Response("200 OK", "X-Protocol-Version: 4\r\n", "{\"a\": 1}"),
                "{\"a\": 1}", DownloadResult.Success, null, null, 200, null).SetName("200 of the client's version");
            yield return new TestCaseData(Response("200 OK", "", "[]"), "[]", DownloadResult.Success, null, null, 200, null)
                .SetName("200 without a version");
            yield return new TestCaseData(Response("200 OK", "X-Protocol-Version: four\r\n", "x"), "x", DownloadResult.Success, null,
                null, 200, null).SetName("200 of an unparsable version");
            yield return new TestCaseData(Response("200 OK", "X-Protocol-Version: 3\r\nX-Protocol-Version: 5\r\n", "x"), null,
                DownloadResult.ClientOutdated, null, null, 0, null).SetName("the last of two versions, higher");
            yield return new TestCaseData(Response("200 OK", "X-Protocol-Version: 3\r\n", "x"), null, DownloadResult.ServerOutdated,
                null, null, 0, null).SetName("200 of a lower version");
            yield return new TestCaseData(Response("500 Internal Server Error", "X-Protocol-Version: 5\r\n", body), null,
                DownloadResult.ClientOutdated, null, null, 0, null).SetName("a higher version wins over the failure");
            yield return new TestCaseData(Response("503 Service Unavailable", "", ""), null, DownloadResult.ServiceUnavailable, null,
                null, 503, "{result: ServiceUnavailableMessage}").SetName("503 without a body");
            yield return new TestCaseData(Response("500 Internal Server Error", "", body), null, DownloadResult.Failed,
                ErrorCode.Code8, "busy", 500, "{error: 8, result: ServerFailedMessage}").SetName("500 with code 8");
            yield return new TestCaseData(Response("503 Service Unavailable", "", "{\"code\": 4294967303, \"message\": 3}"), null,
                DownloadResult.ServiceUnavailable, ErrorCode.Code7, null, 503, "{error: 7, result: ServiceUnavailableMessage}")
                .SetName("503 with a code by its low 32 bits and a message that is no text");
            yield return new TestCaseData(Response("500 Internal Server Error", "", "{\"code\": 2, \"message\": \"two\"}"), null,
                DownloadResult.Failed, null, "two", 500, "{result: ServerFailedMessage}").SetName("500 with an unknown code");
            yield return new TestCaseData(Response("409 Conflict", "", "{\"code\": \"8\", \"message\": \"m\"}"), null,
                DownloadResult.Failed, null, "m", 409, "{result: ServerFailedMessage}").SetName("a code that is no integer");
            yield return new TestCaseData(Response("404 Not Found", "", "<html>"), null, DownloadResult.Failed, null, null, 404,
                "{result: ServerFailedMessage}").SetName("a body that is no JSON");
            yield return new TestCaseData(null, null, DownloadResult.NoResponse, null, null, 0, "{result: NoResponseMessage}")
                .SetName("no answer");
        }

        [TestCaseSource("Exchanges")]
        public void AnExchangeEndsInOneResultOnTheMainThread(string reply, string text, DownloadResult expected, ErrorCode error,
            string message, int status, string analytics)
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => reply == null ? null : ScriptedServer.Reply(reply)))
            {
                TestHost.BeginLogCapture();
                Answer answer = Send(RequestFactory.Post(new Uri("http://127.0.0.1:" + server.Port + "/users/u-1?token=secret")));
                string[] log = TestHost.EndLogCapture();
                Assert.That(answer.Result == expected, answer.Result.ToString());
                Assert.That(answer.Result, Is.Not.SameAs(expected), "a fresh copy");
                Assert.That(answer.Text, Is.EqualTo(text));
                Assert.That(answer.Result.ServerError, Is.SameAs(error));
                Assert.That(answer.Result.ServerMessage, Is.EqualTo(message));
                Assert.That(answer.Result.HttpStatus, Is.EqualTo(status));
                Assert.That(server.Requests.Length, Is.EqualTo(1));
                string[] events = TestAds.AnalyticsRecord().Where(e => e.StartsWith("event ")).ToArray();
                Assert.That(events, Is.EqualTo(analytics == null ? new string[0] : new[] { "event server_error " + analytics }));
                Assert.That(log.Any(l => l.StartsWith(DownloadResultHandler.LogPrefix) && l.Contains("secret")), Is.False,
                    "the query stays out of the handler's log lines");
                Assert.That(ExpectedPredefinedUntouched(), Is.True);
            }
        }

        static bool ExpectedPredefinedUntouched()
        {
            return DownloadResult.Predefined.Concat(new[] { DownloadResult.ServiceUnavailable })
                .All(r => r.ServerError == null && r.ServerMessage == null && r.HttpStatus == 0);
        }

        // The shipped error route's failed fight set-up: the code whose text says the challenge is gone.
        [Test]
        public void TheErrorRoutesFightAnswerCarriesTheCodeOfAChallengeNoLongerAvailable()
        {
            string body = ServerAnswers.Shipped("GET", "/users/u-1/challenges/ch-4/fight", "../Routes/fight-gone/answers.txt").Body;
            using (ScriptedServer server = new ScriptedServer((n, r) =>
                       ScriptedServer.Reply(Response("500 Internal Server Error", "", body))))
            {
                TestHost.BeginLogCapture();
                Answer answer = Send(RequestFactory.Get(new Uri("http://127.0.0.1:" + server.Port + "/users/u-1/challenges/ch-4/fight")));
                TestHost.EndLogCapture();
                Assert.That(answer.Result.ServerError, Is.SameAs(ErrorCode.Code6));
                Assert.That(LocalizedText.Get(answer.Result.ServerError.MessageTextId),
                    Is.EqualTo(LocalizedText.Get(TextId.ErrorCode6Message)));
            }
        }

        // A hostile answer's control characters and bulk reach the log only as a short escaped excerpt.
        [Test]
        public void AnUnreadableAnswerIsLoggedAsAShortEscapedExcerpt()
        {
            string noise = string.Concat(Enumerable.Range(0, 400).Select(i => (char)(i % 2 == 0 ? 0x1b : 'a' + i % 26)));
            foreach (string reply in new[] { "HTTP/1.1 \u0007" + noise + "\r\n\r\n", "HTTP/1.1 200 OK\r\n" + noise + "\r\n\r\n",
                         "HTTP/1.1 500 \u0001" + noise + "\r\nContent-Length: 0\r\n\r\n" })
            {
                using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(reply)))
                {
                    TestHost.BeginLogCapture();
                    Send(RequestFactory.Get(new Uri("http://127.0.0.1:" + server.Port + "/noise")));
                    string[] log = TestHost.EndLogCapture();
                    Assert.That(log.Any(line => line.Contains("Request failed")), Is.True, string.Join("\n", log));
                    foreach (string line in log)
                    {
                        Assert.That(line.All(c => c >= ' ' && c <= '~' || c == '\n'), Is.True, line);
                        Assert.That(line.Length, Is.LessThan(HttpResponse.ExcerptBytes * 4 + 300), line);
                    }
                }
            }
        }

        [Test]
        public void AFailedResponseIsLoggedByLengthsAndItsBodyCutInADebugBuild()
        {
            string secret = new string('s', 600);
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(
                       Response("500 Internal Server Error", "", "{\"message\": \"" + secret + "\"}"))))
            {
                HttpRequest request = RequestFactory.Post(new Uri("http://127.0.0.1:" + server.Port + "/u?t=1"));
                request.SetJson("token-123");
                TestHost.BeginLogCapture();
                Send(request);
                string line = TestHost.EndLogCapture().Single(l => l.Contains(DownloadResultHandler.FailedText));
                Assert.That(line, Is.StringContaining("POST http://127.0.0.1:" + server.Port + "/u body 11 bytes"));
                Assert.That(line, Is.StringContaining("response 615 bytes"));
                Assert.That(line, Is.Not.StringContaining("?t=1"));
                Assert.That(line.Contains(secret), Is.False, "the response is cut");
                Assert.That(line.Contains("token-123"), Is.EqualTo(Debug.isDebugBuild));
            }
        }

        [Test]
        public void WhileSimulatingNothingIsSentAndTheAnswerComesAfterTwoSeconds()
        {
            using (ScriptedServer server = new ScriptedServer((n, r) => ScriptedServer.Reply(Response("200 OK", "", "{}"))))
            {
                DownloadResult simulated = new DownloadResult(DownloadResult.NoResponse);
                DownloadResultHandler.SimulatedResult = simulated;
                List<DownloadResult> answers = new List<DownloadResult>();
                List<string> texts = new List<string>();
                DownloadResultCallback callback = (t, r) => { texts.Add(t); answers.Add(r); };
                DownloadResultHandler.Send(RequestFactory.Get(new Uri("http://127.0.0.1:" + server.Port + "/a")), callback);
                DownloadResultHandler.Send(RequestFactory.Get(new Uri("http://127.0.0.1:" + server.Port + "/b")), callback);
                TestHost.DrivenFrameLoop(19, 0.1f);
                Assert.That(answers.Count, Is.EqualTo(0), "1.9 s");
                TestHost.DrivenFrameLoop(2, 0.1f);
                Assert.That(answers.Count, Is.EqualTo(2));
                Assert.That(answers[0], Is.SameAs(simulated));
                Assert.That(answers[1], Is.SameAs(simulated));
                Assert.That(texts, Is.EqualTo(new[] { "", "" }));
                DownloadResultHandler.Send(RequestFactory.Get(new Uri("http://127.0.0.1:" + server.Port + "/c")), null);
                TestHost.DrivenFrameLoop(25, 0.1f);
                Thread.Sleep(200);
                Assert.That(server.Requests.Length, Is.EqualTo(0));
                Assert.That(TestAds.AnalyticsRecord().Where(e => e.StartsWith("event ")).ToArray(), Is.Empty);
            }
        }

        // The tester's buttons store the predefined instances themselves: the forced error goes on a copy.
        [Test]
        public void AForcedErrorNeverChangesAPredefinedResult()
        {
            DownloadResultHandler.SimulatedResult = DownloadResult.Failed;
            DownloadResultHandler.SimulatedError = ErrorCode.Code8;
            DownloadResult answer = null;
            DownloadResultHandler.Send(RequestFactory.Get(new Uri("http://127.0.0.1:1/x")), (t, r) => answer = r);
            TestHost.DrivenFrameLoop(21, 0.1f);
            Assert.That(answer == DownloadResult.Failed, Is.True);
            Assert.That(answer.ServerError, Is.SameAs(ErrorCode.Code8));
            Assert.That(DownloadResultHandler.IsRetryable(answer), Is.True);
            Assert.That(DownloadResult.Failed.ServerError, Is.Null);
            Assert.That(DownloadResultHandler.IsRetryable(DownloadResult.Failed), Is.False);
        }

        // A request whose response raises while it is read.
        sealed class BrokenRequest : IRequest
        {
            public IResponse Answered;
            public string Method { get { return "GET"; } }
            public string Protocol { get { return "HTTP/1.1"; } }
            public byte[] Body { get; set; }
            public Uri Uri { get; set; }
            public IResponse Response
            {
                get { return Answered; }
                set { }
            }
            public int MaxRedirects { get; set; }
            public bool AcceptGzip { get; set; }
            public Exception Exception { get; set; }
            public RequestState State { get; set; }
            public bool SkipDigestCheck { get; set; }
            public bool AcceptInvalidCertificates { get; set; }
            public float Timeout { get; set; }
            public float BackoffMinSeconds { get; set; }
            public float BackoffMaxSeconds { get; set; }
            public HttpHeaders Headers { get { return new HttpHeaders(); } }
            public bool IsDone { get { return true; } }
            public bool IsSuccess { get { throw new InvalidOperationException("broken"); } }
            public string ErrorText { get { throw new InvalidOperationException("broken"); } }
            public void GetResponse() { }
            public void Send() { }
            public float SimulatedLatencySeconds { get; set; }
            public SimulatedOutcome[] SimulatedOutcomes { get; set; }
        }

        [Test]
        public void AConversionThatRaisesStillDeliversOnce()
        {
            HttpResponse response = RequestFactory.CreateResponse();
            response.StatusCode = 200;
            foreach (IResponse answered in new IResponse[] { response, null })
            {
                List<DownloadResult> answers = new List<DownloadResult>();
                BrokenRequest request = new BrokenRequest { Answered = answered, State = RequestState.TimedOut };
                TestHost.BeginLogCapture();
                DownloadResultHandler.WrapCallback((t, r) => answers.Add(r))(request, false);
                for (int i = 0; i < 2000 && answers.Count == 0; ++i)
                {
                    TestHost.DrivenFrameLoop(1, 0.001f);
                    Thread.Sleep(2);
                }
                TestHost.DrivenFrameLoop(3, 0.001f);
                string[] log = TestHost.EndLogCapture();
                Assert.That(answers.Count, Is.EqualTo(1));
                Assert.That(answers[0] == (answered != null ? DownloadResult.Failed : DownloadResult.NoResponse), answers[0].ToString());
                Assert.That(answers[0].HttpStatus, Is.EqualTo(answered != null ? 200 : 0));
                Assert.That(log.Any(l => l.Contains(DownloadResultHandler.ConversionFailedText)), Is.True);
            }
        }

        [Test]
        public void ABackgroundParseThatRaisesDeliversTheFailureOnceOnTheMainThread()
        {
            List<string> answers = new List<string>();
            int main = Thread.CurrentThread.ManagedThreadId;
            DownloadResultCallback handler = DataParser.InBackground(t => DataParser.ParseGameStatsProfile(DataParser.ToObject(t)),
                r => answers.Add(r + " " + (Thread.CurrentThread.ManagedThreadId == main)));
            TestHost.BeginLogCapture();
            handler("{\"count1\": 1}", new DownloadResult(DownloadResult.Success));
            handler("not json", new DownloadResult(DownloadResult.NoResponse));
            handler(null, new DownloadResult(DownloadResult.Success));
            for (int i = 0; i < 2000 && answers.Count < 3; ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                Thread.Sleep(2);
            }
            TestHost.DrivenFrameLoop(3, 0.001f);
            TestHost.EndLogCapture();
            answers.Sort(StringComparer.Ordinal);
            Assert.That(answers, Is.EqualTo(new[] { "NoResponseMessage True", "ServerFailedMessage True", "ServerFailedMessage True" }));
        }

        // Building the character table loads materials, which only the main thread may do; a background parse
        // must find the table built before its worker starts, even when nothing has asked for it yet.
        [Test]
        public void ABackgroundParseFindsTheCharacterTableBuiltOnTheMainThread()
        {
            using (new GameDataSnapshot())
            {
                CharacterDatabase.Characters = null;
                bool builtBeforeParse = false;
                List<DownloadResult> answers = new List<DownloadResult>();
                DownloadResultCallback handler = DataParser.InBackground(t => builtBeforeParse = CharacterDatabase.Characters != null,
                    r => answers.Add(r));
                handler("{}", new DownloadResult(DownloadResult.Success));
                Assert.That(CharacterDatabase.Characters, Is.Not.Null);
                for (int i = 0; i < 2000 && answers.Count == 0; ++i)
                {
                    TestHost.DrivenFrameLoop(1, 0.001f);
                    Thread.Sleep(2);
                }
                Assert.That(answers.Count, Is.EqualTo(1));
                Assert.That(answers[0] == DownloadResult.Success, answers[0].ToString());
                Assert.That(builtBeforeParse, Is.True);
            }
        }
    
        // A parse that fails on its worker names the exception's type and the key it read last, and the failed
        // result keeps the answer's HTTP status.
        [TestCase(false)]
        [TestCase(true)]
        public void AFailedParseLogsItsTypeAndKeyAndKeepsTheStatus(bool inBackground)
        {
            DownloadResult answered = new DownloadResult(DownloadResult.Success);
            answered.HttpStatus = 200;
            Action<object> parse = tree =>
            {
                Dictionary<string, object> profile = DataParser.ReadObject((Dictionary<string, object>)tree, "profile");
                DataParser.ReadString(profile, "name");
            };
            DownloadResult delivered = null;
            Action<DownloadResult> deliver = result => delivered = result;
            DownloadResultCallback callback = inBackground ? DataParser.InBackground(parse, deliver) : DataParser.OnMainThread(parse, deliver);
            TestHost.BeginLogCapture();
            callback("{\"profile\":null}", answered);
            for (int i = 0; i < 6000 && (object)delivered == null; ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                if ((object)delivered == null)
                    Thread.Sleep(5);
            }
            string[] log = TestHost.EndLogCapture();
            Assert.That(delivered, Is.Not.Null);
            Assert.That(delivered == DownloadResult.Failed, Is.True);
            Assert.That(delivered.HttpStatus, Is.EqualTo(200));
            Assert.That(log.Count(line => line.Contains(DataParser.ParseFailedText + "NullReferenceException" +
                DataParser.ParseFailedKeyText + "name" + DataParser.ParseFailedKeyEnd)), Is.EqualTo(1), string.Join("\n", log));
        }
    }
}
