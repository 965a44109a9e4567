using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // A pooled effect's systems are played, stopped and tested with their children at every use.
    [TestFixture]
    public class ParticleWalkTests
    {
        GameObject root;

        [TearDown]
        public void DropTheEffect()
        {
            if (root != null)
                NerraEngine.Object.DestroyImmediate(root);
        }

        static GameObject Child(GameObject parent, string name)
        {
            GameObject child = new GameObject(name);
            child.transform.parent = parent.transform;
            return child;
        }

        [Test]
        public void StepsWithChildrenReachTheSystemsBelowAndAgainWithoutGarbage()
        {
            root = new GameObject("Effect");
            ParticleSystem top = root.AddComponent<ParticleSystem>();
            GameObject middle = Child(root, "middle");
            ParticleSystem middleSystem = middle.AddComponent<ParticleSystem>();
            ParticleSystem under = Child(middle, "under").AddComponent<ParticleSystem>();
            ParticleSystem past = Child(Child(root, "plain"), "past plain").AddComponent<ParticleSystem>();
            long bytes = ManagedAllocations.Over(() =>
            {
                top.Play();
                top.Stop();
                top.Clear();
                top.IsAlive();
            });
            Assert.That(bytes, Is.LessThan(ManagedAllocations.Slack));
            foreach (ParticleSystem s in new[] { top, middleSystem, under })
                Assert.IsTrue(s.isStopped, s.name);
            Assert.IsFalse(past.isStopped, "below a child without a system");
            Assert.IsFalse(top.IsAlive());
            under.Play(false);
            Assert.IsTrue(top.IsAlive(), "alive while one below is");
            top.Play();
            Assert.IsTrue(middleSystem.isPlaying);
        }
    }
}
