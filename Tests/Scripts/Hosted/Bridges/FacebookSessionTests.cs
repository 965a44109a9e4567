using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins;
using Vintar.Plugins.Facebook;

namespace Nerra.Tests.Scripts.Hosted.Bridges
{
    // Every message a named script object receives, as "method|payload".
    public class SocialMessageRecorder : MonoBehaviour
    {
        public static List<string> Messages = new List<string>();

        public void OnFacebookSessionStateChanged(string p) { Messages.Add("state|" + p); }
        public void OnFacebookSessionDialogComplete(string p) { Messages.Add("dialog|" + p); }
        public void OnFacebookSessionRequestComplete(string p) { Messages.Add("request|" + p); }
    }

    // The social session, script and native halves, over the stand-in social client and a graph stand-in on
    // 127.0.0.1.
    [TestFixture]
    public class FacebookSessionTests
    {
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginIsSupported();
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginInit(string permissions, string audience,
            string gameObjectName, int cookie);
        [DllImport("__Internal")] static extern void _FacebookNerraPluginSetLoggingLevel(int level);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginOpenForRead();
        [DllImport("__Internal")] static extern void _FacebookNerraPluginClose(bool clearToken);
        [DllImport("__Internal")] static extern string _FacebookNerraPluginGetState();
        [DllImport("__Internal")] static extern string _FacebookNerraPluginGetAccessToken();
        [DllImport("__Internal")] static extern long _FacebookNerraPluginGetExpirationDate();
        [DllImport("__Internal")] static extern string _FacebookNerraPluginGetLoginType();
        [DllImport("__Internal")] static extern string _FacebookNerraPluginGetPermissions();
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginRequestNewReadPermissions(string permissions);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginRequestNewPublishPermissions(string permissions,
            string audience);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginShowDialog(string dialog, string parameters,
            int cookie);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginGraphRequest(string path, string parameters,
            string method, int cookie);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginUploadPhotoRequestWithImageData(byte[] bytes,
            int length, string path, string caption, int cookie);
        [DllImport("__Internal")] static extern bool _FacebookNerraPluginUploadPhotoRequestWithFile(string file,
            string path, string caption, int cookie);
        [DllImport("__Internal")] static extern void _FacebookNerraPluginTest();

        const string Token = SocialStandIn.Token;
        const long FarFuture = SocialStandIn.FarFuture;
        const string Boundary = "--nerra-social-part-boundary";
        List<string> states;
        GameObject recorder;

        [SetUp]
        public void SetUp()
        {
            SocialStandIn.Reset();
            states = new List<string>();
            FacebookSession.StateChanged += Record;
            SocialMessageRecorder.Messages.Clear();
        }

