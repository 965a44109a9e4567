using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The drift on an object of its own, frames driven on the scripted clock.
    [TestFixture]
    public class TransformDriftTests
    {
        GameObject made;
        TransformDrift drift;

        [SetUp]
        public void ADriftThatHasStarted()
        {
            made = TestHost.AddScriptObject("Drifting", typeof(TransformDrift));
            drift = made.GetComponent<TransformDrift>();
            Assert.AreSame(made.transform, drift.CachedTransform, "taken on waking");
            drift.RotationStep = new Vector3(1.0f, 2.0f, 3.0f);
            // The first frame starts it, which clears the steps.
            TestHost.DrivenFrameLoop(1, 0.1f);
        }

        [TearDown]
        public void DestroyIt()
        {
            NerraEngine.Object.DestroyImmediate(made);
        }

        [Test]
        public void StartingClearsTheStepsSoTheObjectStaysPut()
        {
            Assert.AreEqual(Vector3.zero, drift.RotationStep);
            TestHost.DrivenFrameLoop(3, 0.1f);
            Assert.AreEqual(Vector3.zero, made.transform.localPosition);
            Assert.AreEqual(Vector3.zero, made.transform.localEulerAngles);
            Assert.AreEqual(Vector3.one, made.transform.localScale);
        }

        [Test]
        public void EachFrameAddsTheStepsWhateverTheFrameTime()
        {
            drift.SetSteps(new Vector3(0.5f, 0.0f, -1.0f), new Vector3(0.0f, 10.0f, 0.0f), 0.01f);
            Assert.AreEqual(new Vector3(0.5f, 0.0f, -1.0f), drift.PositionStep, "the position step comes first");
            TestHost.DrivenFrameLoop(1, 0.1f);
            TestHost.DrivenFrameLoop(1, 0.3f);
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.Less((made.transform.localPosition - new Vector3(2.0f, 0.0f, -4.0f)).magnitude, 1e-5f);
            Assert.AreEqual(40.0f, made.transform.localEulerAngles.y, 1e-3f);
            Assert.Less((made.transform.localScale - new Vector3(1.04f, 1.04f, 1.04f)).magnitude, 1e-5f);
        }

        [Test]
        public void AFullTurnOfMinusFiveDegreeStepsTakesSeventyTwoFrames()
        {
            drift.SetSteps(Vector3.zero, new Vector3(0.0f, -5.0f, 0.0f), 0.0f);
            TestHost.DrivenFrameLoop(36, 0.1f);
            Assert.AreEqual(180.0f, made.transform.localEulerAngles.y, 1e-2f, "half way");
            TestHost.DrivenFrameLoop(36, 0.1f);
            Quaternion turned = made.transform.localRotation;
            Assert.Greater(System.Math.Abs(Quaternion.Dot(turned, Quaternion.identity)), 0.99999f, "a full circle");
            drift.ClearSteps();
            TestHost.DrivenFrameLoop(2, 0.1f);
            // Still rewritten each frame, through Euler angles: equal up to float rounding.
            Assert.Greater(System.Math.Abs(Quaternion.Dot(turned, made.transform.localRotation)), 0.9999999f);
            Assert.Greater(System.Math.Abs(Quaternion.Dot(turned, Quaternion.identity)), 0.99999f);
        }
    }
}
