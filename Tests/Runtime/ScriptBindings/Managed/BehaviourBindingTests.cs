using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Reflection.Emit;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Coroutines and delayed calls the behaviour tests start.
    public class Routines : MonoBehaviour
    {
        public static List<string> Steps = new List<string>();

        public IEnumerator WaitHalfASecond()
        {
            Steps.Add("before");
            yield return new WaitForSeconds(0.5f);
            Steps.Add("after");
        }

        public IEnumerator EndsAtOnce()
        {
            Steps.Add("once");
            yield break;
        }

        IEnumerator Counting()
        {
            for (;;)
            {
                Steps.Add("tick");
                yield return null;
            }
        }

        // A long parameter: an int argument reaches it through the managed conversion.
        IEnumerator CountFrom(long start)
        {
            Steps.Add("from " + start);
            yield return null;
        }

        IEnumerator NeedsArgument(object value)
        {
            Steps.Add("argument " + value);
            yield return null;
        }

        void Called()
        {
            Steps.Add("called");
        }
    }

    // What the managed invocation helpers may and may not reach.
    public class InvokeTargets
    {
        public static List<string> Calls = new List<string>();

        void PrivateOne(int value) { Calls.Add("one " + value); }
        void PrivateNone() { Calls.Add("none"); }
        static void StaticNone() { Calls.Add("static"); }
        static void StaticOne(string text) { Calls.Add("static " + text); }
    }

    public class Partner : MonoBehaviour { }

    [RequiredComponents(typeof(Partner))]
    public class NeedsPartner : MonoBehaviour { }

    [RequiredComponents(typeof(Rigidbody))]
    public class NeedsOne : MonoBehaviour { }

    // Required scripts that no game object has used yet, so that none has a script asset.
    public class AwakeLog : MonoBehaviour
    {
        public static List<string> Calls = new List<string>();

        void Awake()
        {
            Calls.Add(GetType().Name);
        }
    }

    public class LoneLeaf : AwakeLog { }

    [RequiredComponents(typeof(LoneLeaf))]
    public class LoneMiddle : AwakeLog { }

    [RequiredComponents(typeof(LoneMiddle))]
    public class NeedsLoneChain : AwakeLog { }

    public class InheritsNeed : NeedsOne { }

    [RequiredComponents(typeof(Rigidbody))]
    [RequiredComponents(typeof(Light), null, typeof(Camera))]
    public class NeedsTwo : MonoBehaviour { }

    [RequiredComponents(typeof(Light), typeof(Rigidbody))]
    public class NeedsInBase : MonoBehaviour { }

    [RequiredComponents(null, typeof(Camera))]
    public class NeedsInDerived : NeedsInBase { }

    [DisallowMultipleInclusion]
    public class SingleBase : MonoBehaviour { }

    [DisallowMultipleInclusion]
    public class SingleDerived : SingleBase { }

    public class UnderSingle : SingleBase { }

    [EditModeScript]
    public class EditBase : MonoBehaviour { }

    public class UnderEdit : EditBase { }

    public class NoAttributes : MonoBehaviour { }

    public class OrderFirst : MonoBehaviour { }

    public class OrderSecond : MonoBehaviour { }

    public class CoroutineStartTests
    {
        GameObject holder;
        Routines routines;

        [SetUp]
        public void MakeHolder()
        {
            Routines.Steps.Clear();
            holder = TestHost.AddScriptObject("Starter", typeof(Routines));
            routines = holder.GetComponent<Routines>();
        }

        [TearDown]
        public void DestroyHolder()
        {
            NerraEngine.Object.DestroyImmediate(holder);
        }

        [Test]
        public void AWaitResumesAfterTheSteppedTimeAndAnEndedCoroutineIsNull()
        {
            Coroutine waiting = routines.StartCoroutine(routines.WaitHalfASecond());
            Assert.IsNotNull(waiting);
            CollectionAssert.AreEqual(new[] { "before" }, Routines.Steps, "the first step runs in the start");
            TestHost.DrivenFrameLoop(3, 0.1f);
            CollectionAssert.AreEqual(new[] { "before" }, Routines.Steps);
            TestHost.DrivenFrameLoop(5, 0.1f);
            CollectionAssert.AreEqual(new[] { "before", "after" }, Routines.Steps);
            Assert.AreEqual(0, TestHost.ActiveCoroutineCount(routines));

            Assert.IsNull(routines.StartCoroutine(routines.EndsAtOnce()));
            Assert.IsNull(routines.StartCoroutine("EndsAtOnce"));
            CollectionAssert.AreEqual(new[] { "before", "after", "once", "once" }, Routines.Steps);
        }

        [Test]
        public void ADisabledBehaviourStartsButAnInactiveObjectLogsAndAnswersNull()
        {
            routines.enabled = false;
            Assert.IsNotNull(routines.StartCoroutine("Counting"));
            Assert.IsNotNull(routines.StartCoroutine(routines.WaitHalfASecond()));
            routines.StopAllCoroutines();
            routines.enabled = true;

            holder.SetActive(false);
            Coroutine byEnumerator = null;
            Coroutine byName = null;
            string[] log = Logged.During(() =>
            {
                byEnumerator = routines.StartCoroutine(routines.WaitHalfASecond());
                byName = routines.StartCoroutine("Counting");
            });
            Assert.IsNull(byEnumerator);
            Assert.IsNull(byName);
            CollectionAssert.Contains(log, "Coroutine couldn't be started because the the game object 'Starter' is inactive!");
            CollectionAssert.Contains(log,
                "Coroutine 'Counting' couldn't be started because the the game object 'Starter' is inactive!");
            Assert.AreEqual(0, TestHost.ActiveCoroutineCount(routines));
        }

        [Test]
        public void TheArgumentIsTestedBeforeTheReceiver()
        {
            NerraEngine.Object.DestroyImmediate(holder);
            NullReferenceException nullRoutine =
                Assert.Throws<NullReferenceException>(() => routines.StartCoroutine_Auto(null));
            Assert.AreEqual("(null)", nullRoutine.Message);
            NullReferenceException nullName =
                Assert.Throws<NullReferenceException>(() => routines.StartCoroutine((string)null, null));
            Assert.AreEqual("(null)", nullName.Message);
            NullReferenceException gone =
                Assert.Throws<NullReferenceException>(() => routines.StartCoroutine(routines.EndsAtOnce()));
            Assert.AreEqual("", gone.Message);
            Assert.Throws<NullReferenceException>(() => routines.StartCoroutine("Counting"));
            CollectionAssert.IsEmpty(Routines.Steps);
        }

        // The call on the managed object of another engine class, as a stale cached pointer would make it.
        [Test]
        public void AReceiverOfAnotherEngineClassIsRefused()
        {
            MethodInfo start = typeof(MonoBehaviour).GetMethod("StartCoroutine_Auto");
            DynamicMethod call = new DynamicMethod("StartOnAnything", typeof(Coroutine),
                new[] { typeof(object), typeof(IEnumerator) }, typeof(BehaviourBindingTestsAnchor).Module, true);
            ILGenerator il = call.GetILGenerator();
            il.Emit(OpCodes.Ldarg_0);
            il.Emit(OpCodes.Ldarg_1);
            il.Emit(OpCodes.Call, start);
            il.Emit(OpCodes.Ret);
            Func<object, IEnumerator, Coroutine> startOn =
                (Func<object, IEnumerator, Coroutine>)call.CreateDelegate(typeof(Func<object, IEnumerator, Coroutine>));

            IEnumerator routine = routines.EndsAtOnce();
            ArgumentException refused = Assert.Throws<ArgumentException>(() => startOn(holder.transform, routine));
            Assert.AreEqual("Coroutines can only be started from a MonoBehaviour", refused.Message);
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => startOn(holder.transform, null)).Message);
            Assert.IsNull(startOn(routines, routine), "a script behaviour passes");
            CollectionAssert.AreEqual(new[] { "once" }, Routines.Steps);
        }

        [Test]
        public void UnknownNamesLogAndBothNameFormsReachTheEngineAlike()
        {
            string[] log = Logged.During(() => Assert.IsNull(routines.StartCoroutine("Nope")));
            CollectionAssert.Contains(log, "Coroutine 'Nope' couldn't be started!");
            log = Logged.During(() => Assert.IsNull(routines.StartCoroutine("Zähler\u4e2d")));
            CollectionAssert.Contains(log, "Coroutine 'Zähler\u4e2d' couldn't be started!");

            Assert.IsNotNull(routines.StartCoroutine("Counting"));
            Assert.IsNotNull(routines.StartCoroutine("Counting", null));
            routines.StopCoroutine("Counting");
            routines.StopCoroutine("Counting");
            Assert.AreEqual(0, TestHost.ActiveCoroutineCount(routines), "both carry the method name");

            string[] shortForm = Logged.During(() => Assert.IsNull(routines.StartCoroutine("NeedsArgument")));
            string[] longForm = Logged.During(() => Assert.IsNull(routines.StartCoroutine("NeedsArgument", null)));
            CollectionAssert.IsNotEmpty(shortForm);
            CollectionAssert.AreEqual(shortForm, longForm);

            Assert.IsNotNull(routines.StartCoroutine("NeedsArgument", 4));
            Assert.IsNotNull(routines.StartCoroutine("CountFrom", 7), "an int reaches a long through the managed call");
            CollectionAssert.AreEqual(new[] { "tick", "tick", "argument 4", "from 7" }, Routines.Steps);
            routines.StopAllCoroutines();
        }

        [Test]
        public void StoppingByNameEndsTheFirstAndLeavesTheOthersListedWithoutAContinuation()
        {
            Assert.IsNotNull(routines.StartCoroutine("Counting"));
            Assert.IsNotNull(routines.StartCoroutine("Counting"));
            Assert.IsNotNull(routines.StartCoroutine(routines.WaitHalfASecond()));
            Assert.AreEqual(3, TestHost.ActiveCoroutineCount(routines));
            Routines.Steps.Clear();

            routines.StopCoroutine("Counting");
            Assert.AreEqual(2, TestHost.ActiveCoroutineCount(routines));
            TestHost.DrivenFrameLoop(3, 0.1f);
            CollectionAssert.IsEmpty(Routines.Steps, "neither coroutine of that name resumes");
            Assert.AreEqual(2, TestHost.ActiveCoroutineCount(routines));

            routines.StopAllCoroutines();
            Assert.AreEqual(0, TestHost.ActiveCoroutineCount(routines));
            TestHost.DrivenFrameLoop(6, 0.1f);
            CollectionAssert.IsEmpty(Routines.Steps, "the unnamed one is stopped by stopping all");
        }

        [Test]
        public void InvokeCallsTheMethodOnceAfterTheDelay()
        {
            routines.Invoke("Called", 0.5f);
            TestHost.DrivenFrameLoop(3, 0.1f);
            CollectionAssert.IsEmpty(Routines.Steps);
            TestHost.DrivenFrameLoop(10, 0.1f);
            CollectionAssert.AreEqual(new[] { "called" }, Routines.Steps);
            Assert.IsNull(typeof(MonoBehaviour).GetMethod("InvokeRepeating"), "scripts have no repeating invoke");
        }
    }

    class BehaviourBindingTestsAnchor
    {
    }

    public class SetupCoroutineTests
    {
        static object Call(string helper, object target, string name, object variable)
        {
            Type setup = typeof(MonoBehaviour).Assembly.GetType("NerraEngine.SetupCoroutine", true);
            try
            {
                return setup.GetMethod(helper).Invoke(null, new[] { target, name, variable });
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException.GetType().Name;
            }
        }

        [Test]
        public void MembersOfTheRightKindAreFoundPublicOrNot()
        {
            object target = new InvokeTargets();
            var cases = new[]
            {
                new { helper = "InvokeMember", on = target, name = "PrivateOne", variable = (object)5, call = "one 5" },
                new { helper = "InvokeMember", on = target, name = "PrivateNone", variable = (object)null, call = "none" },
                new { helper = "InvokeMember", on = target, name = "StaticNone", variable = (object)null, call = "MissingMethodException" },
                new { helper = "InvokeMember", on = target, name = "PrivateOne", variable = (object)null, call = "MissingMethodException" },
                new { helper = "InvokeMember", on = target, name = "PrivateNone", variable = (object)5, call = "MissingMethodException" },
                new { helper = "InvokeStatic", on = (object)typeof(InvokeTargets), name = "StaticNone", variable = (object)null, call = "static" },
                new { helper = "InvokeStatic", on = (object)typeof(InvokeTargets), name = "StaticOne", variable = (object)"x", call = "static x" },
                new { helper = "InvokeStatic", on = (object)typeof(InvokeTargets), name = "PrivateNone", variable = (object)null, call = "MissingMethodException" },
            };
            foreach (var c in cases)
            {
                InvokeTargets.Calls.Clear();
                object result = Call(c.helper, c.on, c.name, c.variable);
                string seen = InvokeTargets.Calls.Count == 1 ? InvokeTargets.Calls[0] : result as string;
                Assert.AreEqual(c.call, seen, c.helper + " " + c.name);
            }
        }
    }

    public class AttributeHelperTests
    {
        static object Ask(string question, Type type)
        {
            Type helper = typeof(MonoBehaviour).Assembly.GetType("NerraEngine.AttributeHelperEngine", true);
            return helper.GetMethod(question).Invoke(null, new object[] { type });
        }

        [Test]
        public void RequiredComponentsKeepNullsOnlyForOneAttributeDirectlyUnderMonoBehaviour()
        {
            var cases = new[]
            {
                new { type = typeof(NeedsOne), expected = new[] { typeof(Rigidbody), null, null } },
                new { type = typeof(InheritsNeed), expected = new[] { typeof(Rigidbody), null, null } },
                new { type = typeof(NeedsInDerived), expected = new[] { typeof(Camera), typeof(Light), typeof(Rigidbody) } },
                new { type = typeof(NeedsInBase), expected = new[] { typeof(Light), typeof(Rigidbody), null } },
                new { type = typeof(NoAttributes), expected = (Type[])null },
                new { type = typeof(MonoBehaviour), expected = (Type[])null },
                new { type = (Type)null, expected = (Type[])null },
            };
            foreach (var c in cases)
                CollectionAssert.AreEqual(c.expected, (Type[])Ask("GetRequiredComponents", c.type), c.type + "");

            Type[] two = (Type[])Ask("GetRequiredComponents", typeof(NeedsTwo));
            CollectionAssert.AreEquivalent(new[] { typeof(Rigidbody), typeof(Light), typeof(Camera) }, two,
                "two attributes: the non-null types only");
        }

        [Test]
        public void TheMarkedClassNearestMonoBehaviourAndEditModeOverTheBases()
        {
            var single = new[]
            {
                new { type = typeof(SingleDerived), expected = typeof(SingleBase) },
                new { type = typeof(UnderSingle), expected = typeof(SingleBase) },
                new { type = typeof(SingleBase), expected = typeof(SingleBase) },
                new { type = typeof(NoAttributes), expected = (Type)null },
                new { type = typeof(MonoBehaviour), expected = (Type)null },
                new { type = (Type)null, expected = (Type)null },
            };
            foreach (var c in single)
                Assert.AreEqual(c.expected, Ask("GetParentTypeDisallowingMultipleInclusion", c.type), c.type + "");

            var edit = new[]
            {
                new { type = typeof(EditBase), expected = true },
                new { type = typeof(UnderEdit), expected = true },
                new { type = typeof(NoAttributes), expected = false },
                new { type = (Type)null, expected = false },
            };
            foreach (var c in edit)
                Assert.AreEqual(c.expected, Ask("CheckIsEditorScript", c.type), c.type + "");
        }

        [Test]
        public void TheEngineAddsRequiredScriptsFirstAndRefusesASecondOfAMarkedFamily()
        {
            // The player knows every script of its build; here a script is made when a class is first added.
            GameObject scratch = new GameObject("Scratch", typeof(Partner));

            GameObject holder = new GameObject("Needy");
            NeedsPartner needy = holder.AddComponent<NeedsPartner>();
            Assert.IsNotNull(needy);
            MonoBehaviour[] scripts = holder.GetComponents<MonoBehaviour>();
            Assert.AreEqual(2, scripts.Length);
            Assert.IsInstanceOf<Partner>(scripts[0]);
            Assert.IsTrue(scripts[1] == needy);

            Assert.IsNotNull(holder.AddComponent<UnderSingle>());
            string[] log = Logged.During(() => Assert.IsNull(holder.AddComponent<SingleDerived>()));
            CollectionAssert.Contains(log,
                "Can't add 'SingleDerived' to Needy because a 'SingleBase' is already added to the game object!");
            Assert.IsNotNull(holder.AddComponent<NoAttributes>());
            NerraEngine.Object.DestroyImmediate(holder);
            NerraEngine.Object.DestroyImmediate(scratch);
        }

        [Test]
        public void RequiredScriptsWithoutAScriptAssetAreMadeAddedFirstAndAwoken()
        {
            AwakeLog.Calls.Clear();
            GameObject holder = new GameObject("Chain");
            NeedsLoneChain top = holder.AddComponent<NeedsLoneChain>();
            Assert.IsNotNull(top);
            MonoBehaviour[] scripts = holder.GetComponents<MonoBehaviour>();
            Assert.AreEqual(3, scripts.Length);
            Assert.IsInstanceOf<LoneLeaf>(scripts[0]);
            Assert.IsInstanceOf<LoneMiddle>(scripts[1]);
            Assert.IsTrue(scripts[2] == top);
            Assert.IsTrue(holder.GetComponent<LoneMiddle>().gameObject == holder);
            CollectionAssert.AreEqual(new[] { "LoneLeaf", "LoneMiddle", "NeedsLoneChain" }, AwakeLog.Calls);

            // The scripts made for them serve the next object too.
            GameObject second = new GameObject("Middle alone");
            Assert.IsNotNull(second.AddComponent("LoneMiddle"));
            Assert.AreEqual(2, second.GetComponents<AwakeLog>().Length);
            NerraEngine.Object.DestroyImmediate(holder);
            NerraEngine.Object.DestroyImmediate(second);
        }

        [Test]
        public void TheDataAttributes()
        {
            TextWithNumberAttribute numbered = new TextWithNumberAttribute("label");
            Assert.AreEqual("label", numbered.text);
            Assert.AreEqual(0, numbered.number);
            numbered.Apply();
            Assert.AreEqual("text", new TextOnlyAttribute("text").text);
            RequiredComponentsAttribute three = new RequiredComponentsAttribute(typeof(Light), null, typeof(Camera));
            CollectionAssert.AreEqual(new[] { typeof(Light), null, typeof(Camera) },
                new[] { three.type0, three.type1, three.type2 });
        }
    }

    public class FloatCallReceiverTests
    {
        [Test]
        public void ANullReceiverRaisesBeforeTheEngineAndALiveOnePasses()
        {
            MethodInfo test = typeof(MonoBehaviour).Assembly.GetType("NerraEngine.FloatCallReceiver", true)
                .GetMethod("Test", BindingFlags.Static | BindingFlags.NonPublic);
            TargetInvocationException raised =
                Assert.Throws<TargetInvocationException>(() => test.Invoke(null, new object[] { null }));
            Assert.IsInstanceOf<NullReferenceException>(raised.InnerException);
            Assert.AreEqual(new NullReferenceException().Message, raised.InnerException.Message);
            GameObject live = new GameObject("Receiver of a float call");
            test.Invoke(null, new object[] { live });
            NerraEngine.Object.DestroyImmediate(live);
        }
    }

    public class GameObjectConstructionTests
    {
        [Test]
        public void ComponentTypesAreAddedInListOrderAndANullListRaises()
        {
            GameObject ordered = new GameObject("n", typeof(OrderFirst), typeof(OrderSecond));
            MonoBehaviour[] scripts = ordered.GetComponents<MonoBehaviour>();
            Assert.AreEqual(2, scripts.Length);
            Assert.IsInstanceOf<OrderFirst>(scripts[0]);
            Assert.IsInstanceOf<OrderSecond>(scripts[1]);
            NerraEngine.Object.DestroyImmediate(ordered);

            int before = GameObject.FindObjectsOfType(typeof(GameObject)).Length;
            Assert.Throws<NullReferenceException>(() => new GameObject("none", (Type[])null));
            Assert.AreEqual(before + 1, GameObject.FindObjectsOfType(typeof(GameObject)).Length,
                "the object is made before the list is read");
            foreach (NerraEngine.Object left in GameObject.FindObjectsOfType(typeof(GameObject)))
                if (left.name == "none")
                    NerraEngine.Object.DestroyImmediate(left);

            GameObject unnamed = new GameObject();
            Assert.AreEqual("New Game Object", unnamed.name);
            NerraEngine.Object.DestroyImmediate(unnamed);
        }

        [Test]
        public void AMessageByNameAloneReachesAMethodWithoutParameters()
        {
            GameObject holder = new GameObject("Listener", typeof(Receiver));
            Receiver.Calls.Clear();
            holder.SendMessage("Hear");
            holder.SendMessage("Hear", SendMessageOptions.DontRequireReceiver);
            string[] log = Logged.During(() => holder.SendMessage("Take"));
            CollectionAssert.AreEqual(new[] { "Listener", "Listener" }, Receiver.Calls);
            CollectionAssert.IsNotEmpty(log, "a null value cannot fill Take's parameter");
            NerraEngine.Object.DestroyImmediate(holder);
        }
    }
}