        [TearDown]
        public void TearDown()
        {
            FacebookSession.StateChanged -= Record;
            if (recorder != null)
                NerraEngine.Object.DestroyImmediate(recorder);
            ForgetScriptSession();
            TestSocial.Reset();
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        void Record(FacebookSession.State state, FacebookError error)
        {
            states.Add(error == null ? state.ToString() : state + " " + error.Category);
        }

        static void ForgetScriptSession()
        {
            SocialStandIn.ForgetScriptSession();
        }

        static FacebookSessionReceiver ReceiverOf(FacebookSession session)
        {
            return SocialStandIn.ReceiverOf(session);
        }

        static int CookieOf(FacebookSession session)
        {
            return (int)typeof(FacebookSession).GetField("cookie", BindingFlags.NonPublic | BindingFlags.Instance)
                .GetValue(session);
        }

        static void Frame()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        static string ServeGraph(string target, int status, string body)
        {
            return SocialStandIn.ServeGraph(target, status, body);
        }

        static FacebookSession OpenGranted()
        {
            return SocialStandIn.OpenGranted();
        }

        [Test]
        public void OnAnOldSystemEveryEntryPointAnswersItsFailureAndNoMessageArrives()
        {
            TestSocial.SetSystemVersion("4.3");
            recorder = TestHost.AddScriptObject("SocialRecorder", typeof(SocialMessageRecorder));
            Assert.IsFalse(_FacebookNerraPluginIsSupported());
            Assert.IsFalse(FacebookSession.IsSupported);
            Assert.IsFalse(_FacebookNerraPluginInit("a,b", "FRIENDS", "SocialRecorder", 5));
            _FacebookNerraPluginSetLoggingLevel(0);
            Assert.IsFalse(_FacebookNerraPluginOpenForRead());
            _FacebookNerraPluginClose(true);
            Assert.IsNull(_FacebookNerraPluginGetState());
            Assert.IsNull(_FacebookNerraPluginGetAccessToken());
            Assert.AreEqual(-1L, _FacebookNerraPluginGetExpirationDate());
            Assert.IsNull(_FacebookNerraPluginGetLoginType());
            Assert.IsNull(_FacebookNerraPluginGetPermissions());
            Assert.IsFalse(_FacebookNerraPluginRequestNewReadPermissions("email"));
            Assert.IsFalse(_FacebookNerraPluginRequestNewPublishPermissions("publish_actions", "FRIENDS"));
            Assert.IsFalse(_FacebookNerraPluginShowDialog("feed", "{}", 7));
            Assert.IsFalse(_FacebookNerraPluginGraphRequest("me", "{}", "GET", 8));
            Assert.IsFalse(_FacebookNerraPluginUploadPhotoRequestWithImageData(new byte[] { 1, 2 }, 2, "me/photos", "", 9));
            Assert.IsFalse(_FacebookNerraPluginUploadPhotoRequestWithFile("/nonexistent", "me/photos", "", 10));
            _FacebookNerraPluginTest();
            TestHost.DrivenFrameLoop(3, 0.02f);
            CollectionAssert.IsEmpty(SocialMessageRecorder.Messages);
            Assert.AreEqual(-1, TestSocial.SessionAudience(), "no session was made");
            CollectionAssert.IsEmpty(TestSocial.LoggingBehaviors(), "the level was not applied");
            Assert.AreEqual(SessionAvailability.Unavailable, FacebookSession.PrepareActiveSession(true));
            Assert.IsNull(FacebookSession.ActiveSession);
        }

        [Test]
        public void PreparingWithoutCreateOnASupportedSystemAnswersNoSessionAndMakesNone()
        {
            Assert.IsTrue(FacebookSession.IsSupported);
            Assert.AreEqual(SessionAvailability.NoSession, FacebookSession.PrepareActiveSession(false));
            Assert.IsNull(FacebookSession.ActiveSession);
            Assert.AreEqual(-1, TestSocial.SessionAudience());
            Assert.AreEqual(SessionAvailability.LogInNeeded, FacebookSession.PrepareActiveSession(true));
            Assert.IsNotNull(FacebookSession.ActiveSession);
            Assert.AreEqual(SessionAvailability.LogInNeeded, FacebookSession.PrepareActiveSession(true));
        }

        [Test]
        public void TheAudienceNameGivesItsCodeOnlyInCapitalsAndConfigurationIsLockedWhileASessionExists()
        {
            Assert.AreEqual(20, TestSocial.BridgeAudience(), "the default before any session");
            FacebookSession.DefaultAudience = FacebookAudience.EVERYONE;
            FacebookSession.DefaultAudience = FacebookAudience.FRIENDS;
            FacebookSession session = FacebookSession.CreateActiveSession();
            Assert.IsNotNull(session);
            Assert.AreEqual(20, TestSocial.SessionAudience());
            Assert.Throws<InvalidOperationException>(() => FacebookSession.Permissions = "email");
            Assert.Throws<InvalidOperationException>(() => FacebookSession.AppId = "9");
            Assert.Throws<InvalidOperationException>(() => FacebookSession.DefaultAudience = FacebookAudience.ONLY_ME);
            Assert.AreEqual(FacebookSession.DefaultPermissions, FacebookSession.Permissions);
            Assert.AreEqual("public_profile,user_friends", _FacebookNerraPluginGetPermissions(), "asked for, none granted");

            Assert.IsTrue(_FacebookNerraPluginInit("a", "friends", "Nobody", 1));
            Assert.AreEqual(0, TestSocial.SessionAudience());
            Assert.IsTrue(_FacebookNerraPluginInit("a", "ONLY_ME", "Nobody", 1));
            Assert.AreEqual(10, TestSocial.SessionAudience());
        }

        [Test]
        public void WithoutAnAppIdNoSessionIsMade()
        {
            FacebookSession.AppId = "";
            Assert.Throws<InvalidOperationException>(() => FacebookSession.CreateActiveSession());
            Assert.AreEqual(-1, TestSocial.SessionAudience());
        }

        [Test]
        public void AGrantedLogInReportsCreatedOpeningOpenedAndAnEarlierSessionsCookieChangesNothing()
        {
            FacebookSession session = OpenGranted();
            CollectionAssert.AreEqual(new[] { "CREATED", "OPENING", "OPENED" }, states);
            Assert.AreEqual(Token, session.AccessToken);
            Assert.AreEqual("public_profile,user_friends,email", session.GrantedPermissions);
            Assert.AreEqual(FacebookLoginType.WEB_VIEW, session.LoginType);
            Assert.AreEqual(new DateTime(2100, 1, 1, 0, 0, 0, DateTimeKind.Utc), session.ExpirationDate);
            Assert.IsTrue(FacebookSession.IsActiveSessionOpen);

            string receiverName = ReceiverOf(session).gameObject.name;
            int earlier = CookieOf(session) - 1;
            states.Clear();
            TestHost.QueueSendMessage(receiverName, "OnFacebookSessionStateChanged",
                "{\"cookie\":" + earlier + ",\"state\":\"CLOSED\"}");
            Frame();
            CollectionAssert.IsEmpty(states);
            Assert.AreEqual(FacebookSession.State.OPENED, session.SessionState);
            // A malformed message is logged, not thrown.
            TestHost.BeginLogCapture();
            TestHost.QueueSendMessage(receiverName, "OnFacebookSessionStateChanged",
                "{\"cookie\":" + CookieOf(session) + ",\"state\":\"NO_SUCH_STATE\"}");
            Frame();
            string[] log = TestHost.EndLogCapture();
            CollectionAssert.IsEmpty(states);
            Assert.AreEqual(1, log.Count(line => line.Contains("FacebookSession: cannot read a native answer")), string.Join("\n", log));
        }

        [Test]
        public void CancelledAndFailedLogInsCloseWithTheirCategory()
        {
            object[][] cases = {
                new object[] { TestSocial.Cancel, 0, "CLOSED_LOGIN_FAILED CANCELED" },
                new object[] { TestSocial.Fail, 2, "CLOSED_LOGIN_FAILED AUTHENTICATION_REOPEN_SESSION" },
                new object[] { TestSocial.Fail, -2, "CLOSED_LOGIN_FAILED BAD_REQUEST" },
                new object[] { TestSocial.NoOutcome, 0, "CLOSED_LOGIN_FAILED CANCELED" },
            };
            foreach (object[] item in cases)
            {
                TestSocial.ScriptLogIn((int)item[0], null, 0, null, (int)item[1]);
                FacebookError error = null;
                Action<FacebookSession.State, FacebookError> keep = (s, e) => error = e;
                FacebookSession.StateChanged += keep;
                states.Clear();
                FacebookSession session = FacebookSession.CreateActiveSession();
                Assert.IsNotNull(session, item[2].ToString());
                session.OpenForRead();
                Frame();
                FacebookSession.StateChanged -= keep;
                CollectionAssert.AreEqual(new[] { "CREATED", "OPENING", item[2] }, states);
                Assert.AreEqual(2, error.Code, "the client's log-in failure code");
                Assert.AreEqual(error.Category == FacebookErrorCategory.AUTHENTICATION_REOPEN_SESSION,
                    FacebookSession.RequiresReopen(error));
                Assert.IsNull(session.AccessToken);
                Assert.IsNull(session.ExpirationDate);
            }
        }

        [Test]
        public void ANewSessionAfterACloseReportsTheClosedStateOnceAndDropsTheOldRequests()
        {
            FacebookSession session = OpenGranted();
            ServeGraph("/me", 200, "{\"id\":\"1\"}");
            bool called = false;
            Assert.IsTrue(session.GraphRequest("me", null, FacebookHttpMethod.GET, (r, e, c) => called = true));
            states.Clear();
            session.Close(false);
            FacebookSession next = FacebookSession.CreateActiveSession();
            Assert.IsNotNull(next);
            Assert.AreNotSame(session, next);
            CollectionAssert.AreEqual(new[] { "CLOSED", "CREATED_TOKEN_LOADED" }, states);
            Assert.IsTrue(TestSocial.RunUntilIdle());
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.IsFalse(called);
            CollectionAssert.AreEqual(new[] { "CLOSED", "CREATED_TOKEN_LOADED" }, states, "the old receiver's late CLOSED is dropped");
            Assert.AreEqual(SessionAvailability.CachedToken, FacebookSession.PrepareActiveSession(true));

            // A closed state already reported is not reported again.
            Assert.IsTrue(next.OpenForRead());
            Frame();
            Assert.AreEqual(FacebookSession.State.OPENED, next.SessionState, "a loaded token opens without a log-in");
            next.Close(true);
            Frame();
            states.Clear();
            FacebookSession third = FacebookSession.CreateActiveSession();
            CollectionAssert.AreEqual(new[] { "CREATED" }, states, "the token was cleared with the close");
            Assert.IsNull(third.AccessToken);
        }

        [Test]
        public void AGraphRequestCallsBackWithTheParsedAnswerAndANativeRefusalNever()
        {
            FacebookSession session = OpenGranted();
            ServeGraph("/me/friends?fields=id%2Cname&limit=2", 200,
                "{\"data\":[{\"id\":\"7\",\"name\":\"Ann\"},{\"id\":\"8\",\"name\":\"B\u00f6b\"}],\"n\":12}");
            Dictionary<string, object> result = null;
            FacebookError error = null;
            int calls = 0;
            Dictionary<string, object> parameters = new Dictionary<string, object> { { "fields", "id,name" }, { "limit", 2L } };
            Assert.IsTrue(session.GraphRequest("me/friends", parameters, FacebookHttpMethod.GET, (r, e, c) =>
            {
                ++calls;
                result = r;
                error = e;
            }));
            Assert.IsTrue(TestSocial.RunUntilIdle());
            Frame();
            Assert.AreEqual(1, calls);
            Assert.IsNull(error);
            Assert.AreEqual(12L, result["n"]);
            List<object> data = (List<object>)result["data"];
            Assert.AreEqual("B\u00f6b", ((Dictionary<string, object>)data[1])["name"]);
            string[] headers = TestWeb.RequestHeaders("/me/friends?fields=id%2Cname&limit=2");
            Assert.AreEqual("GET", headers[0]);
            CollectionAssert.Contains(headers, "Authorization: Bearer " + Token);

            // An HTTP failure reaches the callback as an error with the status.
            ServeGraph("/broken", 500, "{\"error\":{\"message\":\"down\"}}");
            Assert.IsTrue(session.GraphRequest("broken", null, FacebookHttpMethod.GET, (r, e, c) => { ++calls; result = r; error = e; }));
            Assert.IsTrue(TestSocial.RunUntilIdle());
            Frame();
            Assert.AreEqual(2, calls);
            Assert.IsNull(result);
            Assert.AreEqual(500, error.Code);
            Assert.AreEqual(FacebookErrorCategory.SERVER, error.Category);
            Assert.AreEqual("down", error.UserMessage);

            TestSocial.DropSession();
            TestHost.BeginLogCapture();
            Assert.IsFalse(session.GraphRequest("me", null, FacebookHttpMethod.GET, (r, e, c) => ++calls));
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains("FacebookSession: the graph request was refused")), string.Join("\n", log));
            Assert.IsTrue(TestSocial.RunUntilIdle());
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.AreEqual(2, calls);
        }

