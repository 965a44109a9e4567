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
        public int stays;

        void OnCollisionEnter(Collision collision)
        {
            enters.Add(collision);
        }

        void OnTriggerEnter(Collider other)
        {
            triggers.Add(other);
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
    }
}
