using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Bridges.CameraMoves
{
    [TestFixture]
    public class CameraAnchorTests
    {
        static Quaternion Look(Vector3 from, Vector3 to)
        {
            return Quaternion.LookRotation((to - from).normalized, Vector3.up);
        }

        static void AreSame(Quaternion expected, Quaternion actual, string what)
        {
            Assert.That(Quaternion.Dot(expected, actual), Is.GreaterThan(0.999999f), what + ": " + actual);
        }

        [Test]
        public void APositionAnchorFollowsItsTargetUntilItIsDestroyed()
        {
            GameObject target = new GameObject("Anchor target");
            target.transform.position = new Vector3(1, 2, 3);
            PositionAnchor anchor = new PositionAnchor(target.transform);
            Assert.AreEqual(new Vector3(1, 2, 3), anchor.Position);
            target.transform.position = new Vector3(-4, 0, 7);
            Assert.AreEqual(new Vector3(-4, 0, 7), anchor.Position, "read live");
            NerraEngine.Object.DestroyImmediate(target);
            Assert.AreEqual(Vector3.zero, anchor.Position, "a destroyed target answers the unset fixed point");

            GameObject second = new GameObject("Anchor target");
            PositionAnchor placed = new PositionAnchor(new Vector3(5, 6, 7));
            placed.SetTarget(second.transform);
            Assert.AreEqual(Vector3.zero, placed.Position);
            NerraEngine.Object.DestroyImmediate(second);
            Assert.AreEqual(new Vector3(5, 6, 7), placed.Position);
            placed.SetPosition(new Vector3(8, 9, 10));
            Assert.IsNull(placed.target);
            Assert.AreEqual(new Vector3(8, 9, 10), placed.Position);
        }

        [Test]
        public void ARotationAnchorLookingAtATransformTracksItOnEveryRead()
        {
            GameObject target = new GameObject("Look target");
            try
            {
                RotationAnchor anchor = new RotationAnchor();
                Vector3 from = new Vector3(0, 1, -5);
                anchor.SetFrom(from);
                anchor.SetTo(target.transform);
                Vector3[] places = { new Vector3(3, 0, 0), new Vector3(-2, 4, 1), new Vector3(0, 1, 9) };
                foreach (Vector3 place in places)
                {
                    target.transform.position = place;
                    AreSame(Look(from, place), anchor.Rotation, "looking at " + place);
                    Assert.AreEqual(place, anchor.ToPosition);
                }
                NerraEngine.Object.DestroyImmediate(target);
                Assert.AreEqual(Vector3.zero, anchor.ToPosition, "the stored point once the target is gone");
            }
            finally
            {
                if (target != null)
                    NerraEngine.Object.DestroyImmediate(target);
            }
        }

        [Test]
        public void AFixedRotationGivesWayToALookFromATransformAndReturnsWithSetRotation()
        {
            Quaternion fixedTurn = Quaternion.Euler(0, 90, 0);
            RotationAnchor anchor = new RotationAnchor(fixedTurn);
            Assert.IsTrue(anchor.rotationValid);
            AreSame(fixedTurn, anchor.Rotation, "built from a rotation");

            GameObject eye = new GameObject("Eye");
            eye.transform.position = new Vector3(0, 0, 4);
            anchor.SetFrom(eye.transform);
            Assert.IsTrue(anchor.rotationValid, "a transform leaves the cache as it was");
            AreSame(Look(new Vector3(0, 0, 4), Vector3.zero), anchor.Rotation, "looking from the transform");
            eye.transform.position = new Vector3(4, 0, 0);
            AreSame(Look(new Vector3(4, 0, 0), Vector3.zero), anchor.Rotation, "after the transform moved");

            Quaternion tilt = Quaternion.Euler(30, 0, 0);
            anchor.SetRotation(tilt);
            Assert.IsNull(anchor.fromTarget);
            eye.transform.position = new Vector3(0, 9, 0);
            AreSame(tilt, anchor.Rotation, "fixed again");
            NerraEngine.Object.DestroyImmediate(eye);
        }

        [Test]
        public void TwoFixedPointsAreLookedAlongOnceUntilAPointIsSetEvenTheSameOne()
        {
            Vector3 from = new Vector3(1, 0, 0);
            Vector3 to = new Vector3(1, 0, 6);
            RotationAnchor anchor = new RotationAnchor();
            anchor.SetFrom(from);
            anchor.SetTo(to);
            AreSame(Look(from, to), anchor.Rotation, "computed");
            Assert.IsTrue(anchor.rotationValid);

            // A planted answer stays while the cache holds.
            Quaternion planted = Quaternion.Euler(0, 0, 45);
            anchor.rotation = planted;
            AreSame(planted, anchor.Rotation, "cached");

            anchor.SetFrom(from);
            Assert.IsFalse(anchor.rotationValid);
            AreSame(Look(from, to), anchor.Rotation, "recomputed for the same point");

            anchor.rotation = planted;
            anchor.SetTo(new Vector3(7, 0, 0));
            AreSame(Look(from, new Vector3(7, 0, 0)), anchor.Rotation, "a new look-to point");
        }

        [Test]
        public void CoincidingPointsAnswerTheEnginesLookAlongAZeroDirection()
        {
            RotationAnchor anchor = new RotationAnchor();
            anchor.SetFrom(new Vector3(2, 2, 2));
            anchor.SetTo(new Vector3(2, 2, 2));
            Quaternion expected = Quaternion.LookRotation(Vector3.zero, Vector3.up);
            Assert.AreEqual(expected, anchor.Rotation);
        }
    }
}
