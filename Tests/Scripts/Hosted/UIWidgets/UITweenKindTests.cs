using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets
{
    // Counts the refreshes a spring mover asks of the scroll area above it.
    public class CountingScrollArea : UIScrollArea
    {
        public readonly List<bool> syncs = new List<bool>();

        public override void SyncScrollIndicators(bool immediate)
        {
            syncs.Add(immediate);
        }
    }

    [TestFixture]
    public class UITweenKindTests : UIControlFixture
    {
        [Test]
        public void SizesRoundHalvesToEven()
        {
            UIWidget widget = Add<UIWidget>("sized", null);
            widget.SetSize(100, 100);
            // (from, to, at, written)
            int[][] cases = { new[] { 100, 101, 50, 100 }, new[] { 100, 103, 50, 102 }, new[] { 100, 110, 25, 102 } };
            foreach (int[] c in cases)
            {
                UIHeightTween height = UIHeightTween.Begin(widget, 1, c[1]);
                height.from = c[0];
                height.Sample(c[2] / 100f, false);
                Assert.AreEqual(c[3], widget.height, "height " + c[0] + " to " + c[1]);
                UIWidthTween width = UIWidthTween.Begin(widget, 1, c[1]);
                width.from = c[0];
                width.Sample(c[2] / 100f, false);
                Assert.AreEqual(c[3], width.width, "width " + c[0] + " to " + c[1]);
            }
            UIHeightTween.Begin(widget, 0, 40);
            Assert.AreEqual(40, widget.height, "no duration applies it at once");
            Assert.AreEqual(0, Add<UIHeightTween>("bare", null).value, "no widget reads 0");
        }

        [Test]
        public void SizeAndScaleStepsAskTheLayoutAboveForOneRelayout()
        {
            UIColumnLayout table = Add<UIColumnLayout>("table", null);
            int layouts = 0;
            table.onLayoutDone = () => ++layouts;
            UIWidget widget = Add<UIWidget>("cell", table.transform);
            TestHost.DrivenFrameLoop(1, Frame);
            layouts = 0;
            Assert.IsFalse(table.enabled, "the layout waits for a request");

            UIWidthTween tween = UIWidthTween.Begin(widget, 0.2f, 60);
            tween.updateLayout = true;
            UITweenScale scale = UITweenScale.Begin(widget.gameObject, 0.2f, new Vector3(2, 2, 2));
            scale.updateLayout = true;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(1, layouts, "two requests in a frame lay out once");
            Assert.IsFalse(table.enabled);
            TestHost.DrivenFrameLoop(10, Frame);
            Assert.AreEqual(60, widget.width);
            Assert.Greater(layouts, 2);

            UIWidget loose = Add<UIWidget>("loose", null);
            UIHeightTween alone = UIHeightTween.Begin(loose, 1, 10);
            alone.updateLayout = true;
            alone.Sample(0.5f, false);
            Assert.IsFalse(alone.updateLayout, "no layout above: the refresh turns itself off");
        }

        [Test]
        public void CameraTweensDoNotClamp()
        {
            GameObject go = Make("eye", null);
            Camera camera = go.AddComponent<Camera>();
            camera.fieldOfView = 40;
            camera.orthographicSize = 2;
            AnimationCurve overshoot =
                new AnimationCurve(new Keyframe(0, 0), new Keyframe(0.5f, 1.5f), new Keyframe(1, 1));
            UIFieldOfViewTween fov = UIFieldOfViewTween.Begin(go, 1, 60);
            Assert.AreEqual(40, fov.from);
            fov.curve = overshoot;
            fov.Sample(0.5f, false);
            Assert.AreEqual(70, camera.fieldOfView, 1e-3f);
            UIOrthoSizeTween ortho = UIOrthoSizeTween.Begin(go, 1, 4);
            ortho.curve = overshoot;
            ortho.Sample(0.5f, false);
            Assert.AreEqual(5, camera.orthographicSize, 1e-3f);

            UIFieldOfViewTween blind = Add<UIFieldOfViewTween>("blind", null);
            Assert.AreEqual(0, blind.value, "no camera reads 0");
            blind.value = 10;
        }

        [Test]
        public void AVolumeTweenSilencesTheSourceAndWakesItAboveOneHundredth()
        {
            GameObject go = Make("speaker", null);
            AudioSource source = go.AddComponent<AudioSource>();
            source.volume = 0.5f;
            UIVolumeTween tween = UIVolumeTween.Begin(go, 0.25f, 0);
            Assert.AreEqual(0.5f, tween.from);
            TestHost.DrivenFrameLoop(8, Frame);
            Assert.AreEqual(0, source.volume);
            Assert.IsFalse(source.enabled);
            Assert.IsFalse(tween.enabled);

            tween = UIVolumeTween.Begin(go, 1, 1);
            tween.Sample(0.01f, false);
            Assert.IsFalse(source.enabled, "0.01 is not above 0.01");
            tween.Sample(0.02f, false);
            Assert.IsTrue(source.enabled);
        }

        [Test]
        public void AVolumeTweenWithoutDurationEndsThroughItsUpdate()
        {
            GameObject go = Make("speaker", null);
            AudioSource source = go.AddComponent<AudioSource>();
            source.volume = 1;
            UIVolumeTween tween = UIVolumeTween.Begin(go, 0, 0.25f);
            int ended = 0;
            tween.AddFinishedCallback(() => ++ended);
            Assert.IsTrue(tween.enabled);
            Assert.AreEqual(1, source.volume, "not applied at once");
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0.25f, source.volume, 1e-6f);
            Assert.IsFalse(tween.enabled);
            Assert.AreEqual(1, ended, "its update runs the completion");
        }

        [Test]
        public void AVolumeTweenWithoutASourceLogsAndDisablesItself()
        {
            GameObject parent = Make("parent", null);
            AudioSource below = Add<AudioSource>("child", parent.transform);
            below.volume = 0.75f;
            Assert.AreEqual(0.75f, UIVolumeTween.Begin(parent, 1, 0).value, "a source below is found");

            GameObject go = Make("mute", null);
            TestHost.BeginLogCapture();
            UIVolumeTween tween = UIVolumeTween.Begin(go, 1, 1);
            string[] logged = TestHost.EndLogCapture();
            Assert.IsNotNull(tween);
            Assert.AreEqual(1, logged.Length, string.Join("\n", logged));
            StringAssert.Contains("audio source", logged[0]);
            Assert.IsFalse(tween.enabled);
            Assert.AreEqual(0, tween.from, "no source reads 0");
            TestHost.BeginLogCapture();
            tween.volume = 1;
            Assert.AreEqual(1, TestHost.EndLogCapture().Length, "every access that finds none logs");
        }

        [Test]
        public void ATransformTweenReparentsAtWhicheverEndItReaches()
        {
            GameObject a = Make("a", null);
            a.transform.position = new Vector3(0, 0, 0);
            GameObject b = Make("b", null);
            b.transform.position = new Vector3(10, 20, 30);
            b.transform.localScale = new Vector3(3, 3, 3);
            b.transform.rotation = Quaternion.Euler(0, 90, 0);
            GameObject moved = Make("moved", null);
            UITransformTween tween = UITransformTween.Begin(moved, 0.25f, a.transform, b.transform);
            tween.parentWhenFinished = true;
            tween.Sample(0.5f, false);
            Assert.AreEqual(new Vector3(5, 10, 15), moved.transform.position);
            Assert.AreEqual(new Vector3(2, 2, 2), moved.transform.localScale);
            Assert.AreEqual(45, moved.transform.rotation.eulerAngles.y, 1e-2f);
            Assert.IsNull(moved.transform.parent);

            TestHost.DrivenFrameLoop(8, Frame);
            Assert.AreSame(b.transform, moved.transform.parent, "at the far end");

            moved.transform.parent = null;
            tween.PlayReverse();
            TestHost.DrivenFrameLoop(8, Frame);
            Assert.IsFalse(tween.enabled);
            Assert.AreSame(b.transform, moved.transform.parent, "a reversed tween ending at 0 re-parents too");
            Assert.AreEqual(0, (moved.transform.position - Vector3.zero).magnitude, 1e-4f, "back at a");
        }

        [Test]
        public void ATransformTweenWithoutFromStartsFromTheObjectsOwnPose()
        {
            GameObject target = Make("target", null);
            target.transform.position = new Vector3(8, 0, 0);
            GameObject moved = Make("moved", null);
            moved.transform.position = new Vector3(4, 4, 0);
            UITransformTween tween = UITransformTween.Begin(moved, 1, target.transform);
            tween.Sample(0.5f, false);
            Assert.AreEqual(new Vector3(6, 2, 0), moved.transform.position);
            tween.Sample(0.75f, false);
            Assert.AreEqual(new Vector3(7, 1, 0), moved.transform.position, "the start pose is the first one");
            UITransformTween.Begin(moved, 0, target.transform);
            Assert.AreEqual(new Vector3(8, 0, 0), moved.transform.position);
            Assert.IsNull(moved.transform.parent, "no re-parenting unless asked");
        }
    }

    [TestFixture]
    public class UISpringPositionTests : UIControlFixture
    {
        // Frames of 50 ms on the real clock until the mover stops; the distance left before each step.
        static List<float> Glide(UISpringPosition mover, bool world)
        {
            List<float> before = new List<float>();
            Transform t = mover.transform;
            for (int frame = 0; frame < 400 && mover.enabled; ++frame)
            {
                before.Add(((world ? t.position : t.localPosition) - mover.target).magnitude);
                TestHost.DrivenFrameLoop(1, 0.05f);
            }
            return before;
        }

        [Test]
        public void AMoveSnapsWithinItsThresholdInWorldAndLocalSpace()
        {
            // (world, snap distance)
            object[][] cases = { new object[] { true, Mathf.Sqrt(10) }, new object[] { false, Mathf.Sqrt(0.1f) } };
            foreach (object[] c in cases)
            {
                bool world = (bool)c[0];
                GameObject parent = Make("parent", null);
                parent.transform.position = new Vector3(0, 50, 0);
                GameObject go = Make("glider", parent.transform);
                UISpringPosition mover = go.AddComponent<UISpringPosition>();
                mover.enabled = false;
                mover.worldSpace = world;
                mover.useRealTime = true;
                Vector3 goal = (world ? go.transform.position : go.transform.localPosition) + new Vector3(100, 0, 0);
                UISpringPosition.Begin(go, goal, 10);
                List<float> before = Glide(mover, world);
                Assert.IsFalse(mover.enabled, "it arrived");
                float snap = (float)c[1];
                Assert.AreEqual(snap * snap, mover.threshold, snap * snap * 1e-4f);
                Assert.AreEqual(goal, world ? go.transform.position : go.transform.localPosition, "exactly there");
                // Each 50 ms step keeps 0.99^50 of the distance: the last began within snap / 0.99^50, the one
                // before ended outside the snap distance.
                float keep = 1 - UIMath.SpringFactor(10, 0.05f);
                Assert.Greater(before.Count, 2);
                Assert.LessOrEqual(before[before.Count - 1] * keep, snap * 1.001f, world ? "world" : "local");
                Assert.Greater(before[before.Count - 1], snap * 0.999f, "it had not snapped one step earlier");
            }
        }

        [Test]
        public void StrengthTenCoversAboutFifteenPercentInSixteenMilliseconds()
        {
            GameObject go = Make("glider", null);
            TweenClock.Settle(0.016f);
            UISpringPosition mover = UISpringPosition.Begin(go, new Vector3(100, 0, 0), 10);
            mover.useRealTime = true;
            TestHost.DrivenFrameLoop(1, 0.016f);
            Assert.AreEqual(14.85f, go.transform.localPosition.x, 0.05f);
            Assert.AreEqual(UIMath.SpringFactor(10, 1), UIMath.SpringFactor(10, 2), "a 2 s frame counts as 1 s");
            Assert.AreEqual(1 - Mathf.Pow(0.99f, 1000), UIMath.SpringFactor(10, 1), 1e-4f);
        }

        [Test]
        public void AMoverStartedOnItsTargetCompletesAtOnceWithItsMessage()
        {
            GameObject go = Make("glider", null);
            go.transform.localPosition = new Vector3(5, 5, 0);
            FinishedMessageReceiver receiver = Make("receiver", null).AddComponent<FinishedMessageReceiver>();
            UISpringPosition mover = UISpringPosition.Begin(go, new Vector3(5, 5, 0), 10);
            mover.messageTarget = receiver.gameObject;
            mover.finishedMessage = "MoverArrived";
            int finished = 0;
            UISpringPosition during = null;
            mover.onFinished = () => { ++finished; during = UISpringPosition.finishingMover; };
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(1, finished);
            Assert.AreSame(mover, during);
            Assert.IsNull(UISpringPosition.finishingMover);
            Assert.IsFalse(mover.enabled);
            Assert.AreEqual(1, receiver.received.Count);
            Assert.AreSame(mover, receiver.received[0]);
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(1, finished);
        }

        [Test]
        public void RetargetingKeepsTheSnapDistanceAndBeginClearsTheCallback()
        {
            GameObject go = Make("glider", null);
            UISpringPosition mover = UISpringPosition.Begin(go, new Vector3(0, 10, 0), 10);
            mover.onFinished = () => Assert.Fail("cleared by the next Begin");
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0.001f, mover.threshold, 1e-6f, "10 units locally: 100 x 0.00001");
            Assert.AreSame(mover, UISpringPosition.Begin(go, new Vector3(0, 1000, 0), 10));
            Assert.IsNull(mover.onFinished);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0.001f, mover.threshold, 1e-6f, "a moving mover keeps it");
            mover.enabled = false;
            UISpringPosition.Begin(go, new Vector3(0, 0, 0), 10);
            Assert.AreEqual(0, mover.threshold, "a stopped one measures afresh");
        }

        [Test]
        public void EveryStepRefreshesTheScrollAreaAbove()
        {
            CountingScrollArea area = Add<CountingScrollArea>("view", null);
            GameObject go = Make("content", area.transform);
            UISpringPosition mover = go.AddComponent<UISpringPosition>();
            mover.updateScrollPane = true;
            mover.useRealTime = true;
            UISpringPosition.Begin(go, new Vector3(0, 40, 0), 20);
            int frames = 0;
            while (mover.enabled && frames < 200)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                ++frames;
            }
            Assert.IsFalse(mover.enabled);
            Assert.AreEqual(frames, area.syncs.Count, "the finishing step too");
            CollectionAssert.DoesNotContain(area.syncs, false);
        }
    }

    [TestFixture]
    public class UIInitialPresetTests : UIControlFixture
    {
        [Test]
        public void InitialAlphaReachesWidgetAndPanel()
        {
            GameObject both = Make("both", null);
            UIPanel panel = both.AddComponent<UIPanel>();
            UIWidget widget = both.AddComponent<UIWidget>();
            UIInitialAlpha preset = both.AddComponent<UIInitialAlpha>();
            preset.alpha = 0.25f;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0.25f, widget.alpha);
            Assert.AreEqual(0.25f, panel.alpha);
            preset.alpha = 0.5f;
            preset.Apply();
            Assert.AreEqual(0.5f, widget.alpha);
            Assert.AreEqual(0.5f, panel.alpha);

            GameObject neither = Make("neither", null);
            neither.AddComponent<UIInitialAlpha>().alpha = 0;
            neither.AddComponent<UIInitialColor>().color = Color.red;
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(1, Frame);
            string[] logged = TestHost.EndLogCapture();
            foreach (string line in logged)
                Assert.IsTrue(line.StartsWith("Sample"), "only the level's own scripts log: " + line);
        }

        [Test]
        public void InitialColourGoesThroughTheWidgetsSetter()
        {
            ProbeWidget widget = Add<ProbeWidget>("tinted", null);
            widget.color = new Color(0, 1, 0, 1);
            TestHost.DrivenFrameLoop(1, Frame);
            widget.flags.Clear();
            UIInitialColor preset = widget.gameObject.AddComponent<UIInitialColor>();
            preset.color = new Color(0, 1, 0, 1);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0, widget.flags.Count, "the same colour invalidates nothing");
            preset.color = new Color(1, 0, 0, 0.5f);
            preset.Apply();
            Assert.AreEqual(new Color(1, 0, 0, 0.5f), widget.color);
            CollectionAssert.AreEqual(new[] { true }, widget.flags, "an alpha change reaches the children");
        }
    }
}