        [Test]
        public void WithoutAGraphAddressARequestCompletesWithAnErrorObject()
        {
            FacebookSession session = OpenGranted();
            FacebookError error = null;
            bool called = false;
            Assert.IsTrue(session.GraphRequest("me", null, FacebookHttpMethod.GET, (r, e, c) => { called = true; error = e; }));
            Assert.IsTrue(TestSocial.RunUntilIdle());
            Frame();
            Assert.IsTrue(called);
            Assert.IsNotNull(error);
            Assert.AreEqual(FacebookErrorCategory.OTHER, error.Category);
        }

        [Test]
        public void DialogsAnswerTheResultAddressQueryDecodedOrNull()
        {
            FacebookSession session = OpenGranted();
            object[][] cases = {
                new object[] { null, null },
                new object[] { "fbconnect://success?a=1&b=x%20y", "a=1;b=x y" },
                new object[] { "fbconnect://success?post_id=5_6&flag&e=%C3%A9%zz", "e=\u00e9%zz;post_id=5_6" },
            };
            foreach (object[] item in cases)
            {
                TestSocial.SetDialogResult((string)item[0]);
                bool called = false;
                Dictionary<string, object> result = new Dictionary<string, object>();
                Assert.IsTrue(session.ShowDialog("feed", new Dictionary<string, object> { { "link", "http://x/" } },
                    (r, e) => { called = true; result = r; }));
                Frame();
                Assert.IsTrue(called, "" + item[0]);
                if (item[1] == null)
                    Assert.IsNull(result);
                else
                    Assert.AreEqual(item[1], string.Join(";", result.Select(pair => pair.Key + "=" + pair.Value).ToArray()));
            }
            Assert.AreEqual("feed {\"link\":\"http://x/\"}", TestSocial.DialogsShown()[0]);

            // Parameters that are not JSON are logged and refused, those that are not an object only refused.
            TestSystemLog.Begin();
            Assert.IsFalse(_FacebookNerraPluginShowDialog("feed", "{\"a\":", 0));
            Assert.IsFalse(_FacebookNerraPluginShowDialog("feed", "[1]", 0));
            Assert.IsFalse(_FacebookNerraPluginGraphRequest("me", "nope", "GET", 0));
            Assert.IsFalse(_FacebookNerraPluginGraphRequest("me", "\"text\"", "GET", 0));
            string[] lines = TestSystemLog.End();
            Assert.AreEqual(1, lines.Count(line => line.Contains("_FacebookNerraPluginShowDialog: error in params JSON")));
            Assert.AreEqual(1, lines.Count(line => line.Contains("_FacebookNerraPluginGraphRequest: error in params JSON")));
            Assert.AreEqual(cases.Length, TestSocial.DialogsShown().Length, "refused parameters show no dialog");
        }

