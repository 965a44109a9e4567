using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // Records the collision and trigger messages its game object receives.
    public class PhysicsMessageProbe : MonoBehaviour
    {
        public readonly List<Collision> enters = new List<Collision>();
        public readonly List<Collider> triggers = new List<Collider>();
        // The other side's body velocity as its actor holds it when the message comes.
        public readonly List<Vector3> otherVelocities = new List<Vector3>();

        void OnCollisionEnter(Collision collision)
        {
            enters.Add(collision);
            Vector3 position, velocity, angular;
            Quaternion rotation;
            if (collision.rigidbody != null &&
                TestPhysics.GetRigidbodyState(collision.rigidbody, out position, out rotation, out velocity, out angular))
                otherVelocities.Add(velocity);
        }

        void OnTriggerEnter(Collider other)
        {
            triggers.Add(other);
        }
    }

    // Counts the stay messages; its presence asks the kit for ongoing touches.
    public class StayProbe : MonoBehaviour
    {
        public int collisionStays;
        public int triggerStays;

        void OnCollisionStay(Collision collision)
        {
            ++collisionStays;
        }

        void OnTriggerStay(Collider other)
        {
            ++triggerStays;
        }
    }

    // Tries to destroy what enters its trigger at once, then at the frame's end.
    public class TriggerDestroyer : MonoBehaviour
    {
        public GameObject victim;
        public int entries;
        public bool aliveAfterImmediate;
        public bool aliveAfterDestroy;

        void OnTriggerEnter(Collider other)
        {
            ++entries;
            victim = other.gameObject;
            Object.DestroyImmediate(victim);
            aliveAfterImmediate = victim != null;
            Object.Destroy(victim);
            aliveAfterDestroy = victim != null;
        }
    }

    // Collision and trigger messages through the player loop's fixed steps, away from the sample level's objects.
    [TestFixture]
    public class CollisionMessageTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        GameObject Make(string name, Vector3 position)
        {
            GameObject gameObject = new GameObject(name);
            made.Add(gameObject);
            gameObject.transform.position = position;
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

        [Test]
        public void ABallLandingOnAFloorTellsBothOnceWithTheOtherSide()
        {
            GameObject floor = Make("Landing floor", new Vector3(-300, -0.5f, 0));
            floor.transform.localScale = new Vector3(10, 1, 10);
            BoxCollider floorBox = floor.AddComponent<BoxCollider>();
            PhysicsMessageProbe floorProbe = floor.AddComponent<PhysicsMessageProbe>();
            GameObject ball = Make("Landing ball", new Vector3(-300, 0.7f, 0));
            BoxCollider ballSphere = ball.AddComponent<BoxCollider>();
            Rigidbody body = ball.AddComponent<Rigidbody>();
            PhysicsMessageProbe ballProbe = ball.AddComponent<PhysicsMessageProbe>();

            TestHost.DrivenFrameLoop(40, 0.02f);

            Assert.AreEqual(1, floorProbe.enters.Count);
            Assert.AreEqual(1, ballProbe.enters.Count);
            Collision atFloor = floorProbe.enters[0];
            Collision atBall = ballProbe.enters[0];
            Assert.AreSame(ballSphere, atFloor.collider);
            Assert.AreSame(body, atFloor.rigidbody);
            Assert.AreSame(floorBox, atBall.collider);
            Assert.IsNull(atBall.rigidbody);
            // The other side's velocity less the receiver's: the ball's after the step, seen from the floor, and its
            // opposite seen from the ball.
            Assert.AreEqual(1, floorProbe.otherVelocities.Count);
            Vector3 after = floorProbe.otherVelocities[0];
            Assert.AreEqual(after.x, atFloor.relativeVelocity.x, 1e-6f);
            Assert.AreEqual(after.y, atFloor.relativeVelocity.y, 1e-6f);
            Assert.AreEqual(after.z, atFloor.relativeVelocity.z, 1e-6f);
            Assert.AreNotEqual(Vector3.zero, atFloor.relativeVelocity);
            Assert.AreEqual(-atFloor.relativeVelocity.x, atBall.relativeVelocity.x, 1e-6f);
            Assert.AreEqual(-atFloor.relativeVelocity.y, atBall.relativeVelocity.y, 1e-6f);
            Assert.AreEqual(-atFloor.relativeVelocity.z, atBall.relativeVelocity.z, 1e-6f);
            Assert.Greater(atFloor.contacts.Length, 0);
            Assert.AreEqual(atFloor.contacts.Length, atBall.contacts.Length);
            for (int i = 0; i < atFloor.contacts.Length; ++i)
            {
                Assert.AreSame(floorBox, atFloor.contacts[i].firstCollider);
                Assert.AreSame(ballSphere, atFloor.contacts[i].secondCollider);
                Assert.AreSame(ballSphere, atBall.contacts[i].firstCollider);
                Assert.AreEqual(-atFloor.contacts[i].normal.y, atBall.contacts[i].normal.y, 1e-6f);
            }
        }

        [Test]
        public void ATriggerOnABodysChildTellsItsObjectTheBodyAndTheEnteringBallOnceEach()
        {
            GameObject holder = Make("Trigger holder", new Vector3(-320, 0, 0));
            Rigidbody holderBody = holder.AddComponent<Rigidbody>();
            holderBody.isKinematic = true;
            PhysicsMessageProbe holderProbe = holder.AddComponent<PhysicsMessageProbe>();
            GameObject zone = Make("Trigger zone", new Vector3(-320, 0, 0));
            zone.transform.parent = holder.transform;
            zone.transform.localScale = new Vector3(2, 2, 2);
            BoxCollider zoneBox = zone.AddComponent<BoxCollider>();
            zoneBox.isTrigger = true;
            PhysicsMessageProbe zoneProbe = zone.AddComponent<PhysicsMessageProbe>();
            GameObject ball = Make("Trigger ball", new Vector3(-323, 0, 0));
            BoxCollider ballSphere = ball.AddComponent<BoxCollider>();
            Rigidbody ballBody = ball.AddComponent<Rigidbody>();
            ballBody.useGravity = false;
            ballBody.velocity = new Vector3(5, 0, 0);
            PhysicsMessageProbe ballProbe = ball.AddComponent<PhysicsMessageProbe>();

            TestHost.DrivenFrameLoop(30, 0.02f);

            Assert.AreEqual(1, zoneProbe.triggers.Count);
            Assert.AreSame(ballSphere, zoneProbe.triggers[0]);
            Assert.AreEqual(1, ballProbe.triggers.Count);
            Assert.AreSame(zoneBox, ballProbe.triggers[0]);
            Assert.AreEqual(1, holderProbe.triggers.Count);
            Assert.AreSame(ballSphere, holderProbe.triggers[0]);
        }

        // A floor and a ball resting on it, far from the other tests' objects.
        GameObject RestingBall(float x, out GameObject floor)
        {
            floor = Make("Stay floor", new Vector3(x, -0.5f, 0));
            floor.transform.localScale = new Vector3(4, 1, 4);
            floor.AddComponent<BoxCollider>();
            GameObject ball = Make("Stay ball", new Vector3(x, 0.5f, 0));
            ball.AddComponent<BoxCollider>();
            ball.AddComponent<Rigidbody>();
            return ball;
        }

        [Test]
        public void AChildCollidersMessagesGoToItsBodysObject()
        {
            GameObject floor = Make("Child floor", new Vector3(-360, -0.5f, 0));
            floor.transform.localScale = new Vector3(4, 1, 4);
            floor.AddComponent<BoxCollider>();
            GameObject body = Make("Child body", new Vector3(-360, 1, 0));
            body.AddComponent<Rigidbody>();
            PhysicsMessageProbe bodyProbe = body.AddComponent<PhysicsMessageProbe>();
            GameObject part = Make("Child part", new Vector3(-360, 1, 0));
            part.transform.parent = body.transform;
            BoxCollider partBox = part.AddComponent<BoxCollider>();
            PhysicsMessageProbe partProbe = part.AddComponent<PhysicsMessageProbe>();

            TestHost.DrivenFrameLoop(40, 0.02f);

            Assert.AreEqual(1, bodyProbe.enters.Count);
            Assert.AreEqual(0, partProbe.enters.Count);
            Assert.AreSame(partBox, bodyProbe.enters[0].contacts[0].firstCollider);
        }

        [Test]
        public void DestroyingAnEnteringObjectAtOnceIsRefusedAndTheDelayedDestroyLandsAtTheFramesEnd()
        {
            GameObject zone = Make("Destroy zone", new Vector3(-380, 0, 0));
            zone.transform.localScale = new Vector3(2, 2, 2);
            BoxCollider zoneBox = zone.AddComponent<BoxCollider>();
            zoneBox.isTrigger = true;
            TriggerDestroyer destroyer = zone.AddComponent<TriggerDestroyer>();
            GameObject ball = Make("Destroyed ball", new Vector3(-382, 0, 0));
            ball.AddComponent<BoxCollider>();
            Rigidbody body = ball.AddComponent<Rigidbody>();
            body.useGravity = false;
            body.velocity = new Vector3(10, 0, 0);

            TestHost.BeginLogCapture();
            int frames = 0;
            while (destroyer.entries == 0 && frames < 30)
            {
                TestHost.DrivenFrameLoop(1, 0.02f);
                ++frames;
            }
            string[] log = TestHost.EndLogCapture();

            Assert.Less(frames, 30, "the ball never entered");
            Assert.IsTrue(destroyer.aliveAfterImmediate, "immediate destruction is refused inside the message");
            Assert.IsTrue(destroyer.aliveAfterDestroy, "the delayed destruction waits for the frame's end");
            Assert.IsTrue(object.ReferenceEquals(destroyer.victim, ball));
            Assert.IsTrue(ball == null, "gone once the frame ended");
            TestHost.DrivenFrameLoop(5, 0.02f);
            Assert.AreEqual(1, destroyer.entries);
            int refusals = 0;
            foreach (string line in log)
                if (line.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact"))
                    ++refusals;
            Assert.AreEqual(1, refusals);
        }

        [Test]
        public void WithTimeStoppedTouchesAndTriggersAreStillReportedEveryFrameAndNothingMoves()
        {
            GameObject floor;
            GameObject ball = RestingBall(-400, out floor);
            StayProbe ballProbe = ball.AddComponent<StayProbe>();
            GameObject zone = Make("Frozen zone", new Vector3(-400, 0.5f, 0));
            zone.transform.localScale = new Vector3(2, 2, 2);
            zone.AddComponent<BoxCollider>().isTrigger = true;
            StayProbe zoneProbe = zone.AddComponent<StayProbe>();
            TestHost.DrivenFrameLoop(5, 0.02f);
            Assert.Greater(ballProbe.collisionStays, 0);
            Assert.Greater(zoneProbe.triggerStays, 0);

            float scale = Time.timeScale;
            Vector3 before = ball.transform.position;
            int touches = ballProbe.collisionStays, overlaps = zoneProbe.triggerStays;
            Time.timeScale = 0;
            try
            {
                TestHost.DrivenFrameLoop(6, 0.02f);
            }
            finally
            {
                Time.timeScale = scale;
            }
            Assert.AreEqual(6, ballProbe.collisionStays - touches, "one zero-time step per frame");
            Assert.AreEqual(6, zoneProbe.triggerStays - overlaps);
            Assert.AreEqual(before, ball.transform.position);
        }
    }
}
