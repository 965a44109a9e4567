using System;
using System.Collections;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    public class MadeWithNew : ScriptableObject
    {
    }

    public class Stepper : MonoBehaviour
    {
        public int steps;

        public IEnumerator Run()
        {
            while (true)
            {
                ++steps;
                yield return null;
            }
        }
    }

    static class Internals
    {
        // Calls a private instance method without arguments, as the finalisers do.
        public static void Call(object target, string method)
        {
            target.GetType().GetMethod(method, BindingFlags.Instance | BindingFlags.NonPublic).Invoke(target, null);
        }
    }

    [TestFixture]
    public class ResourcesTests
    {
        [SetUp]
        public void SetUp()
        {
            TestShell.ClearResources();
        }

        [TearDown]
        public void TearDown()
        {
            TestShell.ClearResources();
        }

        [Test]
        public void LoadFindsThePathInAnyASCIICaseAndLoadsItsDependency()
        {
            int item = TestHost.WriteTextAssetFile("resource-item.assets", "the item");
            int dependency = TestHost.WriteTextAssetFile("resource-dependency.assets", "its dependency");
            TestShell.AddResource("folder/item", item);
            TestShell.AddResourceDependency(item, dependency);
            Assert.IsFalse(TestShell.IsLoaded(item));
            Assert.IsFalse(TestShell.IsLoaded(dependency));

            TextAsset found = (TextAsset)Resources.Load("Folder/Item", typeof(TextAsset));
            Assert.AreEqual("the item", found.text);
            Assert.AreEqual(item, found.GetInstanceID());
            Assert.IsTrue(TestShell.IsLoaded(dependency));
            Assert.AreEqual(item, Resources.Load<TextAsset>("FOLDER/ITEM").GetInstanceID());
            Assert.AreEqual(item, Resources.Load("folder/item").GetInstanceID());
        }

        [Test]
        public void OnlyASCIILettersAreLowered()
        {
            TestShell.AddResource("\u00c4/x", TestHost.CreateTextAsset("upper").GetInstanceID());
            TestShell.AddResource("\u00e4/x", TestHost.CreateTextAsset("lower").GetInstanceID());
            Assert.AreEqual("upper", ((TextAsset)Resources.Load("\u00c4/X", typeof(TextAsset))).text);
            Assert.AreEqual("lower", ((TextAsset)Resources.Load("\u00e4/X", typeof(TextAsset))).text);
        }

        [Test]
        public void APrefabPathGivesTheGameObjectOrItsComponentOfTheType()
        {
            GameObject prefab = new GameObject("Hero");
            Stepper stepper = prefab.AddComponent<Stepper>();
            TestShell.AddResource("prefabs/hero", prefab.GetInstanceID());
            try
            {
                Assert.AreEqual(prefab, Resources.Load("prefabs/hero", typeof(GameObject)));
                Assert.AreEqual(prefab.GetComponent(typeof(Transform)), Resources.Load("prefabs/hero", typeof(Transform)));
                Assert.AreSame(stepper, Resources.Load("prefabs/hero", typeof(MonoBehaviour)));
                Assert.IsNull(Resources.Load("prefabs/hero", typeof(TextAsset)));
            }
            finally
            {
                Object.DestroyImmediate(prefab);
            }
        }

        [Test]
        public void TheFirstEntryOfThePathWithTheTypeIsTaken()
        {
            GameObject prefab = new GameObject("Shared");
            TextAsset text = TestHost.CreateTextAsset("second entry");
            TestShell.AddResource("shared", prefab.GetInstanceID());
            TestShell.AddResource("shared", text.GetInstanceID());
            try
            {
                Assert.AreEqual(prefab, Resources.Load("shared", typeof(Object)));
                Assert.AreEqual(text, Resources.Load("shared", typeof(TextAsset)));
            }
            finally
            {
                Object.DestroyImmediate(prefab);
            }
        }

        [Test]
        public void LoadAllTakesThePathAndItsFoldersInContainerOrder()
        {
            TextAsset a = TestHost.CreateTextAsset("a");
            TextAsset ab = TestHost.CreateTextAsset("a/b");
            TextAsset abx = TestHost.CreateTextAsset("ab/x");
            TextAsset z = TestHost.CreateTextAsset("z/deep/file");
            GameObject prefab = new GameObject("Carrier");
            TestShell.AddResource("z/deep/file", z.GetInstanceID());
            TestShell.AddResource("ab/x", abx.GetInstanceID());
            TestShell.AddResource("a/b", ab.GetInstanceID());
            TestShell.AddResource("a", a.GetInstanceID());
            TestShell.AddResource("prefabs/carrier", prefab.GetInstanceID());
            try
            {
                var cases = new[]
                {
                    new { path = "a", expected = new[] { "a", "a/b" } },
                    new { path = "A", expected = new[] { "a", "a/b" } },
                    new { path = "a/", expected = new[] { "a/b" } },
                    new { path = "ab", expected = new[] { "ab/x" } },
                    new { path = "z/de", expected = new string[0] },
                    new { path = "", expected = new[] { "a", "a/b", "ab/x", "z/deep/file" } },
                };
                foreach (var c in cases)
                {
                    Object[] found = Resources.LoadAll(c.path, typeof(TextAsset));
                    Assert.AreEqual(typeof(Object), found.GetType().GetElementType(), c.path);
                    CollectionAssert.AreEqual(c.expected, found.Select(o => ((TextAsset)o).text).ToArray(), c.path);
                }

                Object[] transforms = Resources.LoadAll("", typeof(Transform));
                Assert.AreEqual(1, transforms.Length);
                Assert.AreEqual(prefab.GetComponent(typeof(Transform)), transforms[0]);
                TextAsset[] typed = Resources.LoadAll<TextAsset>("a");
                Assert.AreEqual(2, typed.Length);
                Assert.AreEqual(5, Resources.LoadAll("").Length);
            }
            finally
            {
                Object.DestroyImmediate(prefab);
            }
        }

        [Test]
        public void AMissingPathGivesNullAndAnEmptyArrayWithoutALog()
        {
            // Entries whose object is gone, or was never in any file, are passed over.
            TextAsset destroyed = TestHost.CreateTextAsset("destroyed");
            TestShell.AddResource("present", destroyed.GetInstanceID());
            Object.DestroyImmediate(destroyed);
            TestShell.AddResource("present", TestHost.CreateTextAsset("here").GetInstanceID());
            TestShell.AddResource("present/missing", 987654321);
            TestHost.BeginLogCapture();
            Assert.AreEqual("here", ((TextAsset)Resources.Load("present", typeof(TextAsset))).text);
            Assert.AreEqual(1, Resources.LoadAll("present", typeof(Object)).Length);
            Assert.IsNull(Resources.Load("present/missing", typeof(Object)));
            Assert.IsNull(Resources.Load("absent", typeof(Object)));
            Assert.IsNull(Resources.Load("present", typeof(GameObject)));
            Object[] none = Resources.LoadAll("absent", typeof(Object));
            Assert.IsNotNull(none);
            Assert.AreEqual(0, none.Length);
            Assert.AreEqual(0, Resources.LoadAll<TextAsset>("presents").Length);
            CollectionAssert.IsEmpty(TestHost.EndLogCapture());
        }

        [Test]
        public void ANullTypeRaises()
        {
            TestShell.AddResource("present", TestHost.CreateTextAsset("here").GetInstanceID());
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => Resources.Load("present", null)).Message);
            Assert.AreEqual("(null)",
                Assert.Throws<NullReferenceException>(() => Resources.LoadAll("present", null)).Message);
        }

        [Test]
        public void FindObjectsOfTypeAllSeesEveryLoadedObjectOfTheType()
        {
            TextAsset made = TestHost.CreateTextAsset("anywhere");
            Object[] all = Resources.FindObjectsOfTypeAll(typeof(TextAsset));
            CollectionAssert.Contains(all, made);
            Assert.IsTrue(all.All(o => o is TextAsset));
            // The loaded shaders are text assets in the engine, not to scripts.
            Assert.IsNotNull(Shader.Find("Diffuse"));
            CollectionAssert.DoesNotContain(all, Shader.Find("Diffuse"));
            CollectionAssert.Contains(Resources.FindObjectsOfTypeAll(typeof(Shader)), Shader.Find("Diffuse"));
        }
    }

    [TestFixture]
    public class SmallUtilityBindingTests
    {
        [Test]
        public void RenderTextureFormatsOutsideTheTableRaise()
        {
            foreach (int format in new[] { -1, 21, int.MinValue, int.MaxValue })
            {
                ArgumentException raised = Assert.Throws<ArgumentException>(() => SystemInfo.SupportsRenderTextureFormat(format));
                Assert.AreEqual("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat",
                    raised.Message, format.ToString());
            }
            // Every format of the table is answered; the host's device renders the default one.
            for (int format = 0; format <= 20; ++format)
                Assert.DoesNotThrow(() => SystemInfo.SupportsRenderTextureFormat(format), format.ToString());
            Assert.IsTrue(SystemInfo.SupportsRenderTextureFormat(0));
        }

        [Test]
        public void TheSystemRowsComeFromTheDevice()
        {
            string[] system = SystemInfo.operatingSystem.Split(' ');
            Assert.AreEqual(2, system.Length, SystemInfo.operatingSystem);
            Assert.AreEqual("Linux", system[0]);
            Assert.IsNotEmpty(SystemInfo.deviceModel);
            Assert.IsNotNull(SystemInfo.deviceUniqueIdentifier);
            Assert.IsFalse(SystemInfo.supportsComputeShaders);
            Assert.IsTrue(iPhone.generation >= 0);
        }

        [Test]
        public void AScriptableObjectMadeWithNewIsWarnedAboutAndGetsAnEngineObject()
        {
            TestHost.BeginLogCapture();
            MadeWithNew made = new MadeWithNew();
            string[] logged = TestHost.EndLogCapture();
            CollectionAssert.Contains(logged, "Nerra.Tests.ScriptBindings.MadeWithNew must be instantiated using the " +
                "ScriptableObject.CreateInstance method instead of new MadeWithNew.");
            Assert.AreNotEqual(0, made.GetInstanceID());
            Assert.IsTrue(made != null);
        }

        [Test]
        public void ReleasingARunningCoroutineLeavesItRunning()
        {
            GameObject holder = TestHost.AddScriptObject("Stepper", typeof(Stepper));
            try
            {
                Stepper stepper = holder.GetComponent<Stepper>();
                Coroutine running = stepper.StartCoroutine(stepper.Run());
                Assert.AreEqual(1, stepper.steps);
                Internals.Call(running, "ReleaseCoroutine");
                Internals.Call(running, "ReleaseCoroutine");
                TestHost.DrivenFrameLoop(2, 0.02f);
                Assert.AreEqual(3, stepper.steps);
            }
            finally
            {
                Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void AnAssetBundleRequestAnswersItsBundleAndItsCheck()
        {
            AssetBundleCreateRequest none = TestShell.MakeAssetBundleRequest(0);
            Assert.IsNull(none.assetBundle);
            Assert.IsTrue(TestShell.ChecksCompatibility(none));
            none.DisableCompatibilityChecks();
            Assert.IsFalse(TestShell.ChecksCompatibility(none));
            // An id that names something other than a bundle gives no bundle.
            Assert.IsNull(TestShell.MakeAssetBundleRequest(TestHost.CreateTextAsset("x").GetInstanceID()).assetBundle);

            AssetBundleCreateRequest empty = new AssetBundleCreateRequest();
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { var b = empty.assetBundle; }).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => empty.DisableCompatibilityChecks()).Message);
        }

        [Test]
        public void GizmosDrawNothing()
        {
            Gizmos.color = Color.red;
            Gizmos.DrawLine(Vector3.zero, Vector3.one);
            Gizmos.DrawRay(Vector3.one, Vector3.up);
        }
    }

    [TestFixture]
    public class ShellServiceBindingTests
    {
        [Test]
        public void TheShellKeyboardsDoneAndCancelReachScripts()
        {
            TouchScreenKeyboard first = TouchScreenKeyboard.Open("Ryu", KeyboardType.Default, true, false, false);
            TestShell.RunLoopOnce();
            Assert.IsTrue(first.active);
            Assert.IsTrue(TouchScreenKeyboard.visible);
            TestShell.KeyboardType("ko");
            Assert.AreEqual("Ryuko", first.text);
            Assert.IsTrue(TestShell.KeyboardTap(0));
            Assert.AreEqual("Ryuko", first.text);
            Assert.IsTrue(first.done);
            Assert.IsFalse(first.wasCanceled);
            Assert.IsFalse(first.active);

            TouchScreenKeyboard second = TouchScreenKeyboard.Open("Ken", KeyboardType.Default, true, true,
                false, false, "name");
            TestShell.RunLoopOnce();
            TestShell.KeyboardType(" Masters");
            Assert.IsTrue(TestShell.KeyboardTap(1));
            Assert.AreEqual("Ken", second.text);
            Assert.IsTrue(second.done);
            Assert.IsTrue(second.wasCanceled);

            Internals.Call(second, "Destroy");
            Assert.AreEqual("", second.text);
            Assert.IsFalse(second.active);
            Assert.IsFalse(second.done);
            Assert.IsFalse(second.wasCanceled);
            second.active = false;
            second.text = "ignored";
            Internals.Call(second, "Destroy");
            Internals.Call(first, "Destroy");
            Internals.Call(new iPhoneKeyboard(), "Destroy");
        }

        [Test]
        public void MoviesGetTheColourAsBytesAndPlayFromRawDataOrAURL()
        {
            var cases = new[]
            {
                new { path = "intro.mp4", control = 0, ends = "/Data/Raw/intro.mp4|file|255,0,128,255" },
                new { path = "http://host/a.mp4", control = 2, ends = "http://host/a.mp4|url|255,0,128,255" },
            };
            foreach (var c in cases)
            {
                try
                {
                    Assert.IsTrue(Handheld.PlayFullScreenMovie(c.path, new Color(1.5f, -0.2f, 0.5f, 1f), c.control));
                    string playing = TestShell.PlayingMovie();
                    Assert.IsNotNull(playing, c.path);
                    StringAssert.EndsWith(c.ends, playing);
                }
                finally
                {
                    TestShell.StopMovie();
                }
            }
            // A control mode the shell refuses still answers true; nothing plays.
            Assert.IsTrue(Handheld.PlayFullScreenMovie("intro.mp4", Color.black, 9));
            Assert.IsNull(TestShell.PlayingMovie());
        }

        [Test]
        public void ANotificationTheShellReceivedReadsBackInScripts()
        {
            NotificationServices.ClearRemoteNotifications();
            TestShell.ReceiveRemoteNotification("Round two", 3, "ding.caf", "match", "42");
            TestShell.ReceiveRemoteNotification(null, 0, null, null, null);
            Assert.AreEqual(2, NotificationServices.remoteNotificationCount);

            RemoteNotification full = NotificationServices.GetRemoteNotification(0);
            Assert.AreEqual("Round two", full.alertBody);
            Assert.AreEqual(3, full.applicationIconBadgeNumber);
            Assert.AreEqual("ding.caf", full.soundName);
            Assert.AreEqual("42", full.userInfo["match"]);
            Assert.AreEqual(1, full.userInfo.Count);

            RemoteNotification bare = NotificationServices.GetRemoteNotification(1);
            Assert.IsNull(bare.alertBody);
            Assert.IsNull(bare.soundName);
            Assert.AreEqual(0, bare.applicationIconBadgeNumber);
            Assert.AreEqual(0, bare.userInfo.Count);

            // Each object has its own copy: clearing the list leaves it readable until it is destroyed.
            NotificationServices.ClearRemoteNotifications();
            Assert.AreEqual("Round two", full.alertBody);
            Internals.Call(full, "Destroy");
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { var s = full.alertBody; }).Message);
            Internals.Call(full, "Destroy");
        }

        [Test]
        public void NotificationIndicesOutsideTheListRaise()
        {
            NotificationServices.ClearRemoteNotifications();
            TestShell.ReceiveRemoteNotification("only", 1, null, null, null);
            int count = NotificationServices.remoteNotificationCount;
            foreach (int index in new[] { count, -1, int.MaxValue })
                Assert.AreEqual("Index out of bounds.",
                    Assert.Throws<NerraException>(() => NotificationServices.GetRemoteNotification(index)).Message);
            NotificationServices.ClearRemoteNotifications();
            Assert.AreEqual(0, NotificationServices.remoteNotificationCount);
            Assert.Throws<NerraException>(() => NotificationServices.GetRemoteNotification(0));

            RemoteNotification made = new RemoteNotification();
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { var s = made.alertBody; }).Message);
            Assert.Throws<NullReferenceException>(() => { var n = made.applicationIconBadgeNumber; });
            Assert.Throws<NullReferenceException>(() => { var u = made.userInfo; });
        }

        [Test]
        public void RegisteringClearsTheTokenAndTheErrorUntilTheShellAnswers()
        {
            TestShell.AnswerRegistration(new byte[] { 1, 2, 3 }, null);
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, NotificationServices.deviceToken);
            NotificationServices.RegisterForRemoteNotificationTypes(7);
            Assert.IsNull(NotificationServices.deviceToken);
            Assert.IsNull(NotificationServices.registrationError);

            TestShell.AnswerRegistration(null, "no network");
            Assert.AreEqual("no network", NotificationServices.registrationError);
            Assert.IsNull(NotificationServices.deviceToken);
            NotificationServices.UnregisterForRemoteNotifications();
            Assert.IsNull(NotificationServices.registrationError);

            TestShell.AnswerRegistration(new byte[0], null);
            Assert.AreEqual(0, NotificationServices.deviceToken.Length);
            NotificationServices.UnregisterForRemoteNotifications();
            Assert.IsNull(NotificationServices.deviceToken);
        }
    }
}