        [Test]
        public void OpeningTimesOutOnlyAfterTenFocusedSecondsAndKeepsTheToken()
        {
            FacebookSession first = OpenGranted();
            first.Close(false);
            Frame();
            TestSocial.ScriptLogIn(TestSocial.NoAnswer, null, 0, null, 0);
            FacebookSession session = FacebookSession.CreateActiveSession();
            Assert.AreEqual(FacebookSession.State.CREATED_TOKEN_LOADED, session.SessionState);
            Assert.IsFalse(ReceiverOf(session).HasFocus, "no focus news yet");
            List<bool> results = new List<bool>();
            FacebookSession.OpenWithTimeout(session, ok => results.Add(ok), 10f);
            TestShell.ResignActive();
            TestHost.DrivenFrameLoop(600, 0.1f);
            TestHost.DrivenFrameLoop(1, 60f);
            TestShell.BecomeActive();
            Assert.IsTrue(ReceiverOf(session).HasFocus);
            TestHost.DrivenFrameLoop(98, 0.1f);
            CollectionAssert.IsEmpty(results, "the minute away and the long frame do not count");
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(4, 0.1f);
            string[] log = TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new[] { false }, results);
            Assert.AreEqual(1, log.Count(line => line.Contains("FacebookSession: opening the session timed out")), string.Join("\n", log));
            Assert.AreEqual(FacebookSession.State.CLOSED, session.SessionState);

