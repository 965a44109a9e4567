using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // Sway motions on objects of their own, run by the game's frames at the fixed frame time.
    [TestFixture]
    public class SwayMotionTests
    {
        readonly List<GameObject> made = new List<GameObject>();
        static readonly Vector3 Rest = new Vector3(1, 2, 3);
        static readonly Quaternion RestTurn = Quaternion.Euler(10, 20, 30);

        [TearDown]
        public void Drop()
        {
            foreach (GameObject go in made)
            {
                if (go != null)
                    NerraEngine.Object.DestroyImmediate(go);
            }
            made.Clear();
        }

        SwayMotion Make(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            go.transform.localPosition = Rest;
            go.transform.localRotation = RestTurn;
            return go.AddComponent<SwayMotion>();
        }

        [Test]
        public void DefaultsAndARandomStartingPhase()
        {
            SwayMotion sway = Make("sway defaults");
            Assert.AreEqual(2.0f, sway.speed);
            Assert.AreEqual(2.0f, sway.amplitudeX);
            Assert.AreEqual(2.0f, sway.amplitudeY);
            Assert.AreEqual(2.0f, sway.amplitudeZ);
            Assert.AreEqual(5.0f, sway.angleX);
            Assert.AreEqual(5.0f, sway.angleY);
            Assert.IsFalse(sway.swayX || sway.swayY || sway.swayZ || sway.turnX || sway.turnY);
            Clock.Settle();
            Clock.Step();
            Assert.AreEqual(Rest, sway.restPosition);
            Assert.GreaterOrEqual(sway.phase, 0.0f);
            Assert.Less(sway.phase, 10.0f + 2.0f * 5 * Clock.Frame);
        }

        [Test]
        public void NoFlagLeavesTheObjectWhereItWas()
        {
            SwayMotion sway = Make("sway still");
            Clock.Settle();
            Clock.Step();
            float phase = sway.phase;
            Clock.RunFor(0.5f);
            Assert.AreEqual(phase + 10 * 2.0f * Clock.Frame, sway.phase, 1e-4f, "the phase runs on");
            Assert.AreEqual(Rest, sway.transform.localPosition);
            Assert.AreEqual(RestTurn, sway.transform.localRotation);
        }

        [Test]
        public void WithXAndZOnlyTheXOffsetShowsAndTurnsFollowTheSine()
        {
            SwayMotion sway = Make("sway x z");
            sway.swayX = true;
            sway.swayZ = true;
            sway.turnY = true;
            Clock.Settle();
            Clock.Step();
            for (int i = 0; i < 8; ++i)
            {
                Clock.Step();
                float s = Mathf.Sin(sway.phase);
                Vector3 at = sway.transform.localPosition;
                Assert.AreEqual(Rest.x + 2.0f * s, at.x, 1e-4f, "frame " + i);
                Assert.AreEqual(Rest.y, at.y, "frame " + i);
                Assert.AreEqual(Rest.z, at.z, "frame " + i + ": the x step set the position last");
                Quaternion expected = RestTurn * Quaternion.Euler(0, 5.0f * s, 0);
                Assert.AreEqual(1.0f, Mathf.Abs(Quaternion.Dot(expected, sway.transform.localRotation)), 1e-5f, "frame " + i);
            }
        }
    }
}
