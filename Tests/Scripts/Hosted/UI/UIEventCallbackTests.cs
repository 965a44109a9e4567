using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    public class CallbackReceiverBase : MonoBehaviour
    {
        public static readonly List<string> trace = new List<string>();

        void Inherited()
        {
            trace.Add(name + " inherited");
        }
    }

    public class CallbackReceiver : CallbackReceiverBase
    {
        public void Public()
        {
            trace.Add(name + " public");
        }

        void Private()
        {
            trace.Add(name + " private");
        }

        public int NonVoid()
        {
            trace.Add("non-void ran");
            return 1;
        }

        public void Typed(int count, Vector3 where)
        {
            trace.Add("typed " + count + " " + where);
        }

        public void Record(object value)
        {
            trace.Add("value " + (value == null ? "none" : value.ToString()));
        }

        public void Generic<T>()
        {
            trace.Add("generic " + typeof(T));
        }

        public void Throwing()
        {
            throw new InvalidOperationException("plain receiver failed");
        }

        public void ThrowingWith(int value)
        {
            throw new InvalidOperationException("receiver with " + value + " failed");
        }
    }

    public class ValueSourceBase : MonoBehaviour
    {
        public string both = "from the field";
        public float amount = 2.5f;
    }

    // A property hiding a base field of the same name: the property is read.
    public class ValueSource : ValueSourceBase
    {
        public new string both
        {
            get { return "from the property"; }
        }
    }

    // Runs its list from the engine's Update.
    public class CallbackListRunner : MonoBehaviour
    {
        public static List<UIEventCallback> list;

        void Update()
        {
            UIEventCallback.Execute(list);
        }
    }

    [TestFixture]
    public class UIEventCallbackTests
    {
        static List<string> trace
        {
            get { return CallbackReceiverBase.trace; }
        }

        readonly List<GameObject> made = new List<GameObject>();

        T Make<T>(string name) where T : Component
        {
            GameObject go = TestHost.AddScriptObject(name, typeof(T));
            made.Add(go);
            return (T)go.GetComponent(typeof(T));
        }

        [SetUp]
        public void Begin()
        {
            trace.Clear();
        }

        [TearDown]
        public void End()
        {
            CallbackListRunner.list = null;
            foreach (GameObject go in made)
            {
                if (go)
                    NerraEngine.Object.DestroyImmediate(go);
            }
            made.Clear();
        }

        [Test]
        public void PublicPrivateAndInheritedMethodsResolve()
        {
            CallbackReceiver receiver = Make<CallbackReceiver>("r");
            foreach (string method in new[] { "Public", "Private", "Inherited" })
            {
                UIEventCallback entry = new UIEventCallback(receiver, method);
                Assert.IsTrue(entry.Execute(), method);
                Assert.IsNotNull(entry.boundCallback, method);
                Assert.IsNull(entry.argumentSources, method);
            }
            CollectionAssert.AreEqual(new[] { "r public", "r private", "r inherited" }, trace);
        }

        [Test]
        public void AListRunFromUpdateDropsItsOneShotEntry()
        {
            CallbackReceiver first = Make<CallbackReceiver>("first");
            CallbackReceiver middle = Make<CallbackReceiver>("middle");
            CallbackReceiver last = Make<CallbackReceiver>("last");
            List<UIEventCallback> list = new List<UIEventCallback>();
            UIEventCallback.Add(list, new UIEventCallback.Callback(first.Public));
            UIEventCallback.Add(list, new UIEventCallback.Callback(middle.Public), true);
            list.Add(null);
            UIEventCallback.Add(list, new UIEventCallback(last, "Private"));
            Make<CallbackListRunner>("runner");
            CallbackListRunner.list = list;

            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.AreEqual(new[] { "first public", "middle public", "last private" }, trace);
            Assert.AreEqual(3, list.Count);
            Assert.AreEqual("CallbackReceiver/Public", list[0].ToString());
            Assert.IsNull(list[1]);
            Assert.AreEqual("last", list[2].receiver.name);

            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.AreEqual(new[] { "first public", "middle public", "last private", "first public",
                "last private" }, trace);
        }

        [Test]
        public void CallbacksChangingTheListDuringAPass()
        {
            List<UIEventCallback> list = new List<UIEventCallback>();
            UIEventCallback.Callback removesItself = null;
            removesItself = delegate
            {
                trace.Add("removes itself");
                Assert.IsTrue(UIEventCallback.Remove(list, removesItself));
            };
            UIEventCallback.Add(list, removesItself);
            UIEventCallback.Add(list, delegate { trace.Add("slid in"); });
            UIEventCallback.Execute(list);
            CollectionAssert.AreEqual(new[] { "removes itself", "slid in" }, trace);
            Assert.AreEqual(1, list.Count);

            trace.Clear();
            list.Clear();
            UIEventCallback.Add(list, delegate { trace.Add("clears"); list.Clear(); });
            UIEventCallback.Add(list, delegate { trace.Add("never"); });
            UIEventCallback.Execute(list);
            CollectionAssert.AreEqual(new[] { "clears" }, trace);
            Assert.AreEqual(0, list.Count);
        }

        [Test]
        public void AddingOneCallbackTwiceKeepsTheFirstEntry()
        {
            CallbackReceiver receiver = Make<CallbackReceiver>("r");
            List<UIEventCallback> list = new List<UIEventCallback>();
            UIEventCallback first = UIEventCallback.Add(list, new UIEventCallback.Callback(receiver.Public));
            UIEventCallback second = UIEventCallback.Add(list, new UIEventCallback.Callback(receiver.Public), true);
            Assert.AreSame(first, second);
            Assert.AreEqual(1, list.Count);
            Assert.IsFalse(list[0].runOnce);
            Assert.IsFalse(list[0].plainCallback);
            Assert.AreEqual("Public", list[0].handlerName);

            // Entries: an equal one is not added again; another method is, as a copy.
            UIEventCallback.Add(list, new UIEventCallback(receiver, "Public"), true);
            UIEventCallback.Add(list, new UIEventCallback(receiver, "Private"), true);
            Assert.AreEqual(2, list.Count);
            Assert.IsTrue(list[1].runOnce);

            // Two plain callbacks are two entries, and removing one leaves the other.
            UIEventCallback.Callback a = delegate { trace.Add("a"); };
            UIEventCallback.Callback b = delegate { trace.Add("b"); };
            UIEventCallback.Add(list, a);
            UIEventCallback.Add(list, b);
            Assert.AreEqual(4, list.Count);
            UIEventCallback plainB = list[3];
            Assert.IsTrue(UIEventCallback.Remove(list, plainB));
            Assert.AreEqual(3, list.Count);
            Assert.IsTrue(list[2].Equals(a));
            Assert.IsFalse(UIEventCallback.Remove(null, a));
        }

        [Test]
        public void MismatchedArgumentsLogOneErrorNamingBothTypeLists()
        {
            CallbackReceiver receiver = Make<CallbackReceiver>("r");
            UIEventCallback entry = new UIEventCallback(receiver, "Typed");
            UIEventCallbackParameter[] sources = entry.argumentSources;
            Assert.AreEqual(2, sources.Length);
            Assert.AreEqual(typeof(int), sources[0].requiredType);
            Assert.AreEqual(typeof(Vector3), sources[1].requiredType);
            sources[0].currentValue = "text";
            sources[1].currentValue = 2.5f;

            TestHost.BeginLogCapture();
            Assert.IsTrue(entry.Execute());
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Length, string.Join("\n", log));
            StringAssert.Contains("CallbackReceiver.Typed", log[0]);
            StringAssert.Contains("System.Int32, NerraEngine.Vector3", log[0]);
            StringAssert.Contains("System.String, System.Single", log[0]);
            Assert.IsEmpty(trace);
            Assert.IsNull(entry.argumentValues[0]);
            Assert.IsNull(entry.argumentValues[1]);

            sources[0].currentValue = 4;
            sources[1].currentValue = new Vector3(1, 2, 3);
            Assert.IsTrue(entry.Execute());
            CollectionAssert.AreEqual(new[] { "typed 4 " + new Vector3(1, 2, 3) }, trace);
        }

        [Test]
        public void ParametersReadAPropertyAFieldOrTheObjectUntilItIsDestroyed()
        {
            CallbackReceiver receiver = Make<CallbackReceiver>("r");
            ValueSource source = Make<ValueSource>("source");
            string[] members = { "both", "amount", null, "missing" };
            UIEventCallback[] entries = new UIEventCallback[members.Length];
            for (int i = 0; i < members.Length; ++i)
            {
                entries[i] = new UIEventCallback(receiver, "Record");
                entries[i].argumentSources[0].sourceObject = source;
                entries[i].argumentSources[0].memberName = members[i];
                Assert.AreEqual(typeof(ValueSource), entries[i].argumentSources[0].valueType);
                entries[i].Execute();
            }
            CollectionAssert.AreEqual(new[] { "value from the property", "value 2.5", "value " + source,
                "value " + source }, trace);

            trace.Clear();
            NerraEngine.Object.DestroyImmediate(source.gameObject);
            foreach (UIEventCallback entry in entries)
            {
                entry.Execute();
                Assert.AreEqual(typeof(void), entry.argumentSources[0].valueType);
            }
            CollectionAssert.AreEqual(new[] { "value none", "value none", "value none", "value none" }, trace);
        }

        [Test]
        public void AThrowingReceiverIsLoggedAndLaterEntriesRun()
        {
            CallbackReceiver receiver = Make<CallbackReceiver>("r");
            List<UIEventCallback> list = new List<UIEventCallback>();
            UIEventCallback.Add(list, new UIEventCallback(receiver, "Throwing"));
            UIEventCallback withArgument = new UIEventCallback(receiver, "ThrowingWith");
            withArgument.argumentSources[0].currentValue = 7;
            list.Add(withArgument);
            UIEventCallback.Add(list, new UIEventCallback(receiver, "Public"));

            TestHost.BeginLogCapture();
            UIEventCallback.Execute(list);
            string[] log = TestHost.EndLogCapture();
            CollectionAssert.AreEqual(new[] { "plain receiver failed", "receiver with 7 failed" }, log);
            CollectionAssert.AreEqual(new[] { "r public" }, trace);
        }

        [Test]
        public void ANewHandlerNameIsLookedUpAnew()
        {
            CallbackReceiver receiver = Make<CallbackReceiver>("r");
            UIEventCallback entry = new UIEventCallback(receiver, "Public");
            entry.Execute();
            entry.handlerName = "Private";
            Assert.IsFalse(entry.resolved);
            Assert.IsNull(entry.boundCallback);
            entry.Execute();
            CallbackReceiver other = Make<CallbackReceiver>("other");
            entry.receiver = other;
            entry.Execute();
            CollectionAssert.AreEqual(new[] { "r public", "r private", "other private" }, trace);
        }

        [Test]
        public void MissingAndNonVoidMethodsLogOneErrorEachAndCallNothing()
        {
            CallbackReceiver receiver = Make<CallbackReceiver>("r");
            UIEventCallback missing = new UIEventCallback(receiver, "Absent");
            UIEventCallback nonVoid = new UIEventCallback(receiver, "NonVoid");
            UIEventCallback generic = new UIEventCallback(receiver, "Generic");
            TestHost.BeginLogCapture();
            Assert.IsFalse(missing.Execute());
            Assert.IsFalse(nonVoid.Execute());
            Assert.IsFalse(missing.Execute());
            Assert.IsFalse(nonVoid.Execute());
            Assert.IsFalse(generic.Execute());
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(3, log.Length, string.Join("\n", log));
            StringAssert.Contains("Absent", log[0]);
            StringAssert.Contains("NonVoid", log[1]);
            Assert.IsEmpty(trace);
            // Both still name a live receiver and a method.
            Assert.IsTrue(missing.isUsable);
            Assert.IsTrue(nonVoid.isLive);
        }

        [Test]
        public void UsableLiveAndEqualityFollowTheReceiversLife()
        {
            CallbackReceiver receiver = Make<CallbackReceiver>("r");
            UIEventCallback empty = new UIEventCallback();
            Assert.IsTrue(empty.Equals(null));
            Assert.IsFalse(empty.isUsable);
            Assert.IsNull(empty.ToString());

            UIEventCallback entry = new UIEventCallback(receiver, "Public");
            Assert.IsFalse(entry.Equals(null));
            Assert.IsTrue(entry.Equals(new UIEventCallback.Callback(receiver.Public)));
            Assert.IsTrue(entry.Equals(new UIEventCallback(receiver, "Public")));
            Assert.IsFalse(entry.Equals(new UIEventCallback(receiver, "Private")));
            Assert.IsFalse(entry.Equals("Public"));
            Assert.AreEqual(empty.GetHashCode(), entry.GetHashCode());

            receiver.enabled = false;
            Assert.IsTrue(entry.isUsable);
            Assert.IsFalse(entry.isLive);
            receiver.enabled = true;
            Assert.IsTrue(entry.isLive);

            List<UIEventCallback> list = new List<UIEventCallback>();
            list.Add(entry);
            Assert.IsTrue(UIEventCallback.AnyUsable(list));
            NerraEngine.Object.DestroyImmediate(receiver.gameObject);
            Assert.IsFalse(entry.isUsable);
            Assert.IsFalse(entry.isLive);
            Assert.IsFalse(UIEventCallback.AnyUsable(list));
        }

        [Test]
        public void AddingToAMissingListWarnsAndSetReplacesTheContent()
        {
            TestHost.BeginLogCapture();
            Assert.IsNull(UIEventCallback.Add(null, delegate { }));
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Length);

            List<UIEventCallback> list = new List<UIEventCallback>();
            UIEventCallback.Add(list, delegate { trace.Add("old"); });
            UIEventCallback entry = UIEventCallback.Set(list, delegate { trace.Add("new"); });
            Assert.AreSame(entry, list[0]);
            Assert.AreEqual(1, list.Count);
            Assert.AreEqual("[callback]", entry.ToString());
            UIEventCallback.Execute(list);
            CollectionAssert.AreEqual(new[] { "new" }, trace);
            Assert.IsNull(UIEventCallback.Set(null, delegate { }));
        }
    }

    [TestFixture]
    public class UIRealTimeTests
    {
        [TearDown]
        public void RestoreTimeScale()
        {
            Time.timeScale = 1;
        }

        [Test]
        public void TheClockIgnoresAStoppedTimeScale()
        {
            Time.timeScale = 0;
            TestHost.DrivenFrameLoop(1, 0.05f);
            float before = UIRealTime.GetTime();
            float scaledBefore = Time.time;
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.AreEqual(0.05f, UIRealTime.GetDeltaTime(), 1e-4f);
            Assert.AreEqual(0.05f, UIRealTime.GetTime() - before, 1e-4f);
            Assert.AreEqual(0, Time.deltaTime);
            Assert.AreEqual(scaledBefore, Time.time);
        }
    }
}

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class TextDataReaderAssetTests
    {
        [Test]
        public void ATextAssetsBytesAreRead()
        {
            TextAsset asset = TestHost.CreateTextAsset("name = value\n");
            try
            {
                Dictionary<string, string> table = new TextDataReader(asset).ReadKeyValueTable();
                Assert.AreEqual("value", table["name"]);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(asset);
            }
            Assert.IsFalse(new TextDataReader((TextAsset)null).hasMore);
        }
    }
}
