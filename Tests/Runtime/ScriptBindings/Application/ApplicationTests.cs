using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The application calls without a managed form of their own are reached as the managed API will reach them.
    static class ApplicationCalls
    {
        const BindingFlags Static = BindingFlags.Static | BindingFlags.NonPublic | BindingFlags.Public;

        // The internal call itself where a managed form of the same name takes fewer arguments.
        public static object Call(string name, params object[] arguments)
        {
            MethodInfo method = null;
            foreach (MethodInfo candidate in typeof(Application).GetMethods(Static))
            {
                if (candidate.Name == name && candidate.GetParameters().Length == arguments.Length &&
                    (method == null || !candidate.IsPublic))
                    method = candidate;
            }
            Assert.IsNotNull(method, name);
            try
            {
                return method.Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        public static AsyncOperation LoadLevelAsync(string name, int index, bool additive)
        {
            return (AsyncOperation)Call("LoadLevelAsync", name, index, additive, false);
        }

        public static void InternalDestroy(AsyncOperation operation)
        {
            MethodInfo method = typeof(AsyncOperation).GetMethod("InternalDestroy",
                BindingFlags.Instance | BindingFlags.NonPublic);
            method.Invoke(operation, null);
        }

        // Frames until the operation's native work is done and no level load is left; false when that
        // never comes.
        public static bool RunUntilDone(AsyncOperation operation)
        {
            for (int frame = 0; frame < 500; ++frame)
            {
                if (TestHost.AsyncOperationState(operation) == 1 && !Application.isLoadingLevel)
                    return true;
                TestHost.DrivenFrameLoop(1, 0.02f);
            }
            return false;
        }

        public static bool HasGameObject(string name)
        {
            foreach (NerraEngine.Object gameObject in TestHost.LoadedObjectsOfClass("GameObject"))
            {
                if (gameObject.name == name)
                    return true;
            }
            return false;
        }

        public static bool Logged(string[] messages, string text)
        {
            foreach (string message in messages)
            {
                if (message.Contains(text))
                    return true;
            }
            return false;
        }
    }

    [TestFixture]
    public class ApplicationFactsTests
    {
        [Test]
        public void ThePlayerGivesItsFixedAnswers()
        {
            Assert.IsFalse(Application.isEditor);
            Assert.IsFalse(Application.isWebPlayer);
            Assert.AreEqual(8, Application.platform);
            Assert.AreEqual("4.5.5z1", Application.nerraVersion);
            Assert.IsFalse(Application.webSecurityEnabled);
            Assert.AreEqual("", Application.webSecurityHostUrl);
            Assert.AreEqual(0, Application.streamedBytes);
            Assert.AreEqual("", Application.srcValue);
            Assert.AreEqual("", Application.absoluteURL);
            Assert.AreEqual(1.0f, (float)ApplicationCalls.Call("GetStreamProgressForLevelByName", "Nowhere"));
            Assert.IsTrue(Application.isPlaying);
            // The sample scene, the host's two levels and the data's seven stage scenes.
            Assert.AreEqual(10, Application.levelCount);
        }

        [Test]
        public void VersionsAreComparedInTheirNumericForm()
        {
            int current = (int)ApplicationCalls.Call("GetNumericNerraVersion", "4.5.5z1");
            int older = (int)ApplicationCalls.Call("GetNumericNerraVersion", "4.5.4f1");
            Assert.AreNotEqual(0, current);
            Assert.Greater(current, older);
            Assert.AreNotEqual(0, (int)ApplicationCalls.Call("GetBuildNerraVersion"));
        }

        [Test]
        public void ThePlayersFoldersExist()
        {
            StringAssert.EndsWith("/Data", Application.dataPath);
            Assert.AreEqual(Application.dataPath + "/Raw", Application.streamingAssetsPath);
            Assert.IsTrue(Directory.Exists(Application.dataPath));
            Assert.IsTrue(Directory.Exists(Application.persistentDataPath), Application.persistentDataPath);
            Assert.IsTrue(Directory.Exists(Application.temporaryCachePath), Application.temporaryCachePath);
            Assert.AreNotEqual(Application.persistentDataPath, Application.temporaryCachePath);
        }

        [Test]
        public void StreamProgressAndLoadabilityFollowTheBuildsLevels()
        {
            int count = Application.levelCount;
            int[] indices = { -1, 0, 1, count - 1, count };
            float[] progress = { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f };
            for (int i = 0; i < indices.Length; ++i)
            {
                Assert.AreEqual(progress[i], Application.GetStreamProgressForLevel(indices[i]), "index " + indices[i]);
                Assert.AreEqual(progress[i] == 1.0f, Application.CanStreamedLevelBeLoaded(indices[i]),
                    "index " + indices[i]);
            }
            Assert.IsTrue((bool)ApplicationCalls.Call("CanStreamedLevelBeLoadedByName", "arena"));
            Assert.IsFalse((bool)ApplicationCalls.Call("CanStreamedLevelBeLoadedByName", "Nowhere"));
            Assert.IsFalse((bool)ApplicationCalls.Call("CanStreamedLevelBeLoadedByName", "Downloaded"));
            Assert.IsTrue(TestHost.OpenStreamedLevelArchive("Downloaded", "DownloadedRoot"));
            Assert.IsTrue((bool)ApplicationCalls.Call("CanStreamedLevelBeLoadedByName", "Downloaded"));
        }

        [Test]
        public void QuitThenCancelQuitInOneFrameLeavesNoQuitRequest()
        {
            Assert.IsFalse(TestHost.QuitRequested());
            Application.Quit();
            Assert.IsTrue(TestHost.QuitRequested());
            Application.CancelQuit();
            Assert.IsFalse(TestHost.QuitRequested());
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsFalse(TestHost.QuitRequested());
        }

        [Test]
        public void SettingsRoundTrip()
        {
            int rate = Application.targetFrameRate;
            bool background = Application.runInBackground;
            try
            {
                Application.targetFrameRate = 45;
                Assert.AreEqual(45, Application.targetFrameRate);
                Application.runInBackground = !background;
                Assert.AreEqual(!background, Application.runInBackground);
                Application.runInBackground = background;
                Assert.AreEqual(background, Application.runInBackground);
            }
            finally
            {
                Application.targetFrameRate = rate;
                Application.runInBackground = background;
            }
        }

        [Test]
        public void TurningRunInBackgroundOnResumesAPausedPlayer()
        {
            bool background = Application.runInBackground;
            try
            {
                Application.runInBackground = false;
                TestHost.ShellPause(true);
                Assert.AreNotEqual(0, TestHost.PlayerPause());
                Application.runInBackground = false;
                Assert.AreNotEqual(0, TestHost.PlayerPause());
                Application.runInBackground = true;
                Assert.AreEqual(0, TestHost.PlayerPause());
            }
            finally
            {
                TestHost.ShellPause(false);
                Application.runInBackground = background;
            }
        }

        [Test]
        public void AnExternalCallIsLoggedAndNotRun()
        {
            TestHost.BeginLogCapture();
            ApplicationCalls.Call("Internal_ExternalCall", "alert('hi');");
            string[] messages = TestHost.EndLogCapture();
            Assert.IsTrue(ApplicationCalls.Logged(messages, "External Call: alert('hi');"), string.Join("|", messages));
        }

        [Test]
        public void OnlyWebAndMailAddressesReachTheOpener()
        {
            TestHost.UseURLOpener("true");
            TestHost.BeginLogCapture();
            string[] urls = { "https://example.invalid/page", "HTTP://example.invalid/", "mailto:someone@example.invalid",
                "file:///etc/passwd", "x-desktop-handler:run", "javascript:alert(1)", "no scheme at all" };
            foreach (string url in urls)
                Application.OpenURL(url);
            string[] messages = TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new string[] { urls[0], urls[1], urls[2] }, TestHost.OpenedURLs());
            Assert.IsTrue(ApplicationCalls.Logged(messages, "file:///etc/passwd"), string.Join("|", messages));
        }
    }

    [TestFixture]
    public class ScreenshotCallTests
    {
        static int PngWidth(string path)
        {
            byte[] bytes = File.ReadAllBytes(path);
            Assert.Greater(bytes.Length, 24, path);
            return (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19];
        }

        [Test]
        public void TheFactorIsClampedOnTheWayToTheScreenshotStep()
        {
            int[] factors = { 40, -3, 0, 2 };
            int[] used = { 16, 0, 0, 2 };
            for (int i = 0; i < factors.Length; ++i)
            {
                string name = "factor" + i + ".png";
                Application.CaptureScreenshot(name, factors[i]);
                int reads = TestHost.CaptureQueuedScreenshot(2, 2);
                int tiles = used[i] < 2 ? 1 : used[i];
                Assert.AreEqual(tiles * tiles, reads, "factor " + factors[i]);
                string path = Path.Combine(Application.persistentDataPath, name);
                Assert.IsTrue(File.Exists(path), path);
                Assert.AreEqual(2 * tiles, PngWidth(path), "factor " + factors[i]);
            }
        }

        [Test]
        public void ALaterRequestReplacesAnUnfinishedOne()
        {
            Application.CaptureScreenshot("replaced.png", 0);
            Application.CaptureScreenshot("kept.png", 0);
            Assert.AreEqual(1, TestHost.CaptureQueuedScreenshot(2, 2));
            Assert.IsFalse(File.Exists(Path.Combine(Application.persistentDataPath, "replaced.png")));
            Assert.IsTrue(File.Exists(Path.Combine(Application.persistentDataPath, "kept.png")));
        }

        [Test]
        public void NamesThatLeaveTheDocumentsFolderAreRefused()
        {
            string[] names = { "../x.png", "shots/../../x.png", "..", "a/.." };
            foreach (string name in names)
            {
                TestHost.BeginLogCapture();
                Application.CaptureScreenshot(name, 0);
                string[] messages = TestHost.EndLogCapture();
                Assert.AreEqual(0, TestHost.CaptureQueuedScreenshot(2, 2), name);
                Assert.IsTrue(ApplicationCalls.Logged(messages, "would leave the documents folder"), name);
            }
            Assert.IsFalse(File.Exists(Path.Combine(Path.GetDirectoryName(Application.persistentDataPath), "x.png")));
            // A name that only looks alike stays inside.
            Application.CaptureScreenshot("..shot.png", 0);
            Assert.AreEqual(1, TestHost.CaptureQueuedScreenshot(2, 2));
            Assert.IsTrue(File.Exists(Path.Combine(Application.persistentDataPath, "..shot.png")));
        }
    }

    [TestFixture]
    public class LogCallbackBridgeTests
    {
        struct Received
        {
            public string message;
            public string stackTrace;
            public LogType type;
        }

        readonly List<Received> received = new List<Received>();

        void Handler(string message, string stackTrace, LogType type)
        {
            if (!message.StartsWith("bridge:"))
                return;
            Received entry;
            entry.message = message;
            entry.stackTrace = stackTrace;
            entry.type = type;
            lock (received)
                received.Add(entry);
        }

        List<string> Messages()
        {
            List<string> messages = new List<string>();
            lock (received)
            {
                foreach (Received entry in received)
                    messages.Add(entry.message);
            }
            return messages;
        }

        [SetUp]
        public void Forget()
        {
            lock (received)
                received.Clear();
        }

        [TearDown]
        public void Remove()
        {
            Application.SetLogCallback(null);
        }

        [Test]
        public void TheEngineCallsTheManagedCallbackWithMessageTraceAndType()
        {
            Application.SetLogCallback(Handler);
            Debug.Log("bridge: hello");
            Debug.LogWarning("bridge: careful");
            TestHost.LogNativeWarning("bridge: low health");
            CollectionAssert.AreEqual(new string[] { "bridge: hello", "bridge: careful", "bridge: low health" },
                Messages());
            LogType[] types = { LogType.Log, LogType.Warning, LogType.Warning };
            for (int i = 0; i < types.Length; ++i)
            {
                Assert.AreEqual(types[i], received[i].type, received[i].message);
                Assert.IsNotNull(received[i].stackTrace, received[i].message);
            }

            Application.SetLogCallback(null);
            Debug.Log("bridge: after removal");
            TestHost.LogNativeWarning("bridge: after removal");
            Assert.AreEqual(3, received.Count);
        }

        [Test]
        public void TheEngineReachesTheStoredHandlerOnly()
        {
            MethodInfo call = typeof(Application).GetMethod("CallLogCallback", BindingFlags.Static | BindingFlags.NonPublic);
            Application.SetLogCallback(Handler);
            call.Invoke(null, new object[] { "bridge: direct", "trace", LogType.Exception });
            Application.SetLogCallback(null);
            call.Invoke(null, new object[] { "bridge: nobody", "trace", LogType.Exception });
            CollectionAssert.AreEqual(new string[] { "bridge: direct" }, Messages());
            Assert.AreEqual("trace", received[0].stackTrace);
            Assert.AreEqual(LogType.Exception, received[0].type);
        }

        [Test]
        public void OtherThreadsReachTheCallbackOnlyWhenThreadedAndAttached()
        {
            Application.SetLogCallback(Handler);
            TestHost.LogFromThread("bridge: not threaded", true);
            Application.SetLogCallbackThreaded(Handler);
            TestHost.LogFromThread("bridge: threaded", true);
            TestHost.LogFromThread("bridge: unattached", false);
            CollectionAssert.AreEqual(new string[] { "bridge: threaded" }, Messages());
        }
    }

    [TestFixture]
    public class UserAuthorizationCallTests
    {
        // Camera and microphone are granted from the start; bit 4 has to be asked for.
        const int Unasked = 4;

        [Test]
        public void ASecondRequestWhilePendingIsLoggedAndFinishedAndBothRelease()
        {
            Assert.IsTrue(Application.HasUserAuthorization(3));
            AsyncOperation granted = Application.RequestUserAuthorization(1);
            Assert.AreEqual(1, TestHost.AsyncOperationState(granted));

            AsyncOperation pending = Application.RequestUserAuthorization(Unasked);
            Assert.AreEqual(0, TestHost.AsyncOperationState(pending));
            Assert.AreEqual(Unasked, (int)ApplicationCalls.Call("GetUserAuthorizationRequestMode_Internal"));
            TestHost.BeginLogCapture();
            AsyncOperation second = Application.RequestUserAuthorization(Unasked);
            string[] messages = TestHost.EndLogCapture();
            Assert.IsTrue(ApplicationCalls.Logged(messages, "A RequestUserAuthorization is already pending."));
            Assert.AreEqual(1, TestHost.AsyncOperationState(second));

            ApplicationCalls.Call("ReplyToUserAuthorizationRequest", true, false);
            Assert.AreEqual(1, TestHost.AsyncOperationState(pending));
            Assert.IsTrue(Application.HasUserAuthorization(Unasked | 1));
            Assert.AreEqual(0, (int)ApplicationCalls.Call("GetUserAuthorizationRequestMode_Internal"));

            foreach (AsyncOperation operation in new AsyncOperation[] { granted, pending, second })
            {
                Assert.AreEqual(1, TestHost.AsyncOperationReferences(operation));
                ApplicationCalls.InternalDestroy(operation);
                Assert.AreEqual(-1, TestHost.AsyncOperationState(operation));
            }
        }

        [Test]
        public void ReleasingAnOperationWithoutNativeWorkIsQuiet()
        {
            AsyncOperation made = new AsyncOperation();
            TestHost.BeginLogCapture();
            ApplicationCalls.InternalDestroy(made);
            ApplicationCalls.InternalDestroy(made);
            AsyncOperation granted = Application.RequestUserAuthorization(1);
            ApplicationCalls.InternalDestroy(granted);
            ApplicationCalls.InternalDestroy(granted);
            Assert.IsEmpty(TestHost.EndLogCapture());
            Assert.AreEqual(-1, TestHost.AsyncOperationState(granted));
        }
    }

    [TestFixture]
    public class LevelLoadingCallTests
    {
        const string NotInBuild = "couldn't be loaded because it has not been added to the build settings.\n" +
                                  "To add a level to the build settings use the menu File->Build Settings...";

        static void Load(AsyncOperation operation)
        {
            Assert.IsNotNull(operation);
            Assert.IsTrue(ApplicationCalls.RunUntilDone(operation), "the load never ended");
            ApplicationCalls.InternalDestroy(operation);
        }

        [Test]
        public void ALevelLoadsByIndexOverFramesAndTheOperationEndsDone()
        {
            AsyncOperation operation = ApplicationCalls.LoadLevelAsync(null, 1, false);
            Assert.IsNotNull(operation);
            Assert.IsTrue(Application.isLoadingLevel);
            Assert.AreNotEqual(-1, TestHost.AsyncOperationState(operation));
            Load(operation);
            Assert.AreEqual(1, Application.loadedLevel);
            Assert.AreEqual("Arena", Application.loadedLevelName);
            Assert.IsTrue(ApplicationCalls.HasGameObject("Arena"));
        }

        [Test]
        public void ALoadThatMustCompleteNextFrameIsDoneAfterOneFrame()
        {
            AsyncOperation operation = (AsyncOperation)ApplicationCalls.Call("LoadLevelAsync", null, 2, false, true);
            Assert.IsNotNull(operation);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(1, TestHost.AsyncOperationState(operation));
            Assert.AreEqual("Bonus", Application.loadedLevelName);
            Load(operation);
        }

        [Test]
        public void ByNameAndAdditiveKeepsTheFirstLevel()
        {
            Load(ApplicationCalls.LoadLevelAsync("arena", -1, false));
            Load(ApplicationCalls.LoadLevelAsync("Bonus", -1, true));
            Assert.IsTrue(ApplicationCalls.HasGameObject("Arena"));
            Assert.IsTrue(ApplicationCalls.HasGameObject("Bonus"));
            Assert.AreEqual(1, Application.loadedLevel);
            Assert.AreEqual("Arena", Application.loadedLevelName);

            Load(ApplicationCalls.LoadLevelAsync(null, 2, false));
            Assert.IsFalse(ApplicationCalls.HasGameObject("Arena"));
            Assert.AreEqual("Bonus", Application.loadedLevelName);
        }

        [Test]
        public void AnUnknownLevelIsLoggedWithItsNameAndIndexAndGivesNull()
        {
            string[] names = { "Nowhere", null };
            int past = Application.levelCount;
            int[] indices = { -1, past };
            string[] expected = { "Level 'Nowhere' (-1) " + NotInBuild, "Level '' (" + past + ") " + NotInBuild };
            for (int i = 0; i < names.Length; ++i)
            {
                TestHost.BeginLogCapture();
                AsyncOperation operation = ApplicationCalls.LoadLevelAsync(names[i], indices[i], false);
                string[] messages = TestHost.EndLogCapture();
                Assert.IsNull(operation);
                Assert.IsTrue(ApplicationCalls.Logged(messages, expected[i]), string.Join("|", messages));
            }
            Assert.IsFalse(Application.isLoadingLevel);
        }

        [Test]
        public void AStreamedLevelOfAMemoryArchiveLoadsByName()
        {
            Assert.IsTrue(TestHost.OpenStreamedLevelArchive("Streamed", "StreamedRoot"));
            Load(ApplicationCalls.LoadLevelAsync("Streamed", -1, false));
            Assert.AreEqual(-1, Application.loadedLevel);
            Assert.AreEqual("Streamed", Application.loadedLevelName);
            Assert.IsTrue(ApplicationCalls.HasGameObject("StreamedRoot"));

            // A build level afterwards names itself again.
            Load(ApplicationCalls.LoadLevelAsync(null, 1, false));
            Assert.AreEqual("Arena", Application.loadedLevelName);
            Assert.IsFalse(ApplicationCalls.HasGameObject("StreamedRoot"));
        }
    }

    [TestFixture]
    public class LevelLoadingFormTests
    {
        struct Form
        {
            public string name;
            public Func<AsyncOperation> load;
            public bool additive;
            public bool operation;

            public Form(string name, Func<AsyncOperation> load, bool additive, bool operation)
            {
                this.name = name;
                this.load = load;
                this.additive = additive;
                this.operation = operation;
            }
        }

        static AsyncOperation None(Action load)
        {
            load();
            return null;
        }

        [Test]
        public void EachFormLoadsSingleOrAdditiveByTheNextFrameOrAsAnOperation()
        {
            Form[] forms =
            {
                new Form("LoadLevel(2)", () => None(() => Application.LoadLevel(2)), false, false),
                new Form("LoadLevel(Bonus)", () => None(() => Application.LoadLevel("Bonus")), false, false),
                new Form("LoadLevelAsync(2)", () => Application.LoadLevelAsync(2), false, true),
                new Form("LoadLevelAsync(Bonus)", () => Application.LoadLevelAsync("Bonus"), false, true),
                new Form("LoadLevelAdditiveAsync(2)", () => Application.LoadLevelAdditiveAsync(2), true, true),
                new Form("LoadLevelAdditiveAsync(Bonus)", () => Application.LoadLevelAdditiveAsync("Bonus"), true, true),
                new Form("LoadLevelAdditive(2)", () => None(() => Application.LoadLevelAdditive(2)), true, false),
                new Form("LoadLevelAdditive(Bonus)", () => None(() => Application.LoadLevelAdditive("Bonus")), true, false),
            };
            foreach (Form form in forms)
            {
                AsyncOperation arena = ApplicationCalls.LoadLevelAsync(null, 1, false);
                Assert.IsTrue(ApplicationCalls.RunUntilDone(arena), form.name);
                ApplicationCalls.InternalDestroy(arena);
                Assert.IsFalse(ApplicationCalls.HasGameObject("Bonus"), form.name);

                AsyncOperation operation = form.load();
                Assert.AreEqual(form.operation, operation != null, form.name);
                if (form.operation)
                {
                    Assert.IsTrue(ApplicationCalls.RunUntilDone(operation), form.name);
                    ApplicationCalls.InternalDestroy(operation);
                }
                else
                {
                    TestHost.DrivenFrameLoop(1, 0.02f);
                    Assert.IsFalse(Application.isLoadingLevel, form.name + " is not done after one frame");
                }
                Assert.IsTrue(ApplicationCalls.HasGameObject("Bonus"), form.name);
                Assert.AreEqual(form.additive, ApplicationCalls.HasGameObject("Arena"), form.name);
                Assert.AreEqual(form.additive ? "Arena" : "Bonus", Application.loadedLevelName, form.name);
            }
        }

        [Test]
        public void IndexFormsPassNoNameAndNameFormsNoIndex()
        {
            // One past the last level of the data.
            int missing = Application.levelCount;
            string[] expected = { "Level '' (" + missing + ") couldn't be loaded", "Level 'Nowhere' (-1) couldn't be loaded" };
            Action[] loads = { () => Application.LoadLevel(missing), () => Application.LoadLevelAdditive("Nowhere") };
            for (int i = 0; i < loads.Length; ++i)
            {
                TestHost.BeginLogCapture();
                loads[i]();
                string[] messages = TestHost.EndLogCapture();
                Assert.IsTrue(ApplicationCalls.Logged(messages, expected[i]), string.Join("|", messages));
            }
            Assert.IsNull(Application.LoadLevelAsync(missing));
            Assert.IsNull(Application.LoadLevelAdditiveAsync("Nowhere"));
            Assert.IsFalse(Application.isLoadingLevel);
        }
    }
}
