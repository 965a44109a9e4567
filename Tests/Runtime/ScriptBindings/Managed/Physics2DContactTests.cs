using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // Writes every 2D contact message its game object receives into the shared log as
    // "<receiver> <message> <other>"; keeps the last Collision2D of each receiver and message.
    public class ContactLog2D : MonoBehaviour
    {
        public static readonly List<string> Log = new List<string>();
        public static readonly Dictionary<string, Collision2D> LastCollision = new Dictionary<string, Collision2D>();
        // When set, the first trigger enter received deactivates the other collider's game object.
        public static bool DeactivateOtherOnTriggerEnter;

        void Note(string message, Collision2D collision)
        {
            Log.Add(name + " " + message + " " + collision.collider.name);
            LastCollision[name + " " + message] = collision;
        }

        void OnCollisionEnter2D(Collision2D collision) { Note("enter", collision); }
        void OnCollisionStay2D(Collision2D collision) { Note("stay", collision); }
        void OnCollisionExit2D(Collision2D collision) { Note("exit", collision); }

        void OnTriggerEnter2D(Collider2D other)
        {
            Log.Add(name + " trigger-enter " + other.name);
            if (DeactivateOtherOnTriggerEnter)
            {
                DeactivateOtherOnTriggerEnter = false;
                other.gameObject.SetActive(false);
                Object.Destroy(other.gameObject);
            }
        }
        void OnTriggerStay2D(Collider2D other) { Log.Add(name + " trigger-stay " + other.name); }
        void OnTriggerExit2D(Collider2D other) { Log.Add(name + " trigger-exit " + other.name); }
    }

    // The 2D contact messages from scripts' side: the world stepped by the player loop, 0.02 s a frame.
    [TestFixture]
    public class Physics2DContactTests
    {
        readonly List<GameObject> made = new List<GameObject>();
        bool deleteStopsCallbacks;

        [SetUp]
        public void Clear()
        {
            deleteStopsCallbacks = TestPhysics2D.SetDeleteStopsCallbacks(true);
            TestPhysics2D.SetDeleteStopsCallbacks(deleteStopsCallbacks);
            ContactLog2D.Log.Clear();
            ContactLog2D.LastCollision.Clear();
            ContactLog2D.DeactivateOtherOnTriggerEnter = false;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject gameObject in made)
                if (gameObject != null)
                    Object.DestroyImmediate(gameObject);
            made.Clear();
            TestHost.DrivenFrameLoop(1, 0.02f);
            TestPhysics2D.SetGravity(new Vector2(0f, -9.81f));
            TestPhysics2D.SetDeleteStopsCallbacks(deleteStopsCallbacks);
            TestPhysics2D.SetLayerCollisionWord(8, -1);
            TestPhysics2D.SetLayerCollisionWord(9, -1);
        }

        GameObject Thing(string name, Vector3 position, GameObject parent = null)
        {
            GameObject gameObject = new GameObject(name);
            if (parent != null)
                gameObject.transform.parent = parent.transform;
            else
                made.Add(gameObject);
            gameObject.transform.position = position;
            gameObject.AddComponent<ContactLog2D>();
            return gameObject;
        }

        static BoxCollider2D Box(GameObject gameObject, Vector2 size)
        {
            BoxCollider2D box = gameObject.AddComponent<BoxCollider2D>();
            box.size = size;
            return box;
        }

        GameObject Floor()
        {
            GameObject floor = Thing("floor", new Vector3(0f, -0.5f, 0f));
            Box(floor, new Vector2(20f, 1f));
            return floor;
        }

        Rigidbody2D Crate(string name, Vector3 position)
        {
            GameObject crate = Thing(name, position);
            Box(crate, new Vector2(1f, 1f));
            return crate.AddComponent<Rigidbody2D>();
        }

        static int Count(string entry)
        {
            return ContactLog2D.Log.FindAll(line => line == entry).Count;
        }

        static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, 0.02f);
        }

        [Test]
        public void ABoxOnAFloorGetsOneEnterThenAStayEveryStepOncePerGameObject()
        {
            Floor();
            Rigidbody2D crate = Crate("crate", new Vector3(0f, 0.52f, 0f));
            Assert.IsNotNull(crate);
            Frames(12);
            Assert.AreEqual(1, Count("crate enter floor"), string.Join("\n", ContactLog2D.Log.ToArray()));
            Assert.AreEqual(1, Count("floor enter crate"));
            int stays = Count("crate stay floor");
            Assert.GreaterOrEqual(stays, 9);
            Assert.AreEqual(stays, Count("floor stay crate"));
            Assert.AreEqual(0, Count("crate exit floor"));
            ContactLog2D.Log.Clear();
            Frames(1);
            CollectionAssert.AreEquivalent(new[] { "crate stay floor", "floor stay crate" }, ContactLog2D.Log);

            // The crate sees the floor: its collider, no rigidbody, a normal from the floor towards it.
            Collision2D seen = ContactLog2D.LastCollision["crate stay"];
            Assert.AreEqual("floor", seen.collider.name);
            Assert.IsNull(seen.rigidbody);
            Assert.AreEqual(2, seen.contacts.Length);
            foreach (ContactPoint2D contact in seen.contacts)
            {
                Assert.AreEqual(0f, contact.normal.x, 1e-4f);
                Assert.AreEqual(1f, contact.normal.y, 1e-4f);
                Assert.AreEqual(0f, contact.point.y, 0.02f);
                Assert.AreEqual("floor", contact.collider.name);
                Assert.AreEqual("crate", contact.otherCollider.name);
            }
            Collision2D floorSeen = ContactLog2D.LastCollision["floor stay"];
            Assert.AreSame(crate, floorSeen.rigidbody);
            Assert.AreEqual(-1f, floorSeen.contacts[0].normal.y, 1e-4f);
        }

        [Test]
        public void ABodyOnAParentWithItsColliderOnAChildSendsToBoth()
        {
            Floor();
            GameObject body = Thing("body", new Vector3(0f, 1.52f, 0f));
            Rigidbody2D rigidbody = body.AddComponent<Rigidbody2D>();
            GameObject part = Thing("part", new Vector3(0f, 0.52f, 0f), body);
            Box(part, new Vector2(1f, 1f));
            Assert.AreSame(rigidbody, part.GetComponent<BoxCollider2D>().attachedRigidbody);
            Frames(5);
            Assert.AreEqual(1, Count("body enter floor"), string.Join("\n", ContactLog2D.Log.ToArray()));
            Assert.AreEqual(1, Count("part enter floor"));
            Assert.AreEqual(1, Count("floor enter part"));
            Assert.AreSame(rigidbody, ContactLog2D.LastCollision["floor enter"].rigidbody);
        }

        [Test]
        public void ResizingARestingBoxKeepsThePairAndShrinkingItOffTheFloorEndsIt()
        {
            Floor();
            Rigidbody2D crate = Crate("crate", new Vector3(0f, 0.52f, 0f));
            Frames(10);
            ContactLog2D.Log.Clear();
            BoxCollider2D box = crate.GetComponent<BoxCollider2D>();
            box.size = new Vector2(1.5f, 1f);
            Frames(3);
            Assert.AreEqual(0, Count("crate enter floor") + Count("crate exit floor"),
                string.Join("\n", ContactLog2D.Log.ToArray()));
            Assert.AreEqual(3, Count("crate stay floor"));
            ContactLog2D.Log.Clear();
            box.size = new Vector2(1.5f, 0.4f);
            Frames(1);
            CollectionAssert.AreEquivalent(new[] { "crate exit floor", "floor exit crate" }, ContactLog2D.Log);
        }

        [Test]
        public void DisablingAColliderInAContactSendsNoExit()
        {
            Floor();
            Rigidbody2D crate = Crate("crate", new Vector3(0f, 0.52f, 0f));
            Frames(5);
            TestPhysics2D.SetColliderEnabled(crate.GetComponent<BoxCollider2D>(), false);
            ContactLog2D.Log.Clear();
            Frames(5);
            CollectionAssert.IsEmpty(ContactLog2D.Log);
        }

        [Test]
        public void AOneStepTriggerTouchSendsNothing()
        {
            TestPhysics2D.SetGravity(new Vector2(0f, 0f));
            GameObject gate = Thing("gate", new Vector3(0f, 0f, 0f));
            Box(gate, new Vector2(1f, 1f)).isTrigger = true;
            // Overlapping at the step's start, gone by its end.
            Rigidbody2D dart = Crate("dart", new Vector3(0.5f, 0f, 0f));
            TestPhysics2D.SetVelocity(dart, new Vector2(100f, 0f));
            Frames(3);
            CollectionAssert.IsEmpty(ContactLog2D.Log);
        }

        [Test]
        public void AKinematicBodyPassesAStaticBoxSilentlyAndAStaticTriggerWithTriggerMessages()
        {
            TestPhysics2D.SetGravity(new Vector2(0f, 0f));
            foreach (bool trigger in new[] { false, true })
            {
                ContactLog2D.Log.Clear();
                GameObject wall = Thing("wall", new Vector3(2f, 0f, 0f));
                Box(wall, new Vector2(1f, 1f)).isTrigger = trigger;
                Rigidbody2D ghost = Crate("ghost", new Vector3(0f, 0f, 0f));
                TestPhysics2D.SetKinematic(ghost, true);
                TestPhysics2D.SetVelocity(ghost, new Vector2(5f, 0f));
                Frames(40);
                Assert.Greater(ghost.transform.position.x, 3.5f);
                if (!trigger)
                    CollectionAssert.IsEmpty(ContactLog2D.Log);
                else
                {
                    Assert.AreEqual(1, Count("ghost trigger-enter wall"), string.Join("\n", ContactLog2D.Log.ToArray()));
                    Assert.AreEqual(1, Count("wall trigger-enter ghost"));
                    Assert.Greater(Count("ghost trigger-stay wall"), 2);
                    Assert.AreEqual(1, Count("ghost trigger-exit wall"));
                    Assert.AreEqual(1, Count("wall trigger-exit ghost"));
                }
                Object.DestroyImmediate(wall);
                Object.DestroyImmediate(ghost.gameObject);
            }
        }

        [Test]
        public void DeactivatingTheOtherObjectInTheFirstTriggerEnterStopsThePairsSendsWhenTheSettingSaysSo()
        {
            TestPhysics2D.SetGravity(new Vector2(0f, 0f));
            foreach (bool stops in new[] { true, false })
            {
                ContactLog2D.Log.Clear();
                TestPhysics2D.SetDeleteStopsCallbacks(stops);
                ContactLog2D.DeactivateOtherOnTriggerEnter = true;
                GameObject runner = Thing("runner", new Vector3(0f, 0f, 0f));
                Rigidbody2D runnerBody = runner.AddComponent<Rigidbody2D>();
                Box(Thing("runnerPart", new Vector3(0f, 0f, 0f), runner), new Vector2(1f, 1f));
                GameObject gate = Thing("gate", new Vector3(2f, 0f, 0f));
                Rigidbody2D gateBody = gate.AddComponent<Rigidbody2D>();
                TestPhysics2D.SetKinematic(gateBody, true);
                Box(Thing("gatePart", new Vector3(2f, 0f, 0f), gate), new Vector2(1f, 1f)).isTrigger = true;
                TestPhysics2D.SetVelocity(runnerBody, new Vector2(5f, 0f));
                Frames(20);
                int enters = ContactLog2D.Log.FindAll(line => line.Contains("trigger-enter")).Count;
                if (stops)
                    Assert.AreEqual(1, enters, string.Join("\n", ContactLog2D.Log.ToArray()));
                else
                    Assert.GreaterOrEqual(enters, 3, string.Join("\n", ContactLog2D.Log.ToArray()));
                Object.DestroyImmediate(runner);
                Object.DestroyImmediate(gate);
            }
        }

        [Test]
        public void TwoSleepingBodiesInContactGetNoStaysUntilOneWakes()
        {
            Floor();
            Rigidbody2D bottom = Crate("bottom", new Vector3(0f, 0.52f, 0f));
            Rigidbody2D top = Crate("top", new Vector3(0f, 1.55f, 0f));
            Frames(80);
            Assert.IsTrue(TestPhysics2D.IsSleeping(bottom));
            Assert.IsTrue(TestPhysics2D.IsSleeping(top));
            ContactLog2D.Log.Clear();
            Frames(3);
            Assert.AreEqual(0, Count("top stay bottom") + Count("bottom stay top"),
                string.Join("\n", ContactLog2D.Log.ToArray()));
            Assert.AreEqual(3, Count("bottom stay floor"), "a pair with the ground still stays");
            TestPhysics2D.SetAwake(top, true);
            Frames(1);
            Assert.AreEqual(1, Count("top stay bottom"));
        }

        [Test]
        public void TheRelativeVelocityOfABoxSlidingIntoAWallIsItsOwnLessTheWalls()
        {
            TestPhysics2D.SetGravity(new Vector2(0f, 0f));
            GameObject wall = Thing("wall", new Vector3(1.6f, 0f, 0f));
            Box(wall, new Vector2(1f, 4f));
            Rigidbody2D slider = Crate("slider", new Vector3(0f, 0f, 0f));
            TestPhysics2D.SetVelocity(slider, new Vector2(2f, 0f));
            Frames(20);
            Assert.AreEqual(1, Count("slider enter wall"), string.Join("\n", ContactLog2D.Log.ToArray()));
            // At the enter the wall (the ground, at rest) meets a box moving at (2, 0) without turning: each side
            // sees its own velocity less the other's at the contact point, and a normal from the other side.
            Collision2D sliderSaw = ContactLog2D.LastCollision["slider enter"];
            Collision2D wallSaw = ContactLog2D.LastCollision["wall enter"];
            Assert.AreEqual(2f, sliderSaw.relativeVelocity.x, 1e-4f);
            Assert.AreEqual(0f, sliderSaw.relativeVelocity.y, 1e-4f);
            Assert.AreEqual(-2f, wallSaw.relativeVelocity.x, 1e-4f);
            Assert.AreEqual(0f, wallSaw.relativeVelocity.y, 1e-4f);
            Assert.AreEqual(-1f, sliderSaw.contacts[0].normal.x, 1e-4f);
            Assert.AreEqual(1f, wallSaw.contacts[0].normal.x, 1e-4f);
            Assert.AreEqual(1.1f, sliderSaw.contacts[0].point.x, 0.02f);
            Assert.IsNull(sliderSaw.rigidbody);
            Assert.AreSame(slider, wallSaw.rigidbody);
            Assert.Less(TestPhysics2D.GetVelocity(slider).x, 0.5f, "the wall stopped it");
        }
    }
}
