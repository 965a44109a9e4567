using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The pull-down header of the demo's vertical list, pulled by touches through the shell and the input
    // camera: the finger presses over the list at pixel (170, 630) and moves down 10 pixels a frame.
    [TestFixture]
    public class RecyclingListPullTests : RecyclingListFixture
    {
        const float HeaderHeight = 80;
        const float X = 170;
        const float Y = 630;

        readonly List<int> distances = new List<int>();
        int refreshes;
        int settled;

        [SetUp]
        public void EnableHeader()
        {
            distances.Clear();
            refreshes = 0;
            settled = 0;
            vertical.PullHeaderEnabled = true;
            vertical.HeaderTemplate = SampleListDemo.Row(null, root, 280, (int)HeaderHeight);
            vertical.OnPullDistance = d => distances.Add(d);
            vertical.OnRefreshRequested = () => ++refreshes;
            vertical.ScrollTo(0);
        }

        // Presses and pulls down by steps of 10 pixels; every move once pulling has begun reports the
        // distance from the content's top to the header's.
        float Pull(int steps)
        {
            Press(X, Y);
            float y = Y;
            for (int i = 0; i < steps; ++i)
            {
                int before = distances.Count;
                y -= 10;
                Move(X, y);
                if (before > 0 || distances.Count > 0)
                {
                    Assert.AreEqual(before + 1, distances.Count, "one report for move " + i);
                    Assert.AreEqual(Mathf.RoundToInt(vertical.transform.localPosition.y + HeaderHeight),
                        distances[distances.Count - 1], "the distance at move " + i);
                }
            }
            return y;
        }

        [Test]
        public void APullReportsTheDistanceOnEveryMoveAndAReleaseBeyondTheHeaderRefreshesOnce()
        {
            vertical.OnHeaderSettled = () => ++settled;
            float y = Pull(40);
            Assert.Greater(distances.Count, 10);
            Assert.LessOrEqual(distances[0], (int)HeaderHeight, "from the header's height");
            Assert.Greater(distances[0], 0);
            for (int i = 1; i < distances.Count; ++i)
                Assert.Less(distances[i], distances[i - 1], "falling while pulled down");
            Assert.Less(distances[distances.Count - 1], 0, "past the header");
            Assert.AreEqual(1, vertical.PullState);
            Assert.AreEqual(0, refreshes, "nothing while held");
            Assert.IsNotNull(vertical.HeaderSlot);
            Assert.AreEqual(-100, vertical.HeaderSlot.Kind);
            Assert.AreEqual(-HeaderHeight, vertical.HeaderSlot.StartY);
            Assert.AreEqual(200 + HeaderHeight / 2, vertical.HeaderSlot.ItemTransform.localPosition.y, 1e-3f, "just above row 0");

            Lift(X, y);
            Frames(3);
            Assert.AreEqual(1, refreshes);
            Assert.AreEqual(-HeaderHeight, vertical.transform.localPosition.y, 0.05f, "settled with the header in view");
            Assert.AreEqual(1, settled);
            Assert.AreEqual(0, vertical.PullState);

            // Until the next layout no pull begins or refreshes again.
            distances.Clear();
            y = Pull(40);
            Assert.AreEqual(0, distances.Count, "no pull");
            Lift(X, y);
            Frames(3);
            Assert.AreEqual(1, refreshes, "not again before a layout");
            vertical.ScrollTo(0);
            Assert.IsNull(vertical.HeaderSlot, "a layout drops the header");
            Assert.AreEqual(0, vertical.PullState);
            Assert.IsFalse(vertical.RefreshTriggered);
            distances.Clear();
            y = Pull(40);
            Lift(X, y);
            Frames(3);
            Assert.AreEqual(2, refreshes, "a layout allows the next refresh");
        }

        [Test]
        public void AReleaseBeforeTheHeaderIsInViewRefreshesNothing()
        {
            float y = Pull(8);
            Assert.Greater(distances.Count, 0);
            Assert.Greater(distances[distances.Count - 1], 0, "not yet past the header");
            Lift(X, y);
            Frames(3);
            Assert.AreEqual(0, refreshes);
            Assert.AreEqual(0, vertical.transform.localPosition.y, 0.05f, "sprung back: the header above the view");
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4 }, Indexes(vertical));
        }

        [Test]
        public void WithoutASettledCallbackTheStateStaysWaiting()
        {
            float y = Pull(40);
            Lift(X, y);
            Frames(3);
            Assert.AreEqual(1, refreshes);
            Assert.AreEqual(-HeaderHeight, vertical.transform.localPosition.y, 0.05f);
            Assert.AreEqual(2, vertical.PullState);
        }

        [Test]
        public void SpringingToTheStartReturnsTheContent()
        {
            ScrollTo(vertical, 500);
            vertical.SpringToStart();
            Assert.IsTrue(vertical.Spring.enabled);
            Frames(3);
            Assert.AreEqual(Vector3.zero, vertical.transform.localPosition);
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4 }, Indexes(vertical), "the slots followed");
        }
    }
}
