using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // Script ray casts through a camera's ray against boxes added by script, far from the sample level's objects.
    [TestFixture]
    public class PhysicsBindingTests
    {
        static readonly Vector3 kCamera = new Vector3(-100, 0, -10);
        // On the near face of the front box (centre (-100, 0, 5), size 1).
        static readonly Vector3 kTarget = new Vector3(-99.7f, 0.2f, 4.5f);

        readonly List<GameObject> made = new List<GameObject>();
        Camera camera;

        BoxCollider Box(string name, Vector3 position, float size)
        {
            GameObject gameObject = new GameObject(name);
            made.Add(gameObject);
            BoxCollider box = gameObject.AddComponent<BoxCollider>();
            gameObject.transform.position = position;
            gameObject.transform.localScale = new Vector3(size, size, size);
            return box;
        }

        [SetUp]
        public void MakeCamera()
        {
            GameObject eye = new GameObject("Physics camera");
            made.Add(eye);
            camera = eye.AddComponent<Camera>();
            eye.transform.position = kCamera;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject gameObject in made)
                if (gameObject != null)
                    Object.DestroyImmediate(gameObject);
            made.Clear();
            TestPhysics.SetRaycastsHitTriggers(true);
        }

        Ray TouchRay()
        {
            return camera.ScreenPointToRay(camera.WorldToScreenPoint(kTarget));
        }

        [Test]
        public void ARayOnThePlanePrimitiveHitsItsMeshTriangleAtTheHandComputedBarycentrics()
        {
            GameObject plane = GameObject.CreatePrimitive(PrimitiveType.Plane);
            made.Add(plane);
            plane.transform.position = new Vector3(-200, -50, 0);
            // Local (0.3, 0.2) lies in cell (5, 5) of the 10 x 10 plane, in its first triangle (a, c, b): face
            // 2 x (5 x 10 + 5), u = 0.2 toward c (+z), v = 0.3 toward b (+x).
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Ray(new Vector3(-199.7f, -45, 0.2f), Vector3.down), out hit, 100, -1));
            Near.Same(new Vector3(-199.7f, -50, 0.2f), hit.point, "point");
            Vector2 barycentric;
            Assert.AreEqual(110, TestPhysics.HitTriangle(ref hit, out barycentric));
            Assert.AreEqual(0.2f, barycentric.x, 1e-4f);
            Assert.AreEqual(0.3f, barycentric.y, 1e-4f);
            Vector3 normal;
            Assert.AreEqual(5, TestPhysics.HitNormalAndDistance(ref hit, out normal), 1e-4f);
            Near.Same(Vector3.up, normal, "normal");
            // The second triangle (b, c, d) of the same cell at local (0.8, 0.9): face 111, and
            // (1 - u - v) b + u c + v d = (0.8, 0.9) for u = 0.2, v = 0.7.
            Assert.IsTrue(Physics.Raycast(new Ray(new Vector3(-199.2f, -45, 0.9f), Vector3.down), out hit, 100, -1));
            Assert.AreEqual(111, TestPhysics.HitTriangle(ref hit, out barycentric));
            Assert.AreEqual(0.2f, barycentric.x, 1e-4f);
            Assert.AreEqual(0.7f, barycentric.y, 1e-4f);
        }

        [Test]
        public void TheNearerBoxIsHitAtTheHandComputedPointAndRaycastAllFindsBoth()
        {
            BoxCollider front = Box("Front", new Vector3(-100, 0, 5), 1);
            BoxCollider back = Box("Back", new Vector3(-100, 0, 10), 2);
            Ray ray = TouchRay();
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(ray, out hit, 1000, -1));
            Assert.AreSame(front, hit.collider);
            Near.Same(kTarget, hit.point, "point");
            Vector3 normal;
            float distance = TestPhysics.HitNormalAndDistance(ref hit, out normal);
            Near.Same(new Vector3(0, 0, -1), normal, "normal");
            Assert.AreEqual(Vector3.Distance(ray.origin, kTarget), distance, 1e-3f);
            Assert.IsNull(hit.rigidbody);
            Assert.AreSame(front.transform, hit.transform, "a static collider's own transform");
            Assert.IsNull(new RaycastHit().transform, "no collider, no transform");

            RaycastHit[] all = Physics.RaycastAll(ray, 1000, -1);
            Assert.AreEqual(2, all.Length);
            CollectionAssert.AreEquivalent(new Collider[] { front, back }, all.Select(h => h.collider).ToArray());

            // Mask 0 hits nothing; the default mask skips layer 2.
            Assert.IsFalse(Physics.Raycast(ray, out hit, 1000, 0));
            Assert.AreEqual(0, Physics.RaycastAll(ray, 1000, 0).Length);
            front.gameObject.layer = 2;
            Assert.IsTrue(Physics.Raycast(ray, out hit, 1000));
            Assert.AreSame(back, hit.collider);
            // A distance short of the front box finds nothing.
            Assert.IsFalse(Physics.Raycast(ray, out hit, distance - 0.01f, -1));
        }

        [Test]
        public void AHitOnAChildColliderOfABodyCarriesTheBodysTransform()
        {
            GameObject owner = new GameObject("Body");
            made.Add(owner);
            owner.transform.position = new Vector3(-100, 0, 3);
            Rigidbody body = owner.AddComponent<Rigidbody>();
            body.isKinematic = true;
            GameObject part = new GameObject("Part");
            made.Add(part);
            part.transform.parent = owner.transform;
            part.transform.position = new Vector3(-100, 0, 5);
            BoxCollider box = part.AddComponent<BoxCollider>();
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(TouchRay(), out hit, 1000, -1));
            Assert.AreSame(box, hit.collider);
            Assert.AreSame(body, hit.rigidbody);
            Assert.AreSame(owner.transform, hit.transform);
        }

        [Test]
        public void ATriggerInFrontIsHitOnlyWhileRaycastsHitTriggers()
        {
            Box("Front", new Vector3(-100, 0, 5), 1);
            foreach (bool hitTriggers in new[] { true, false })
            {
                // The flag is read when the trigger's shape is made.
                TestPhysics.SetRaycastsHitTriggers(hitTriggers);
                BoxCollider trigger = Box("Trigger", new Vector3(-100, 0, 2), 1);
                trigger.isTrigger = true;
                trigger.enabled = false;
                trigger.enabled = true;
                RaycastHit hit;
                Assert.IsTrue(Physics.Raycast(TouchRay(), out hit, 1000, -1));
                Assert.AreEqual(hitTriggers ? "Trigger" : "Front", hit.collider.name, "hit triggers " + hitTriggers);
                Object.DestroyImmediate(trigger.gameObject);
            }
        }

        [Test]
        public void DirectionsAreNormalisedAndNoDirectionIsNoHit()
        {
            Box("Front", new Vector3(-100, 0, 5), 1);
            Ray ray = TouchRay();
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(ray.origin, ray.direction * 2, out hit, 1000, -1));
            Vector3 normal;
            Assert.AreEqual(Vector3.Distance(ray.origin, kTarget), TestPhysics.HitNormalAndDistance(ref hit, out normal),
                1e-3f, "world units");
            Assert.IsNotNull(hit.collider);

            // The same record again: the collider is cleared, the rest stays.
            Vector3 point = hit.point;
            Assert.IsFalse(Physics.Raycast(ray.origin, Vector3.zero, out hit, 1000, -1));
            Assert.IsNull(hit.collider);
            Near.Same(point, hit.point, "untouched");
            Assert.IsNull(hit.rigidbody);

            RaycastHit[] none = Physics.RaycastAll(ray.origin, new Vector3(0, 0, 0.00001f), 1000, -1);
            Assert.IsNotNull(none);
            Assert.AreEqual(0, none.Length);
            Assert.AreEqual(1, Physics.RaycastAll(ray.origin, ray.direction * 2, float.PositiveInfinity, -1).Length);
        }

        [Test]
        public void AColliderRayTestSeesOnlyItsOwnBox()
        {
            BoxCollider front = Box("Front", new Vector3(-100, 0, 5), 1);
            BoxCollider back = Box("Back", new Vector3(-100, 0, 10), 2);
            Ray ray = new Ray(kCamera, Vector3.forward);
            RaycastHit hit;
            Assert.IsTrue(back.Raycast(ray, out hit, 1000));
            Assert.AreSame(back, hit.collider);
            Near.Same(new Vector3(-100, 0, 9), hit.point, "back face");
            Assert.IsTrue(front.Raycast(ray, out hit, float.PositiveInfinity));
            Near.Same(new Vector3(-100, 0, 4.5f), hit.point, "front face");
            Assert.IsFalse(back.Raycast(ray, out hit, 18.9f));
            Assert.IsNull(hit.collider);

            back.enabled = false;
            Assert.IsFalse(back.enabled);
            Assert.IsFalse(back.Raycast(ray, out hit, 1000), "a disabled collider has no shape");
            back.enabled = true;
            Assert.IsTrue(back.Raycast(ray, out hit, 1000));
        }

        [Test]
        public void ABoxsSizeAndCenterReadBackAndMoveItsShape()
        {
            BoxCollider box = Box("Sized", new Vector3(-100, 0, 5), 1);
            Assert.AreEqual(new Vector3(1, 1, 1), box.size);
            Assert.AreEqual(Vector3.zero, box.center);
            Assert.IsNull(box.attachedRigidbody);
            box.size = new Vector3(4, 1, 2);
            box.center = new Vector3(0, 3, 0);
            Assert.AreEqual(new Vector3(4, 1, 2), box.size);
            Assert.AreEqual(new Vector3(0, 3, 0), box.center);
            RaycastHit hit;
            Ray down = new Ray(new Vector3(-98.5f, 10, 5), Vector3.down);
            Assert.IsTrue(box.Raycast(down, out hit, 100), "wider in x");
            Near.Same(new Vector3(-98.5f, 3.5f, 5), hit.point, "top of the raised box");
            Assert.AreEqual(new Vector3(0, -9.81f, 0), Physics.gravity);
        }
    }
}
