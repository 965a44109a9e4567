using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Bridges.CameraMoves;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The runner on the start-up's root object, frames driven on the scripted clock at a fixed step.
    [TestFixture]
    public class CameraMoveRunnerTests
    {
        const float Frame = 0.1f;
        CameraRig rig;
        MainCameraRig savedInstance;
        GameObject shakenRig;
        readonly List<string> order = new List<string>();

        // A glide that notes when it starts.
        sealed class NotedMove : CameraMoveTo
        {
            readonly List<string> order;
            readonly string name;

            public NotedMove(List<string> order, string name, Vector3 position, float duration)
                : base(position, Quaternion.identity, duration)
            {
                this.order = order;
                this.name = name;
                SetOnComplete(() => order.Add(name + " done"));
            }

            public override void Start(Camera camera, Action<Camera, CameraMove> onDone)
            {
                order.Add(name + " starts");
                base.Start(camera, onDone);
            }
        }

        [SetUp]
        public void ACameraAndAShakenRig()
        {
            CameraMoveRunner.Init();
            // The sample start-up's own move on its rig lands within its half second.
            for (int i = 0; i < 20 && CameraMoveRunner.HasSubscribers; ++i)
                TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsFalse(CameraMoveRunner.HasSubscribers, "nothing left running");
            rig = new CameraRig();
            order.Clear();
            savedInstance = MainCameraRig.Instance;
            shakenRig = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab(MainCameraRig.PrefabName, 0));
            shakenRig.camera.cullingMask = 0;
            MainCameraRig.Instance = shakenRig.GetComponent<MainCameraRig>();
        }

        [TearDown]
        public void NothingRunning()
        {
            CameraMoveRunner.Play(rig.Camera, null);
            rig.Dispose();
            MainCameraRig.Instance = savedInstance;
            NerraEngine.Object.DestroyImmediate(shakenRig);
        }

        [Test]
        public void TheRunnerIsOnTheGameRoot()
        {
            Assert.IsNotNull(AppBootstrap.RootObject.GetComponent<CameraMoveRunner>());
            Assert.AreEqual(1, NerraEngine.Object.FindObjectsOfType(typeof(CameraMoveRunner)).Length);
        }

        [Test]
        public void PlayForAKeyWithARunningMoveFinishesItBeforeTheNewOneStarts()
        {
            NotedMove first = new NotedMove(order, "first", new Vector3(0.0f, 0.0f, 5.0f), 10.0f);
            NotedMove second = new NotedMove(order, "second", new Vector3(0.0f, 0.0f, -5.0f), 10.0f);
            CameraMoveRunner.Play(rig.Camera, first);
            TestHost.DrivenFrameLoop(2, Frame);
            CameraMoveRunner.Play(rig.Camera, second);
            CollectionAssert.AreEqual(new[] { "first starts", "first done", "second starts" }, order);
            Assert.AreSame(second, CameraMoveRunner.GetMove(rig.Camera));
            Assert.AreEqual(1, CameraMoveRunner.RunningMoves);

            CameraMoveRunner.Play(rig.Camera, null);
            CollectionAssert.AreEqual(new[] { "first starts", "first done", "second starts", "second done" }, order);
            Assert.AreEqual(0, CameraMoveRunner.RunningMoves);
            Assert.IsFalse(CameraMoveRunner.HasSubscribers);
        }

        [Test]
        public void PlayWithoutAMoveOrWithoutALiveKeyChangesNothing()
        {
            CameraMoveRunner.Play(rig.Camera, null);
            Assert.AreEqual(0, CameraMoveRunner.RunningMoves);
            Assert.IsFalse(CameraMoveRunner.HasSubscribers);
            CameraMoveRunner.Play(null, new NotedMove(order, "keyless", Vector3.zero, 1.0f));
            GameObject gone = new GameObject("Gone camera");
            Camera destroyed = gone.AddComponent<Camera>();
            NerraEngine.Object.DestroyImmediate(gone);
            CameraMoveRunner.Play(destroyed, new NotedMove(order, "destroyed key", Vector3.zero, 1.0f));
            CollectionAssert.IsEmpty(order);
            Assert.AreEqual(0, CameraMoveRunner.RunningMoves);
            Assert.IsFalse(CameraMoveRunner.HasSubscribers);
        }

        [Test]
        public void AChainRunsTheSecondMoveWhenTheFirstCompletesAndEndsWithNoSubscriber()
        {
            int completions = 0;
            CameraMoveTo first = new CameraMoveTo(new Vector3(0.0f, 1.0f, 0.0f), Quaternion.identity, 0.3f);
            CameraMoveTo second = new CameraMoveTo(new Vector3(0.0f, 2.0f, 0.0f), Quaternion.Euler(0.0f, 90.0f, 0.0f), 0.3f);
            first.SetNext(second);
            first.SetOnComplete(() => ++completions);
            CameraMoveRunner.Play(rig.Camera, first);
            Assert.AreSame(first, CameraMoveRunner.GetMove(rig.Camera));
            for (int i = 0; i < 20 && CameraMoveRunner.GetMove(rig.Camera) == first; ++i)
                TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreSame(second, CameraMoveRunner.GetMove(rig.Camera), "the successor took the key");
            Assert.AreEqual(0, completions, "the action travelled on with the chain");
            Assert.Less((rig.Camera.transform.position - new Vector3(0.0f, 1.0f, 0.0f)).magnitude, 1e-4f, "the first landed");
            for (int i = 0; i < 20 && CameraMoveRunner.RunningMoves > 0; ++i)
                TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0, CameraMoveRunner.RunningMoves);
            Assert.AreEqual(1, completions);
            Assert.Less((rig.Camera.transform.position - new Vector3(0.0f, 2.0f, 0.0f)).magnitude, 1e-4f, "the second landed");
            Assert.IsFalse(CameraMoveRunner.HasSubscribers);
        }

        int FramesUntilTheShakeEnds(NerraEngine.Object key, int limit)
        {
            for (int frames = 1; frames <= limit; ++frames)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                if (CameraMoveRunner.GetShake(key) == null)
                    return frames;
            }
            return -1;
        }

        [TestCase(50, 2.0f, 0.25f, 21)]
        [TestCase(50, 0.0f, 0.5f, 11)]
        [TestCase(50, -3.0f, 0.5f, 11)]
        [TestCase(20, 1.0f, 0.2f, 11)]
        public void AShakeStartsAtItsStrengthAndEndsWhenItsAmplitudeRanOut(int strength, float duration, float decay,
            int lastFrame)
        {
            Transform key = rig.Point("Shake key", Vector3.zero);
            CameraMoveRunner.Shake(key, strength, duration);
            CameraShakeTick shake = CameraMoveRunner.GetShake(key);
            Assert.AreEqual(strength * 0.01f, shake.amplitude, 1e-6f);
            Assert.AreEqual(decay, shake.decay, 1e-6f);
            Vector3 before = shakenRig.transform.position;
            int frames = FramesUntilTheShakeEnds(key, 40);
            // The amplitude reaches 0 after strength / 100 / decay seconds, give or take a frame of float
            // rounding; the shake leaves in the frame after.
            Assert.That(frames, Is.InRange(lastFrame, lastFrame + 1));
            Assert.AreNotEqual(before, shakenRig.transform.position, "the rig was jolted");
            Assert.AreEqual(0, CameraMoveRunner.RunningShakes);
            Assert.IsFalse(CameraMoveRunner.HasSubscribers);
        }

        [Test]
        public void AShakeWithoutALiveKeyChangesNothing()
        {
            CameraMoveRunner.Shake(null, 50, 1.0f);
            GameObject gone = new GameObject("Gone key");
            Transform destroyed = gone.transform;
            NerraEngine.Object.DestroyImmediate(gone);
            CameraMoveRunner.Shake(destroyed, 50, 1.0f);
            Assert.AreEqual(0, CameraMoveRunner.RunningShakes);
            Assert.IsFalse(CameraMoveRunner.HasSubscribers);
        }

        [Test]
        public void ASecondShakeOfAKeyRestartsAtItsStrengthAndOthersRunBeside()
        {
            Transform key = rig.Point("Shake key", Vector3.zero);
            Transform other = rig.Point("Other key", Vector3.zero);
            CameraMoveRunner.Shake(key, 50, 2.0f);
            TestHost.DrivenFrameLoop(5, Frame);
            Assert.Less(CameraMoveRunner.GetShake(key).amplitude, 0.5f);
            CameraMoveRunner.Shake(key, 80, 4.0f);
            CameraMoveRunner.Shake(other, 10, 1.0f);
            Assert.AreEqual(0.8f, CameraMoveRunner.GetShake(key).amplitude, 1e-6f);
            Assert.AreEqual(2, CameraMoveRunner.RunningShakes);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0.8f - 0.02f, CameraMoveRunner.GetShake(key).amplitude, 1e-5f, "the replaced one no longer ticks");
            Assert.AreEqual(41, FramesUntilTheShakeEnds(key, 60), 1);
            Assert.IsFalse(CameraMoveRunner.HasSubscribers);
        }
    }
}
