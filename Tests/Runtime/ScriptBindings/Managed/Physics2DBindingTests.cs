using System;
using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // The 2D queries and box colliders from a script: colliders made and moved by the script, found by the
    // ray against their planes and by the point queries (distances and fractions are checked natively).
    [TestFixture]
    public class Physics2DBindingTests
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

        BoxCollider2D Box(string name, Vector3 position)
        {
            GameObject holder = new GameObject(name);
            made.Add(holder);
            holder.transform.position = position;
            BoxCollider2D box = holder.AddComponent<BoxCollider2D>();
            Assert.IsNotNull(box);
            return box;
        }

        [Test]
        public void ARayAlongZFindsTheNearerPlaneFirstAndARayWithoutZFindsNothing()
        {
            BoxCollider2D front = Box("front", new Vector3(0f, 0f, 0f));
            BoxCollider2D back = Box("back", new Vector3(0.2f, 0f, 1f));
            RaycastHit2D[] hits = new RaycastHit2D[4];
            Assert.AreEqual(2, Physics2D.GetRayIntersectionNonAlloc(
                new Ray(new Vector3(0.1f, 0.1f, -10f), new Vector3(0f, 0f, 1f)), hits, 100f, -1));
            Assert.AreSame(front, hits[0].collider);
            Assert.AreSame(back, hits[1].collider);
            Assert.IsNull(hits[0].rigidbody, "on the ground body");
            Assert.AreEqual(2, Physics2D.GetRayIntersectionNonAlloc(
                new Ray(new Vector3(0.1f, 0.1f, 10f), new Vector3(0f, 0f, -1f)), hits, float.PositiveInfinity, -1));
            Assert.AreSame(back, hits[0].collider);
            Assert.AreSame(front, hits[1].collider);
            Assert.AreEqual(0, Physics2D.GetRayIntersectionNonAlloc(
                new Ray(new Vector3(-5f, 0f, 0f), new Vector3(1f, 0f, 0f)), hits, 100f, -1));
            Assert.AreEqual(0, Physics2D.GetRayIntersectionNonAlloc(
                new Ray(new Vector3(0.1f, 0.1f, -10f), new Vector3(0f, 0f, 1f)), new RaycastHit2D[0], 100f, -1));
            RaycastHit2D[] one = new RaycastHit2D[1];
            Assert.AreEqual(1, Physics2D.GetRayIntersectionNonAlloc(
                new Ray(new Vector3(0.1f, 0.1f, -10f), new Vector3(0f, 0f, 1f)), one, 100f, -1));
            Assert.AreSame(front, one[0].collider);
            Assert.IsNull(new RaycastHit2D().rigidbody, "no collider, no rigidbody");
        }

        [Test]
        public void PointQueriesAnswerTheSmallestDepthFirstAndLayersByTheirMaskBit()
        {
            BoxCollider2D high = Box("high", new Vector3(0f, 0f, 2f));
            BoxCollider2D low = Box("low", new Vector3(0f, 0f, -1f));
            Assert.AreSame(low, Physics2D.OverlapPoint(new Vector2(0f, 0f), -1));
            Collider2D[] all = Physics2D.OverlapPointAll(new Vector2(0f, 0f), -1);
            Assert.AreEqual(2, all.Length);
            Assert.AreSame(low, all[0]);
            Assert.AreSame(high, all[1]);
            Assert.AreEqual(0, Physics2D.OverlapPointAll(new Vector2(30f, 30f), -1).Length);
            Assert.IsNull(Physics2D.OverlapPoint(new Vector2(30f, 30f), -1));
            high.gameObject.layer = 31;
            Assert.AreSame(high, Physics2D.OverlapPoint(new Vector2(0f, 0f), 1 << 31));
            Assert.IsNull(Physics2D.OverlapPoint(new Vector2(0f, 0f), 1 << 30));
        }

        [Test]
        public void SizeCenterAndTheTransformMoveTheBox()
        {
            BoxCollider2D box = Box("box", new Vector3(0f, 0f, 0f));
            box.size = new Vector2(0f, 2f);
            Assert.IsNull(Physics2D.OverlapPoint(new Vector2(0f, 0f), -1), "(0.0001, 2): the corners weld");
            box.size = new Vector2(0.2f, 2f);
            Assert.AreSame(box, Physics2D.OverlapPoint(new Vector2(0f, 0.9f), -1));
            box.center = new Vector2(5f, 0f);
            Assert.IsNull(Physics2D.OverlapPoint(new Vector2(0f, 0.9f), -1));
            Assert.AreSame(box, Physics2D.OverlapPoint(new Vector2(5f, 0.9f), -1));
            box.transform.position = new Vector3(10f, 0f, 0f);
            Assert.AreSame(box, Physics2D.OverlapPoint(new Vector2(15f, 0.9f), -1), "rebuilt where the script moved it");
            Assert.IsNull(Physics2D.OverlapPoint(new Vector2(5f, 0.9f), -1));
            box.isTrigger = true;
            Assert.AreSame(box, Physics2D.OverlapPoint(new Vector2(15f, 0.9f), -1), "triggers are seen by default");
            Assert.IsNull(box.attachedRigidbody);
            Assert.AreEqual(new Vector2(0.2f, 2f), box.size);
            Assert.AreEqual(new Vector2(5f, 0f), box.center);
            box.size = new Vector2(-3f, 0f);
            Assert.AreEqual(new Vector2(0.0001f, 0.0001f), box.size, "kept at 0.0001 or more");
        }

        [Test]
        public void ADisabledColliderIsFoundByNoQueryUntilEnabledAgain()
        {
            BoxCollider2D box = Box("switched", new Vector3(0f, 0f, 0f));
            Collider2D collider = box;
            Assert.IsTrue(collider.enabled);
            collider.enabled = false;
            Assert.IsFalse(collider.enabled);
            Assert.IsNull(Physics2D.OverlapPoint(new Vector2(0f, 0f), -1));
            RaycastHit2D[] hits = new RaycastHit2D[2];
            Assert.AreEqual(0, Physics2D.GetRayIntersectionNonAlloc(
                new Ray(new Vector3(0.1f, 0.1f, -10f), new Vector3(0f, 0f, 1f)), hits, 100f, -1));
            collider.enabled = true;
            Assert.IsTrue(collider.enabled);
            Assert.AreSame(box, Physics2D.OverlapPoint(new Vector2(0f, 0f), -1));
        }

        [Test]
        public void NonFinitePointsAndRaysFindNothing()
        {
            Box("everywhere", new Vector3(0f, 0f, 0f)).size = new Vector2(100f, 100f);
            Assert.IsNotNull(Physics2D.OverlapPoint(new Vector2(0f, 0f), -1));
            RaycastHit2D[] hits = new RaycastHit2D[2];
            foreach (float bad in new[] { float.NaN, float.PositiveInfinity, float.NegativeInfinity })
            {
                Assert.IsNull(Physics2D.OverlapPoint(new Vector2(bad, 0f), -1), bad.ToString());
                Assert.AreEqual(0, Physics2D.OverlapPointAll(new Vector2(0f, bad), -1).Length, bad.ToString());
                Assert.AreEqual(0, Physics2D.GetRayIntersectionNonAlloc(
                    new Ray(new Vector3(bad, 0f, -10f), new Vector3(0f, 0f, 1f)), hits, 100f, -1), bad.ToString());
            }
        }

        [Test]
        public void ADestroyedColliderRaisesTheNullReferenceException()
        {
            BoxCollider2D box = Box("gone", new Vector3(0f, 0f, 0f));
            Object.DestroyImmediate(box);
            Assert.Throws<NullReferenceException>(() => box.isTrigger = true);
            Assert.Throws<NullReferenceException>(() => { Rigidbody2D body = box.attachedRigidbody; });
            Assert.Throws<NullReferenceException>(() => box.size = new Vector2(1f, 1f));
            Assert.Throws<NullReferenceException>(() => { Vector2 size = box.size; });
            Assert.Throws<NullReferenceException>(() => { bool enabled = box.enabled; });
            Assert.IsNull(Physics2D.OverlapPoint(new Vector2(0f, 0f), -1));
        }
    }
}
