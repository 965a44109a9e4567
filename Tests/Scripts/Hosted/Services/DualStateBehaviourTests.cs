using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.GameScripts.Services
{
    public class DualStateBehaviourTests
    {
        DualStateBehaviour relay;
        List<string> raised;

        [SetUp]
        public void MakeRelay()
        {
            relay = (DualStateBehaviour)TestHost.AddScriptObject("Relay", typeof(DualStateBehaviour))
                .GetComponent(typeof(DualStateBehaviour));
            raised = new List<string>();
            relay.StateAChanged += value => raised.Add("A " + value);
            relay.StateBChanged += value => raised.Add("B " + value);
            relay.Triggered += () => raised.Add("triggered");
        }

        [TearDown]
        public void DropRelay()
        {
            NerraEngine.Object.DestroyImmediate(relay.gameObject);
        }

        [Test]
        public void AtAwakeTheStatesAreReset()
        {
            Assert.IsFalse(relay.StateA);
            Assert.IsTrue(relay.StateB);
            relay.StateB = false;
            relay.ResetStates();
            Assert.IsFalse(relay.StateA);
            Assert.IsTrue(relay.StateB);
            Assert.IsEmpty(raised);
        }

        [Test]
        public void SettersRaiseEvenWhenUnchangedAndPropertiesNever()
        {
            relay.SetStateA(true);
            relay.SetStateA(true);
            relay.SetStateB(true);
            Assert.IsTrue(relay.StateA);
            relay.StateB = false;
            relay.StateA = false;
            Assert.IsFalse(relay.StateB);
            relay.Trigger();
            CollectionAssert.AreEqual(new[] { "A True", "A True", "B True", "triggered" }, raised);
        }

        [Test]
        public void CallbacksRunInTheOrderAddedAndRemovedOnesNot()
        {
            List<int> order = new List<int>();
            System.Action second = () => order.Add(2);
            relay.Triggered += () => order.Add(1);
            relay.Triggered += second;
            relay.Triggered += () => order.Add(3);
            relay.Trigger();
            relay.Triggered -= second;
            relay.Trigger();
            CollectionAssert.AreEqual(new[] { 1, 2, 3, 1, 3 }, order);

            DualStateBehaviour bare = (DualStateBehaviour)TestHost.AddScriptObject("Bare", typeof(DualStateBehaviour))
                .GetComponent(typeof(DualStateBehaviour));
            bare.Trigger();
            bare.SetStateA(true);
            bare.SetStateB(false);
            Assert.IsTrue(bare.StateA);
            Assert.IsFalse(bare.StateB);
            NerraEngine.Object.DestroyImmediate(bare.gameObject);
        }

        [Test]
        public void TheShellsResignAndBecomeActiveReachTheRelay()
        {
            TestShell.ResignActive();
            Assert.IsTrue(relay.StateA);
            Assert.IsFalse(relay.StateB);
            CollectionAssert.AreEquivalent(new[] { "A True", "B False" }, raised, "paused, no focus: each once");
            raised.Clear();
            TestShell.BecomeActive();
            Assert.IsFalse(relay.StateA);
            Assert.IsTrue(relay.StateB);
            CollectionAssert.AreEquivalent(new[] { "A False", "B True" }, raised);

            // The quit message, as the player sends it before it cleans up.
            raised.Clear();
            relay.gameObject.SendMessage("OnApplicationQuit");
            CollectionAssert.AreEqual(new[] { "triggered" }, raised);
        }
    }
}
