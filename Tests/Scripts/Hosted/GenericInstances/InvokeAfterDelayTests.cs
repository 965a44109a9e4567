using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GenericInstances
{
    public class DelayHost : MonoBehaviour
    {
    }

    public static class DrivenFrames
    {
        // Runs frames of the time until the engine reports it as the last frame time: the host's first frames
        // (the first after a level load among them) keep the default one.
        public static void SettleFrameTime(float deltaTime)
        {
            for (int i = 0; i < 5 && Mathf.Abs(Time.deltaTime - deltaTime) > 1e-6f; ++i)
                TestHost.DrivenFrameLoop(1, deltaTime);
            Assert.AreEqual(deltaTime, Time.deltaTime, 1e-6f);
        }
    }

    // The delayed invoke counts the game's scaled time, one step a frame.
    [TestFixture]
    public class InvokeAfterDelayTests
    {
        GameObject made;
        DelayHost host;
        int fired;

        [SetUp]
        public void AHost()
        {
            made = new GameObject("Delay host");
            host = made.AddComponent<DelayHost>();
            fired = 0;
            // The first step adds the frame time of the frame before.
            DrivenFrames.SettleFrameTime(0.04f);
        }

        [TearDown]
        public void SpeedBack()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
            NerraEngine.Object.DestroyImmediate(made);
        }

        [Test]
        public void AtGameSpeedTwoHalfASecondPassesInAQuarterSecondOfFramesAndFiresOnce()
        {
            GameSpeedManager.SetSpeed(2.0f);
            GameUtils.InvokeAfterDelay(host, 0.5f, () => ++fired);
            // 0.08 of game time a step: 0.48 after six frames, 0.56 after the seventh.
            TestHost.DrivenFrameLoop(6, 0.04f);
            Assert.AreEqual(0, fired);
            TestHost.DrivenFrameLoop(1, 0.04f);
            Assert.AreEqual(1, fired);
            TestHost.DrivenFrameLoop(5, 0.04f);
            Assert.AreEqual(1, fired);
        }

        [Test]
        public void NoDelayFiresAtOnceAndATimeScaleOfZeroHoldsTheDelay()
        {
            GameUtils.InvokeAfterDelay(host, 0.0f, () => ++fired);
            Assert.AreEqual(1, fired, "in the call itself");
            Time.timeScale = 0.0f;
            GameUtils.InvokeAfterDelay(host, 0.01f, () => ++fired);
            TestHost.DrivenFrameLoop(10, 0.04f);
            Assert.AreEqual(1, fired);
            Time.timeScale = 1.0f;
            TestHost.DrivenFrameLoop(2, 0.04f);
            Assert.AreEqual(2, fired);
        }

        [Test]
        public void DeactivatingTheHostEndsTheDelayUnrun()
        {
            GameUtils.InvokeAfterDelay(host, 0.05f, () => ++fired);
            made.SetActive(false);
            TestHost.DrivenFrameLoop(3, 0.04f);
            made.SetActive(true);
            TestHost.DrivenFrameLoop(3, 0.04f);
            Assert.AreEqual(0, fired);
        }
    }
}
