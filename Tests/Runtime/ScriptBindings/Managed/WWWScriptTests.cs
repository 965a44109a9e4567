using System;
using System.Collections;
using System.Reflection;
using System.Threading;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // A script that downloads the way game scripts do: a request yielded from a coroutine.
    public class Downloader : MonoBehaviour
    {
        public WWW request;
        public bool resumed;
        public string errorOnResume = "not resumed";
        public Texture2D textureOnResume;

        public IEnumerator Fetch(string url)
        {
            request = new WWW(url);
            yield return request;
            resumed = true;
            errorOnResume = request.error;
            textureOnResume = request.texture;
        }
    }

    [TestFixture]
    public class WWWScriptTests
    {
        // Turns the run loop (the transfer) and the player loop (the coroutine) until done answers true;
        // false after many turns.
        static bool TurnUntil(Func<bool> done)
        {
            for (int turn = 0; turn < 5000; ++turn)
            {
                if (done())
                    return true;
                Turn(1);
            }
            return done();
        }

        static void Turn(int turns)
        {
            for (int turn = 0; turn < turns; ++turn)
            {
                TestShell.RunLoopOnce();
                TestHost.DrivenFrameLoop(1, 0.02f);
                Thread.Sleep(2);
            }
        }

        static byte[] ImageBody(int width, int height)
        {
            byte[] rgba = new byte[width * height * 4];
            for (int i = 0; i < rgba.Length; ++i)
                rgba[i] = (byte)(i * 11);
            return TestImages.EncodePNG(rgba, width, height);
        }

        [Test]
        public void ACoroutineYieldingARequestGoesOnOnceTheBodyIsIn()
        {
            GameObject holder = TestHost.AddScriptObject("Downloader", typeof(Downloader));
            Downloader script = holder.GetComponent<Downloader>();
            const string path = "/gated/image.png";
            string url = TestWeb.ServeGated(path, ImageBody(5, 3));
            script.StartCoroutine(script.Fetch(url));

            // The server has the request and half the body: the coroutine still waits.
            Assert.IsTrue(TurnUntil(() => TestWeb.RequestHeaders(path).Length > 0));
            Turn(30);
            Assert.IsFalse(script.resumed);

            TestWeb.OpenGate(path);
            Assert.IsTrue(TurnUntil(() => script.resumed));
            Assert.AreEqual(2, TestWeb.GateOutcome(path));
            Assert.IsNull(script.errorOnResume);
            Assert.AreEqual(new[] { 5, 3, 5, 1 }, TestImages.TextureState(script.textureOnResume));

            // Every read makes a new readable texture of the download.
            Texture2D first = script.request.texture, second = script.request.texture;
            Assert.AreNotEqual(first.GetInstanceID(), second.GetInstanceID());
            Assert.AreNotEqual(script.textureOnResume.GetInstanceID(), first.GetInstanceID());
            Assert.AreEqual(TestImages.TexturePixels(first), TestImages.TexturePixels(second));
            Assert.AreEqual(new[] { 5, 3, 5, 1 }, TestImages.TextureState(second));

            script.request.Dispose();
            foreach (Texture2D texture in new[] { first, second, script.textureOnResume })
                NerraEngine.Object.DestroyImmediate(texture);
            NerraEngine.Object.DestroyImmediate(holder);
        }

        [Test]
        public void DisposingARunningRequestClosesItsConnectionAndLaterReadsRaise()
        {
            const string path = "/gated/held";
            WWW www = new WWW(TestWeb.ServeGated(path, new byte[20000]));
            Assert.IsTrue(TurnUntil(() => TestWeb.RequestHeaders(path).Length > 0));
            Assert.AreEqual(0, TestWeb.GateOutcome(path));
            // The placeholder while the body is still coming.
            Texture2D early = www.texture;
            Assert.AreEqual(new[] { 8, 8, 3, 1 }, TestImages.TextureState(early));
            NerraEngine.Object.DestroyImmediate(early);

            www.Dispose();
            Assert.AreEqual(0, TestWeb.ReferenceCount(www));
            Assert.IsTrue(TurnUntil(() => TestWeb.GateOutcome(path) != 0));
            Assert.AreEqual(1, TestWeb.GateOutcome(path), "the server saw the client close");

            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { string e = www.error; });
            Assert.AreEqual("WWW class has already been disposed.", raised.Message);
            raised = Assert.Throws<NullReferenceException>(() => { Texture2D t = www.texture; });
            Assert.AreEqual("WWW class has already been disposed.", raised.Message);
            www.Dispose();
        }

        [Test]
        public void YieldInstructionsKeepOnlyWhatTheEngineReads()
        {
            const BindingFlags Fields = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
            FieldInfo[] seconds = typeof(WaitForSeconds).GetFields(Fields);
            Assert.AreEqual(1, seconds.Length);
            Assert.AreEqual(typeof(float), seconds[0].FieldType);
            foreach (float time in new[] { -1f, 0f, 2.5f })
                Assert.AreEqual(time, (float)seconds[0].GetValue(new WaitForSeconds(time)));
            Assert.AreEqual(0, typeof(WaitForEndOfFrame).GetFields(Fields).Length);
            Assert.AreEqual(0, typeof(WaitForFixedUpdate).GetFields(Fields).Length);
            FieldInfo[] request = typeof(WWW).GetFields(Fields);
            Assert.AreEqual(1, request.Length);
            Assert.AreEqual(typeof(IntPtr), request[0].FieldType);
            Assert.IsTrue(typeof(IDisposable).IsAssignableFrom(typeof(WWW)));
        }
    }
}
