using System;
using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Bridges.CameraMoves
{
    // The base move's state, opened for the tests.
    sealed class ProbeMove : CameraMove
    {
        public float StartFieldOfView { get { return startFieldOfView; } }
        public Vector2 ScreenOffset { get { return screenOffset; } }
        public CameraMove Next { get { return next; } }
        public Action OnComplete { get { return onComplete; } }

        public void CompleteNow()
        {
            Complete();
        }
    }

    sealed class ProbeFrameTwo : CameraFrameTwo
    {
        public ProbeFrameTwo(Transform a, Transform b) : base(a, b)
        {
        }

        public Vector3 TrackedA { get { return trackedA; } }
        public float Pitch { get { return pitch; } }
        public float Spread { get { return spread; } }
        public Vector3 Midpoint { get { return midpoint; } }
    }

    [TestFixture]
    public class CameraMoveTests
    {
        CameraRig rig;

        [SetUp]
        public void MakeRig()
        {
            rig = new CameraRig();
        }

        [TearDown]
        public void DropRig()
        {
            rig.Dispose();
            GameSpeedManager.SetSpeed(1.0f);
        }

        static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Assert.That((expected - actual).magnitude, Is.LessThanOrEqualTo(tolerance),
                what + ": expected " + expected + ", got " + actual);
        }

        [Test]
        public void TheStartFieldOfViewIsTheCamerasUnlessSetAndIsClamped()
        {
            ProbeMove unset = new ProbeMove();
            Assert.IsNaN(unset.StartFieldOfView);
            unset.Start(rig.Camera, null);
            Assert.AreEqual(60.0f, unset.StartFieldOfView);
            Assert.AreEqual(60.0f, rig.Camera.fieldOfView);

            float[,] cases = { { 200, 179 }, { 0, 1 }, { -30, 1 }, { 45, 45 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                ProbeMove move = new ProbeMove();
                move.SetStartFieldOfView(cases[i, 0]);
                Assert.AreEqual(cases[i, 1], move.StartFieldOfView, "given " + cases[i, 0]);
            }
            ProbeMove set = new ProbeMove();
            set.SetStartFieldOfView(45);
            set.Start(rig.Camera, null);
            Assert.AreEqual(45.0f, rig.Camera.fieldOfView, "a set value is put on the camera");
            set.ResetStartFieldOfView();
            Assert.IsNaN(set.StartFieldOfView);
        }

        [Test]
        public void AScreenOffsetIsStoredFromTheFarSide()
        {
            float[,] cases = { { 0.25f, 0.5f, 0.75f, 0.5f }, { -1, 2, 1, 0 }, { 1, 0, 0, 1 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                ProbeMove move = new ProbeMove();
                Assert.IsFalse(move.HasScreenOffset);
                move.SetScreenOffset(cases[i, 0], cases[i, 1]);
                Assert.IsTrue(move.HasScreenOffset);
                Assert.AreEqual(new Vector2(cases[i, 2], cases[i, 3]), move.ScreenOffset, "case " + i);
            }
            ProbeMove unstarted = new ProbeMove();
            unstarted.SetScreenOffset(0.1f, 0.1f);
            Assert.AreEqual(Quaternion.identity, unstarted.ScreenOffsetRotation(), "no camera");
            Assert.AreEqual(Quaternion.identity, unstarted.ScreenOffsetRotationAfterZoom(30));
        }

        [Test]
        public void CompletingHandsTheActionToTheNextMoveAndTellsTheRunner()
        {
            List<string> said = new List<string>();
            ProbeMove first = new ProbeMove();
            ProbeMove second = new ProbeMove();
            first.SetNext(second);
            Action action = () => said.Add("action");
            first.SetOnComplete(action);
            first.Finished += () => said.Add("finished");
            first.Start(rig.Camera, (camera, next) => said.Add(
                (camera == rig.Camera ? "camera" : "another camera") + (next == second ? " and next" : " alone")));
            first.CompleteNow();
            Assert.AreEqual(new[] { "finished", "camera and next" }, said.ToArray());
            Assert.IsNull(first.OnComplete);
            Assert.AreSame(action, second.OnComplete);

            said.Clear();
            second.Start(rig.Camera, (camera, next) => said.Add(next == null ? "done" : "next"));
            second.CompleteNow();
            Assert.AreEqual(new[] { "done" }, said.ToArray());
            Assert.AreSame(action, second.OnComplete, "the last move keeps it");
            second.Finish();
            second.Finish();
            Assert.AreEqual(new[] { "done", "action" }, said.ToArray(), "finishing runs it once");
        }

        [Test]
        public void AGlideLandsExactlyOnceItsTimeIsUpAndFollowsAMovingTarget()
        {
            Transform target = rig.Point("Glide target", new Vector3(10, 0, 0));
            Transform look = rig.Point("Glide look", new Vector3(10, 0, 10));
            rig.Camera.transform.position = Vector3.zero;
            rig.Camera.transform.rotation = Quaternion.Euler(0, 180, 0);
            CameraMoveTo move = new CameraMoveTo(target, look, -1.0f);
            rig.Run(move);
            List<Vector3> seen = new List<Vector3>();
            List<int> doneAfter = new List<int>();
            rig.Ticker.BeforeTick = tick =>
            {
                if (tick == 6)
                    target.position = new Vector3(20, 0, 0);
            };
            rig.Ticker.AfterTick = tick =>
            {
                seen.Add(rig.Camera.transform.position);
                doneAfter.Add(rig.Done.Count);
            };
            rig.Frames(14, 0.1f);

            // The move's own clock: the frame times summed as it sums them.
            float elapsed = 0.0f;
            int landing = -1;
            for (int tick = 0; tick < seen.Count; ++tick)
            {
                if (elapsed >= 1.0f)
                {
                    landing = tick;
                    break;
                }
                float x = (tick >= 5 ? 20.0f : 10.0f) * elapsed;
                Near(new Vector3(x, 0, 0), seen[tick], 1e-4f, "tick " + (tick + 1));
                Assert.AreEqual(0, doneAfter[tick], "not done on tick " + (tick + 1));
                elapsed += rig.Ticker.FrameTimes[tick];
            }
            Assert.AreEqual(1, doneAfter[landing], "done on the landing tick");
            Assert.That(landing, Is.GreaterThan(5), "lands within the frames run");
            Assert.AreEqual(new Vector3(20, 0, 0), seen[landing], "exactly on the moved target");
            Assert.AreEqual(1, rig.Done.Count);
            Assert.IsNull(rig.Done[0]);
            Assert.AreSame(rig.Camera, rig.DoneCameras[0]);
            Assert.That(Quaternion.Dot(Quaternion.LookRotation(new Vector3(-10, 0, 10).normalized),
                rig.Camera.transform.rotation), Is.GreaterThan(0.99999f), "looking from the target at the look point");
            Assert.AreEqual(60.0f, rig.Camera.fieldOfView, "no field of view was asked for");
        }

        [Test]
        public void AGlideOfNoDurationLandsOnTheFirstTickWithItsFieldOfView()
        {
            Quaternion turn = Quaternion.Euler(0, 45, 0);
            CameraMoveTo move = new CameraMoveTo(new Vector3(3, 4, 5), turn, 0.0f);
            move.SetFieldOfView(400);
            rig.Run(move);
            rig.Frames(1, 0.1f);
            Assert.AreEqual(1, rig.Done.Count);
            Assert.AreEqual(new Vector3(3, 4, 5), rig.Camera.transform.position);
            Assert.That(Quaternion.Dot(turn, rig.Camera.transform.rotation), Is.GreaterThan(0.999999f));
            Assert.AreEqual(179.0f, rig.Camera.fieldOfView, "clamped");
        }

        [Test]
        public void AGlideBlendsTheFieldOfViewOnlyWhenOneWasSet()
        {
            CameraMoveTo move = new CameraMoveTo(Vector3.zero, new Vector3(0, 0, 1), 1.0f);
            move.SetFieldOfView(30);
            rig.Run(move);
            rig.Frames(3, 0.25f);
            float elapsed = rig.Ticker.FrameTimes[0] + rig.Ticker.FrameTimes[1];
            Assert.AreEqual(60.0f - 30.0f * elapsed, rig.Camera.fieldOfView, 1e-3f);
            rig.FramesUntilDone(0.25f, 8);
            Assert.AreEqual(30.0f, rig.Camera.fieldOfView);
        }

        [Test]
        public void AnEndlessOrbitFiresItsActionOnceAndCirclesThePivotFacingIt()
        {
            Vector3 pivot = new Vector3(1, 0, 1);
            rig.Camera.transform.position = new Vector3(1, 0, -4);
            CameraOrbit orbit = new CameraOrbit(pivot, new Vector3(0, 90, 0), 0.0f);
            rig.Run(orbit);
            Vector3 previous = rig.Camera.transform.position;
            for (int frame = 0; frame < 6; ++frame)
            {
                rig.Frames(1, 0.25f);
                Vector3 now = rig.Camera.transform.position;
                Assert.AreEqual(5.0f, (now - pivot).magnitude, 1e-4f, "radius on frame " + frame);
                Assert.That(Angles.Between(rig.Camera.transform.forward, pivot - now), Is.LessThan(0.01),
                    "facing the pivot on frame " + frame);
                float turn = 90.0f * rig.Ticker.FrameTimes[frame];
                Assert.AreEqual(turn, Angles.Between(previous - pivot, now - pivot), 1e-2, "turn on frame " + frame);
                Assert.AreEqual(0.0f, now.y, 1e-5f, "in the horizontal plane");
                previous = now;
            }
            Assert.AreEqual(1, rig.CompletionActions, "fired once");
            Assert.AreEqual(0, rig.Done.Count, "never completes");

            GameSpeedManager.SetSpeed(0.0f);
            rig.Frames(3, 0.25f);
            Assert.AreEqual(previous, rig.Camera.transform.position, "stands still at game speed 0");
        }

        [Test]
        public void AnOrbitWoundBackByTwoSecondsReachesItsStartPoseAfterTwoSeconds()
        {
            Vector3 start = new Vector3(0, 2, -5);
            CameraOrbit orbit = new CameraOrbit(Vector3.zero, start, new Vector3(0, 30, 0), 0.0f);
            orbit.SetRewind(-2.0f);
            rig.Run(orbit);
            Assert.AreEqual(start, rig.Camera.transform.position, "put on the start point");
            // Wound back by 60 degrees about the world's up axis: after s seconds the camera stands at
            // 30 (s - 2) degrees from its start point, at its start height and radius.
            for (int frame = 0; frame < 9; ++frame)
            {
                rig.Frames(1, 0.25f);
                float seconds = rig.Seconds();
                Vector3 expected = Quaternion.Euler(0, 30.0f * (seconds - 2.0f), 0) * start;
                Near(expected, rig.Camera.transform.position, 1e-3f, "after " + seconds + " s");
                Assert.That(Angles.Between(rig.Camera.transform.forward, -expected), Is.LessThan(0.01));
            }
            Assert.That(rig.Seconds(), Is.GreaterThan(2.0f));
        }

        [Test]
        public void ATimedOrbitCompletesOnceItsTimeIsUp()
        {
            CameraOrbit orbit = new CameraOrbit(Vector3.zero, new Vector3(0, 0, -3), new Vector3(0, 10, 0), 1.0f);
            rig.Run(orbit);
            rig.Ticker.AfterTick = tick =>
                Assert.AreEqual(rig.Seconds() >= 1.0f ? 1 : 0, rig.Done.Count, "after " + rig.Seconds() + " s");
            rig.FramesUntilDone(0.25f, 8);
            Assert.AreEqual(0, rig.CompletionActions, "kept for whoever runs the action");
        }

        [Test]
        public void AZoomTurnEndsWithTheOffsetPointStraightAhead()
        {
            rig.Camera.transform.position = new Vector3(0, 1, -3);
            rig.Camera.transform.rotation = Quaternion.Euler(10, 20, 0);
            CameraZoomTurn move = new CameraZoomTurn(30.0f, 1.0f);
            move.SetScreenOffset(0.25f, 0.5f);
            rig.Run(move);
            Assert.AreEqual(64.0f, rig.Camera.pixelWidth);
            Assert.AreEqual(48.0f, rig.Camera.pixelHeight);
            // With a = tan 30 degrees and b = tan 15 degrees, the stored offset (0.75, 0.5) appears after the
            // zoom at x = ((a - b) + 2 b 0.75) / 2a = 0.6160254 and y = ((a - b) + 2 b 0.5) / 2a = 0.5 of the
            // view as it is now.
            Vector3 aim = rig.Camera.ScreenToWorldPoint(new Vector3(0.6160254f * 64, 0.5f * 48, 1));
            Vector3 eye = rig.Camera.transform.position;
            Assert.That(Angles.Between(rig.Camera.transform.forward, aim - eye), Is.GreaterThan(3.0),
                "the point starts off-centre");

            rig.Frames(3, 0.25f);
            Assert.AreEqual(60.0f - 30.0f * rig.Seconds(), rig.Camera.fieldOfView, 1e-3f, "zooming");
            rig.FramesUntilDone(0.25f, 8);
            Assert.AreEqual(30.0f, rig.Camera.fieldOfView);
            Assert.AreEqual(eye, rig.Camera.transform.position);
            Assert.That(Angles.Between(rig.Camera.transform.forward, aim - eye), Is.LessThan(0.01));
        }

        [Test]
        public void AZoomTurnInModeZeroTurnsFromTheOffsetBackToItsAnchor()
        {
            Vector3 eye = new Vector3(2, 0, 0);
            Vector3 lookAt = new Vector3(2, 0, 8);
            CameraZoomTurn move = new CameraZoomTurn(eye, lookAt, 40.0f, 0.5f);
            move.SetOffsetMode(0);
            move.SetScreenOffset(0.9f, 0.5f);
            rig.Run(move);
            Assert.AreEqual(eye, rig.Camera.transform.position);
            rig.Frames(1, 0.125f);
            Assert.That(Angles.Between(rig.Camera.transform.forward, Vector3.forward), Is.GreaterThan(1.0),
                "starts turned towards the offset");
            rig.FramesUntilDone(0.125f, 8);
            Assert.AreEqual(40.0f, rig.Camera.fieldOfView);
            Assert.That(Angles.Between(rig.Camera.transform.forward, Vector3.forward), Is.LessThan(0.01));
        }

        [Test]
        public void AZoomOfNoDurationCompletesOnTheFirstTick()
        {
            CameraZoomTurn move = new CameraZoomTurn(25.0f, 0.0f);
            rig.Run(move);
            rig.Frames(1, 0.1f);
            Assert.AreEqual(1, rig.Done.Count);
            Assert.AreEqual(25.0f, rig.Camera.fieldOfView);
        }

        [Test]
        public void TheFramingMoveTracksEachTargetThroughItsDeadZone()
        {
            Transform a = rig.Point("Fighter A", new Vector3(-0.5f, 0, 0));
            Transform b = rig.Point("Fighter B", new Vector3(0.5f, 0, 0));
            ProbeFrameTwo move = new ProbeFrameTwo(a, b);
            rig.Run(move);
            a.position = new Vector3(0.0f, 0, 0);
            rig.Frames(1, 0.1f);
            Assert.AreEqual(new Vector3(-0.5f, 0, 0), move.TrackedA, "0.5 stays inside the dead zone");
            a.position = new Vector3(0.5f, 0.3f, 0.25f);
            rig.Frames(1, 0.1f);
            Near(new Vector3(-0.15f, 0, 0.05f), move.TrackedA, 1e-5f, "0.65 behind along x, 0.2 along z");
            a.position = new Vector3(-1.0f, 0.0f, 0.25f);
            rig.Frames(1, 0.1f);
            Near(new Vector3(-0.35f, 0, 0.05f), move.TrackedA, 1e-5f, "0.65 ahead when it turns back");
            Assert.AreEqual(1, rig.CompletionActions, "fired on the first tick");
            Assert.AreEqual(0, rig.Done.Count, "never completes");
        }

        [Test]
        public void TheFramingMoveTiltsAsTheTargetsSpreadApart()
        {
            float[,] cases = { { 2.0f, 10.0f / 3.0f }, { 0.8f, 0.0f }, { 4.0f, 10.0f }, { 9.0f, 10.0f } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                float half = cases[i, 0];
                Transform a = rig.Point("Fighter A", new Vector3(-half, 0, 3));
                Transform b = rig.Point("Fighter B", new Vector3(half, 0, 3));
                ProbeFrameTwo move = new ProbeFrameTwo(a, b);
                rig.Run(move);
                rig.Frames(2, 0.1f);
                Assert.AreEqual(half, move.Spread, 1e-5f, "spread of targets " + 2 * half + " apart");
                Assert.AreEqual(cases[i, 1], move.Pitch, 1e-4f, "pitch at spread " + half);
            }
        }

        [Test]
        public void TheFramingMoveStartsCloseAndGlidesOutToItsFollowDistance()
        {
            Transform a = rig.Point("Fighter A", new Vector3(-0.5f, 0, 2));
            Transform b = rig.Point("Fighter B", new Vector3(0.5f, 0, 2));
            ProbeFrameTwo move = new ProbeFrameTwo(a, b);
            rig.Run(move);
            Vector3 midpoint = new Vector3(0, 0, 2);
            float aspect = 64.0f / 48.0f;
            float follow = (0.5f + 2.15f) / (float)Math.Tan(30.0 * Math.PI / 180.0) / aspect;
            Near(midpoint - new Vector3(0, 0, 0.4f * follow), rig.Camera.transform.position, 1e-4f, "placed at 0.4");
            Assert.That(Angles.Between(rig.Camera.transform.forward, Vector3.forward), Is.LessThan(0.01));

            float distance = 0.4f * follow;
            for (int frame = 0; frame < 5; ++frame)
            {
                rig.Frames(1, 0.1f);
                distance = (distance * 19.5f + follow) / 20.5f;
                Near(midpoint - new Vector3(0, 0, distance), rig.Camera.transform.position, 1e-4f, "frame " + frame);
            }
            Assert.That(distance, Is.LessThan(follow));
        }
    }
}
