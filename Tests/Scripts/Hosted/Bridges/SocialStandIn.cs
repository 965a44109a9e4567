using System.Reflection;
using System.Text;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Facebook;

namespace Nerra.Tests.Scripts.Hosted.Bridges
{
    // The social session tests' shared steps over the stand-in client and the loopback graph server.
    public static class SocialStandIn
    {
        public const string Token = "tok-SECRET-4711";
        public const long FarFuture = 4102444800;   // 2100-01-01

        // The scripts' session and its receiver go, as in a new process.
        public static void ForgetScriptSession()
        {
            FieldInfo active = typeof(FacebookSession).GetField("activeSession", BindingFlags.NonPublic | BindingFlags.Static);
            FacebookSession session = (FacebookSession)active.GetValue(null);
            if (session != null)
            {
                FacebookSessionReceiver receiver = ReceiverOf(session);
                if (receiver != null)
                    NerraEngine.Object.DestroyImmediate(receiver.gameObject);
            }
            active.SetValue(null, null);
        }

        // The client and the scripts' session as new, with an application id.
        public static void Reset()
        {
            ForgetScriptSession();
            TestSocial.Reset();
            TestHost.DrivenFrameLoop(1, 0.02f);
            FacebookSession.AppId = "1234";
            FacebookSession.Permissions = FacebookSession.DefaultPermissions;
            FacebookSession.DefaultAudience = FacebookAudience.FRIENDS;
        }

        public static FacebookSessionReceiver ReceiverOf(FacebookSession session)
        {
            return (FacebookSessionReceiver)typeof(FacebookSession)
                .GetField("receiver", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(session);
        }

        public static void Frame()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        // Requests on their way are answered and their answers delivered, a few rounds deep.
        public static void Settle()
        {
            for (int round = 0; round < 4; ++round)
            {
                Assert.IsTrue(TestSocial.RunUntilIdle());
                Frame();
            }
        }

        // The graph stand-in serves the body at the path; answers the graph address ("http://127.0.0.1:port/").
        public static string ServeGraph(string target, int status, string body)
        {
            return ServeGraph(target, status, Encoding.UTF8.GetBytes(body));
        }

        public static string ServeGraph(string target, int status, byte[] body)
        {
            string url = TestWeb.Serve(target, status, body);
            string address = url.Substring(0, url.Length - target.Length) + "/";
            TestSocial.SetGraphAddress(address);
            return address;
        }

        // A session opened with a granted token.
        public static FacebookSession OpenGranted()
        {
            TestSocial.ScriptLogIn(TestSocial.Grant, Token, FarFuture, "public_profile,user_friends,email", 0);
            FacebookSession session = FacebookSession.CreateActiveSession();
            Assert.IsTrue(session.OpenForRead());
            Frame();
            Assert.AreEqual(FacebookSession.State.OPENED, session.SessionState);
            return session;
        }
    }
}
