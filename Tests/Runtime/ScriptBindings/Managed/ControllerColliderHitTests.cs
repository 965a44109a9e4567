using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // Records the controller hits its game object receives; can disable the controller on the first one.
    public class ControllerHitProbe : MonoBehaviour
    {
        public readonly List<ControllerColliderHit> hits = new List<ControllerColliderHit>();
        public bool disableOnHit;

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            hits.Add(hit);
            if (disableOnHit)
                hit.controller.enabled = false;
        }
    }

    // A character controller's move as scripts see it, away from the sample level's objects.
    [TestFixture]
    public class ControllerColliderHitTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        GameObject Make(string name, Vector3 position, Vector3 scale)
        {
            GameObject gameObject = new GameObject(name);
            made.Add(gameObject);
            gameObject.transform.position = position;
            gameObject.transform.localScale = scale;
            return gameObject;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject gameObject in made)
                if (gameObject != null)
                    Object.DestroyImmediate(gameObject);
            made.Clear();
        }

        static string Names(List<ControllerColliderHit> hits)
        {
            string names = "";
            foreach (ControllerColliderHit hit in hits)
                names += hit.collider.gameObject.name + " " + hit.point + " " + hit.normal + "; ";
            return names;
        }

        CharacterController Walker(Vector3 position, out ControllerHitProbe probe)
        {
            GameObject walker = Make("Walker", position, Vector3.one);
            CharacterController controller = walker.AddComponent<CharacterController>();
            TestPhysics.SizeController(controller, 0.3f, 2);
            probe = walker.AddComponent<ControllerHitProbe>();
            return controller;
        }

        [Test]
        public void AMoveIntoABoxHandsTheScriptTheBoxTheContactAndTheMove()
        {
            BoxCollider box = Make("Box", new Vector3(-597.5f, 2, 0), new Vector3(1, 4, 4)).AddComponent<BoxCollider>();
            ControllerHitProbe probe;
            CharacterController controller = Walker(new Vector3(-599, 2, 0), out probe);

            Vector3 motion = new Vector3(2, 0, 0);
            int flags = TestPhysics.MoveController(controller, ref motion);

            Assert.AreEqual(1, flags & 1, "touched at its side");
            Assert.AreEqual(1, probe.hits.Count);
            ControllerColliderHit hit = probe.hits[0];
            Assert.AreSame(controller, hit.controller);
            Assert.AreSame(box, hit.collider);
            Assert.AreEqual(-598, hit.point.x, 0.02f);
            Assert.AreEqual(-1, hit.normal.x, 1e-3f);
            Assert.AreEqual(0, hit.normal.y, 1e-3f);
            Assert.AreEqual(1, hit.moveDirection.x, 1e-5f);
            Assert.AreEqual(0, hit.moveDirection.z, 1e-5f);
            Assert.AreEqual(2, hit.moveLength, 1e-5f);
            Assert.AreEqual(-598 - 0.3f - 0.08f, controller.transform.position.x, 0.01f);
        }

        [Test]
        public void DisablingTheControllerInItsHandlerDropsTheOtherHitsAndLeavesTheTransform()
        {
            Make("Wall", new Vector3(-617.5f, 2, 0), new Vector3(1, 4, 4)).AddComponent<BoxCollider>();
            Make("Floor", new Vector3(-620, -0.5f, 0), new Vector3(10, 1, 10)).AddComponent<BoxCollider>();
            ControllerHitProbe probe;
            CharacterController controller = Walker(new Vector3(-619, 1.08f, 0), out probe);
            probe.disableOnHit = true;
            Vector3 start = controller.transform.position;

            // Into the wall and down onto the floor: two shapes, of which the script sees the first only.
            Vector3 motion = new Vector3(2, -0.1f, 0);
            TestPhysics.MoveController(controller, ref motion);

            Assert.AreEqual(1, probe.hits.Count, Names(probe.hits));
            Assert.IsFalse(controller.enabled);
            Assert.AreEqual(start, controller.transform.position);
            Assert.AreEqual(0, TestPhysics.MoveController(controller, ref motion), "a disabled controller does not move");
            Assert.AreEqual(start, controller.transform.position);

            controller.enabled = true;
            probe.disableOnHit = false;
            TestPhysics.MoveController(controller, ref motion);
            Assert.AreEqual(3, probe.hits.Count, "enabled again, it sees both: " + Names(probe.hits));
        }
    }
}
