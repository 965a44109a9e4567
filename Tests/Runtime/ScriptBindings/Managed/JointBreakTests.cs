using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // Records the breaks its game object is told about.
    public class JointBreakProbe : MonoBehaviour
    {
        public readonly List<float> breaks = new List<float>();

        void OnJointBreak(float breakForce)
        {
            breaks.Add(breakForce);
        }
    }

    // A joint breaking under its load through the player loop's fixed steps.
    [TestFixture]
    public class JointBreakTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject gameObject in made)
                if (gameObject != null)
                    Object.DestroyImmediate(gameObject);
            made.Clear();
        }

        GameObject HeavyBox(string name, Vector3 position)
        {
            GameObject ball = new GameObject(name);
            made.Add(ball);
            ball.transform.position = position;
            ball.AddComponent<BoxCollider>();
            ball.AddComponent<Rigidbody>();
            return ball;
        }

        [Test]
        public void AHingeTooWeakForItsBodyTellsItsScriptTheForceAndIsGoneInThatStep()
        {
            GameObject ball = HeavyBox("Breaking hinge", new Vector3(-500, 0, 0));
            HingeJoint hinge = ball.AddComponent<HingeJoint>();
            Assert.IsNotNull(hinge);
            Assert.IsTrue(TestPhysics.SetJointBreakForce(hinge, 10, 5));
            JointBreakProbe probe = ball.AddComponent<JointBreakProbe>();

            TestHost.DrivenFrameLoop(1, 0.02f);

            Assert.AreEqual(1, probe.breaks.Count);
            // The joint held the ball's weight, 5 kg under gravity, when it broke.
            Assert.AreEqual(5 * 9.81f, probe.breaks[0], 2.0f);
            Assert.IsTrue(hinge == null, "the joint component is destroyed in the step");
            Assert.IsNull(ball.GetComponent<HingeJoint>());
            Vector3 before = ball.transform.position;
            TestHost.DrivenFrameLoop(10, 0.02f);
            Assert.AreEqual(1, probe.breaks.Count);
            Assert.Less(ball.transform.position.y, before.y - 0.05f, "the ball falls freely");
        }

        [Test]
        public void AHingeStrongEnoughHoldsTheBallAndNoBreakIsSent()
        {
            GameObject ball = HeavyBox("Holding hinge", new Vector3(-520, 0, 0));
            HingeJoint hinge = ball.AddComponent<HingeJoint>();
            Assert.IsTrue(TestPhysics.SetJointBreakForce(hinge, 100, 5));
            JointBreakProbe probe = ball.AddComponent<JointBreakProbe>();

            TestHost.DrivenFrameLoop(20, 0.02f);

            Assert.AreEqual(0, probe.breaks.Count);
            Assert.IsNotNull(ball.GetComponent<HingeJoint>());
            Assert.AreEqual(0, ball.transform.position.y, 0.01f);
        }
    }
}