            FacebookSession next = FacebookSession.CreateActiveSession();
            Assert.AreEqual(FacebookSession.State.CREATED_TOKEN_LOADED, next.SessionState, "the token was kept");
            Assert.AreEqual(Token, next.AccessToken);

            // An open session answers true at once; a granted open in time answers true.
            TestSocial.ScriptLogIn(TestSocial.Grant, Token, FarFuture, null, 0);
            FacebookSession.OpenWithTimeout(next, ok => results.Add(ok), 10f);
            TestHost.DrivenFrameLoop(3, 0.1f);
            FacebookSession.OpenWithTimeout(next, ok => results.Add(ok), 10f);
            TestHost.DrivenFrameLoop(1, 0.1f);
            CollectionAssert.AreEqual(new[] { false, true, true }, results);
        }

        [Test]
        public void TheExpirationDateOfSecondZeroIsTheEpochAndWithoutTokenNull()
        {
            TestSocial.ScriptLogIn(TestSocial.Grant, Token, 0, null, 0);
            FacebookSession session = FacebookSession.CreateActiveSession();
            Assert.IsNull(session.ExpirationDate, "no token yet");
            session.OpenForRead();
            Frame();
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc), session.ExpirationDate);
            Assert.AreEqual(DateTimeKind.Utc, session.ExpirationDate.Value.Kind);
        }

        // The picture part of the stand-in's multipart upload body.
        static byte[] PicturePart(byte[] body)
        {
            string text = Encoding.GetEncoding("iso-8859-1").GetString(body);
            int header = text.IndexOf("name=\"picture\"");
            Assert.GreaterOrEqual(header, 0, text.Substring(0, Math.Min(200, text.Length)));
            int start = text.IndexOf("\r\n\r\n", header) + 4;
            int end = text.IndexOf("\r\n" + Boundary, start);
            return body.Skip(start).Take(end - start).ToArray();
        }

        [Test]
        public void ATextureUploadSendsPngBytesOfItsSizeAndAMissingFileIsRefused()
        {
            FacebookSession session = OpenGranted();
            ServeGraph("/me/photos", 200, "{\"id\":\"p1\"}");
            Texture2D texture = new Texture2D(5, 3, TextureFormat.RGBA32, false);
            Dictionary<string, object> result = null;
            Assert.IsTrue(session.UploadPhoto(texture, null, "a caption", (r, e, c) => result = r));
            Assert.IsTrue(TestSocial.RunUntilIdle());
            Frame();
            Assert.AreEqual("p1", result["id"]);
            Assert.AreEqual("POST", TestWeb.RequestHeaders("/me/photos")[0]);
            byte[] body = TestWeb.RequestBody("/me/photos");
            Texture2D decoded = new Texture2D(1, 1);
            Assert.IsTrue(decoded.LoadImage(PicturePart(body)));
            Assert.AreEqual(5, decoded.width);
            Assert.AreEqual(3, decoded.height);
            StringAssert.Contains("name=\"caption\"\r\n\r\na caption\r\n", Encoding.UTF8.GetString(body));

            // A file of PNG bytes goes as it is; a missing file is refused with the bridge's line.
            string file = Path.Combine(Path.GetTempPath(), "social-upload-" + Guid.NewGuid().ToString("N") + ".png");
            byte[] png = texture.EncodeToPNG();
            File.WriteAllBytes(file, png);
            result = null;
            Assert.IsTrue(session.UploadPhotoFile(file, "me/photos", "", (r, e, c) => result = r));
            Assert.IsTrue(TestSocial.RunUntilIdle());
            Frame();
            File.Delete(file);
            Assert.IsNotNull(result);
            CollectionAssert.AreEqual(png, PicturePart(TestWeb.RequestBody("/me/photos")));
            StringAssert.DoesNotContain("name=\"caption\"", Encoding.UTF8.GetString(TestWeb.RequestBody("/me/photos")));

            TestSystemLog.Begin();
            TestHost.BeginLogCapture();
            bool called = false;
            Assert.IsFalse(session.UploadPhotoFile(file, "me/photos", "", (r, e, c) => called = true));
            string[] log = TestHost.EndLogCapture();
            string[] lines = TestSystemLog.End();
            Assert.AreEqual(1, lines.Count(line => line.Contains("_FacebookNerraPluginUploadPhotoRequestWithFile: Could not read file")));
            Assert.AreEqual(1, log.Count(line => line.Contains("FacebookSession: the photo upload was refused")));
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.IsFalse(called);
        }

        [Test]
        public void NoSystemLogLineOfAGrantedRunHoldsTheTokenAtTheMostVerboseLevel()
        {
            TestSystemLog.Begin();
            FacebookSession.SetLoggingLevel(0);
            CollectionAssert.Contains(TestSocial.LoggingBehaviors(), "include_access_tokens");
            FacebookSession session = OpenGranted();
            ServeGraph("/me", 200, "{\"id\":\"1\"}");
            session.GraphRequest("me", null, FacebookHttpMethod.GET, (r, e, c) => { });
            session.RequestNewReadPermissions("user_photos");
            Assert.IsTrue(TestSocial.RunUntilIdle());
            Frame();
            Assert.AreEqual(Token, session.AccessToken);
            StringAssert.Contains("user_photos", session.GrantedPermissions);
            session.Close(false);
            Frame();
            string[] lines = TestSystemLog.End();
            Assert.IsTrue(lines.Any(line => line.Contains("FacebookNerraPluginInit(permissions = \"public_profile,user_friends\"")),
                string.Join("\n", lines));
            Assert.IsTrue(lines.Any(line => line.Contains("FacebookNerraPluginOpenForRead()")));
            Assert.IsTrue(lines.Any(line => line.Contains("FacebookNerraPluginClose(clearToken = false)")));
            Assert.IsTrue(lines.Count(line => line.Contains("FacebookNerraPlugin onStatusCallback")) >= 3);
            Assert.IsTrue(lines.Any(line => line.Contains("SocialClient fb_requests")));
            foreach (string line in lines)
                StringAssert.DoesNotContain("SECRET", line);
            string cache = File.ReadAllText(TestSocial.TokenCachePath());
            StringAssert.Contains(Token, cache, "the cache keeps the token for the next start");

            // At the default level the bridge writes no trace line.
            FacebookSession.SetLoggingLevel(5);
            TestSystemLog.Begin();
            FacebookSession.CreateActiveSession().OpenForRead();
            lines = TestSystemLog.End();
            Assert.IsFalse(lines.Any(line => line.Contains("FacebookNerraPluginInit(")));
            CollectionAssert.IsEmpty(TestSocial.LoggingBehaviors());
        }
    }
}
