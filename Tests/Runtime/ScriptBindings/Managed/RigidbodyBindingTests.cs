using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // The body setters reach the kit actor; read back through the physics module.
    [TestFixture]
    public class RigidbodyBindingTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        Rigidbody Body(string name)
        {
            GameObject gameObject = new GameObject(name);
            made.Add(gameObject);
            gameObject.transform.position = new Vector3(-200, 50, 0);
            return gameObject.AddComponent<Rigidbody>();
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
        public void TheVelocitiesReachTheActor()
        {
            Rigidbody body = Body("Velocities");
            body.velocity = new Vector3(1.5f, -2.25f, 3);
            body.angularVelocity = new Vector3(-0.5f, 0.75f, 0.125f);
            Vector3 position, velocity, angular;
            Quaternion rotation;
            Assert.IsTrue(TestPhysics.GetRigidbodyState(body, out position, out rotation, out velocity, out angular));
            Assert.AreEqual(new Vector3(-200, 50, 0), position);
            Assert.AreEqual(1.5f, velocity.x);
            Assert.AreEqual(-2.25f, velocity.y);
            Assert.AreEqual(3f, velocity.z);
            Assert.AreEqual(-0.5f, angular.x, 1e-6f);
            Assert.AreEqual(0.75f, angular.y, 1e-6f);
            Assert.AreEqual(0.125f, angular.z, 1e-6f);
        }

        [Test]
        public void GravityAndKinematicTurnTheActorsFlagsOnAndOff()
        {
            Rigidbody body = Body("Flags");
            Assert.AreEqual(0, TestPhysics.GetRigidbodyFlags(body));
            body.useGravity = false;
            Assert.AreEqual(1, TestPhysics.GetRigidbodyFlags(body));
            body.isKinematic = true;
            Assert.AreEqual(129, TestPhysics.GetRigidbodyFlags(body));
            body.useGravity = true;
            Assert.AreEqual(128, TestPhysics.GetRigidbodyFlags(body));
            body.isKinematic = false;
            Assert.AreEqual(0, TestPhysics.GetRigidbodyFlags(body));
        }

        [Test]
        public void ADestroyedBodyRaisesANullReference()
        {
            Rigidbody body = Body("Gone");
            Object.DestroyImmediate(body);
            Assert.Throws<System.NullReferenceException>(() => body.useGravity = false);
            Assert.Throws<System.NullReferenceException>(() => body.velocity = Vector3.one);
        }
    }
}
