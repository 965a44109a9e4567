using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Social
{
    // The follower on real children and a target with a looping clip, stepped by the player loop on the
    // scripted clock. With no lag the target sits exactly on the path's ideal point.
    [TestFixture]
    public class WaypointFollowerTests
    {
        const float Frame = 0.125f;
        const string ClipName = "bob";

        GameObject path;
        GameObject target;
        WaypointFollower follower;

        [TestFixtureSetUp]
        public void PastTheFirstFrames()
        {
            TestHost.DrivenFrameLoop(3, Frame);
        }

        [TearDown]
        public void Drop()
        {
            GameSpeedManager.SetSpeed(1.0f);
            if (path != null)
                NerraEngine.Object.DestroyImmediate(path);
            if (target != null)
                NerraEngine.Object.DestroyImmediate(target);
        }

        // Children named and placed as given, added in that order; the follower is made while the path is
        // inactive so that its fields are set before it wakes.
        void MakePath(float positionLag, float rotationLag, bool withAnimation, params object[] children)
        {
            path = new GameObject("Path");
            path.SetActive(false);
            for (int i = 0; i < children.Length; i += 2)
            {
                GameObject child = new GameObject((string)children[i]);
                child.transform.parent = path.transform;
                child.transform.position = (Vector3)children[i + 1];
            }
            target = new GameObject("Walker");
            target.transform.position = new Vector3(50.0f, 50.0f, 50.0f);
            if (withAnimation)
            {
                Animation animation = target.AddComponent<Animation>();
                AnimationClip clip = new AnimationClip();
                clip.name = ClipName;
                clip.SetCurve("", typeof(Transform), "localScale.x", AnimationCurve.Linear(0, 1, 1, 2));
                animation.AddClip(clip, ClipName);
                animation.clip = clip;
            }
            follower = path.AddComponent<WaypointFollower>();
            follower.target = target.transform;
            follower.positionLag = positionLag;
            follower.rotationLag = rotationLag;
            path.SetActive(true);
        }

        static bool At(Vector3 a, Vector3 b)
        {
            return Vector3.Distance(a, b) < 1e-4f;
        }

        // The waypoints the target stands on, in the order it reaches them, over so many frames.
        List<string> Visits(int frames)
        {
            List<string> visits = new List<string>();
            for (int frame = 0; frame < frames; ++frame)
            {
                foreach (Transform point in follower.waypoints)
                    if (At(point.position, target.transform.position)
                        && (visits.Count == 0 || visits[visits.Count - 1] != point.name))
                        visits.Add(point.name);
                TestHost.DrivenFrameLoop(1, Frame);
            }
            return visits;
        }

        [Test]
        public void ChildrenAreVisitedInNameOrderRoundTheClosedPath()
        {
            MakePath(0.0f, 0.0f, false, "b", new Vector3(2, 0, 0), "a", Vector3.zero, "c", new Vector3(2, 2, 0));
            CollectionAssert.AreEqual(new[] { "a", "b", "c" }, follower.waypoints.ConvertAll(point => point.name));
            // Segments of 2, 2 and 2.83 units at 1 unit a second: round once in about 60 frames.
            CollectionAssert.AreEqual(new[] { "a", "b", "c", "a", "b" }, Visits(80));
        }

        [Test]
        public void TwoWaypointsGoBackAndForth()
        {
            MakePath(0.0f, 0.0f, false, "one", Vector3.zero, "two", new Vector3(0, 1, 0));
            CollectionAssert.AreEqual(new[] { "one", "two", "one", "two", "one" }, Visits(40));
        }

        // Between waypoints the target lies on the segment, at its ideal point.
        [Test]
        public void WithoutLagTheTargetSitsOnTheIdealPoint()
        {
            MakePath(0.0f, 0.0f, false, "a", Vector3.zero, "b", new Vector3(4, 0, 0));
            TestHost.DrivenFrameLoop(5, Frame);
            Assert.IsTrue(At(follower.desiredPosition, target.transform.position));
            Assert.AreEqual(0.0f, target.transform.position.y, 1e-6f);
            Assert.That(target.transform.position.x, Is.InRange(0.5f, 1.0f));
        }

        static readonly object[] SmoothingCases =
        {
            new object[] { 0.0f, 0.0f, 1.0f, 1.0f },
            new object[] { 0.01f, 0.082f, 0.5f, 0.5f },
            new object[] { 0.005f, 0.041f, 1.0f, 1.0f },
            new object[] { 1.0f, 4.1f, 0.005f, 0.01f },
        };

        [Test, TestCaseSource("SmoothingCases")]
        public void LagsGiveTheSmoothing(float positionLag, float rotationLag, float position, float rotation)
        {
            MakePath(positionLag, rotationLag, false, "a", Vector3.zero, "b", Vector3.one);
            Assert.AreEqual(position, follower.positionSmoothing, 1e-6f);
            Assert.AreEqual(rotation, follower.rotationSmoothing, 1e-6f);
        }

        // A lagging target closes half the gap each frame.
        [Test]
        public void ALaggingTargetEasesTowardsThePath()
        {
            MakePath(0.01f, 0.0f, false, "a", Vector3.zero, "b", new Vector3(0, 0, 100));
            Vector3 start = target.transform.position;
            Assert.IsTrue(At(start, Vector3.zero), "placed on the path's own position at wake");
            TestHost.DrivenFrameLoop(1, Frame);
            Vector3 ideal = follower.desiredPosition;
            Vector3 before = target.transform.position;
            TestHost.DrivenFrameLoop(1, Frame);
            Vector3 expected = Vector3.Lerp(before, follower.desiredPosition, 0.5f);
            Assert.IsTrue(At(expected, target.transform.position), "half way from " + before + " to " + ideal);
        }

        // The game's delta time carries its speed already: a 2-unit segment at half speed takes 4 s. (The
        // target itself trails: at half speed it closes only half the gap a frame.)
        [Test]
        public void AtHalfGameSpeedATwoUnitSegmentTakesFourSeconds()
        {
            GameSpeedManager.SetSpeed(0.5f);
            MakePath(0.0f, 0.0f, false, "a", Vector3.zero, "b", new Vector3(2, 0, 0));
            int frames = 0;
            while (!At(follower.desiredPosition, new Vector3(2, 0, 0)) && frames < 200)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                ++frames;
            }
            // 32 steps along the segment, then the frame the path waits before the next one.
            Assert.AreEqual(4.0f + Frame, frames * Frame, 1e-4f);
            Assert.That(target.transform.position.x, Is.InRange(1.9f, 2.0f));
        }

        [Test]
        public void AtGameSpeedZeroTargetAndAnimationStandStill()
        {
            MakePath(0.0f, 0.0f, true, "a", Vector3.zero, "b", new Vector3(3, 0, 0));
            Animation animation = target.GetComponent<Animation>();
            Assert.AreSame(animation, follower.animation);
            Assert.AreEqual(WrapMode.Loop, animation.wrapMode);
            Assert.IsTrue(animation.IsPlaying(ClipName));
            TestHost.DrivenFrameLoop(4, Frame);
            GameSpeedManager.SetSpeed(0.0f);
            Assert.AreEqual(0.0f, animation[ClipName].speed);
            Vector3 position = target.transform.position;
            float scale = target.transform.localScale.x;
            TestHost.DrivenFrameLoop(6, Frame);
            Assert.IsTrue(At(position, target.transform.position));
            Assert.AreEqual(scale, target.transform.localScale.x, 1e-6f, "the clip stands still");
            GameSpeedManager.SetSpeed(2.0f);
            Assert.AreEqual(2.0f, animation[ClipName].speed);
        }

        [Test]
        public void OneWaypointStandsStill()
        {
            MakePath(0.0f, 0.0f, false, "only", new Vector3(1, 1, 1));
            path.transform.position = new Vector3(-3, 0, 0);
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(8, Frame);
            string[] log = TestHost.EndLogCapture();
            Assert.IsTrue(At(Vector3.zero, target.transform.position), "left where the wake put it");
            foreach (string line in log)
                Assert.That(line, Is.Not.StringContaining("Exception"));
        }

        [Test]
        public void ZeroLengthSegmentsAreSkipped()
        {
            MakePath(0.0f, 0.0f, false, "a", Vector3.zero, "b", Vector3.zero, "c", new Vector3(1, 0, 0));
            CollectionAssert.Contains(Visits(30), "c");
        }

        [Test]
        public void WithoutATargetTheFollowerRemovesItself()
        {
            path = new GameObject("Path");
            path.SetActive(false);
            path.AddComponent<WaypointFollower>();
            path.SetActive(true);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsNull(path.GetComponent<WaypointFollower>());
        }

        // Disabled, it hears no speed change and walks no further; enabled again it goes on.
        [Test]
        public void DisablingUnsubscribesAndStopsTheWalk()
        {
            MakePath(0.0f, 0.0f, true, "a", Vector3.zero, "b", new Vector3(5, 0, 0));
            TestHost.DrivenFrameLoop(3, Frame);
            follower.enabled = false;
            Vector3 position = target.transform.position;
            GameSpeedManager.SetSpeed(0.25f);
            Assert.AreEqual(1.0f, target.GetComponent<Animation>()[ClipName].speed);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.IsTrue(At(position, target.transform.position));
            Assert.AreEqual(0, TestHost.ActiveCoroutineCount(follower));
            follower.enabled = true;
            Assert.AreEqual(0.25f, target.GetComponent<Animation>()[ClipName].speed);
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.IsFalse(At(position, target.transform.position));
        }
    }
}
