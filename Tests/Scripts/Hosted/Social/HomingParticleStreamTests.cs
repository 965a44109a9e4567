using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Social
{
    // The stream on a real particle system stepped by the player loop, frames of 0.1 s on the scripted
    // clock. The source sits at the origin facing +z; target A is to the right, B to the left.
    [TestFixture]
    public class HomingParticleStreamTests
    {
        const float Frame = 0.1f;

        GameObject root;
        GameObject sourceObject;
        GameObject targetObjectA;
        GameObject targetObjectB;
        GameObject effectA;
        GameObject effectB;
        HomingParticleStream stream;
        ParticleSystem system;
        int finished;

        [SetUp]
        public void MakeStream()
        {
            finished = 0;
            sourceObject = new GameObject("Source");
            targetObjectA = new GameObject("TargetA");
            targetObjectB = new GameObject("TargetB");
            targetObjectA.transform.position = new Vector3(5, 0, 5);
            targetObjectB.transform.position = new Vector3(-5, 0, 5);
            targetObjectB.transform.rotation = Quaternion.Euler(0, 90, 0);
            effectA = new GameObject("EffectA");
            effectB = new GameObject("EffectB");

            root = new GameObject("Stream");
            root.SetActive(false);
            system = root.AddComponent<ParticleSystem>();
            system.emissionRate = 0.0f;
            system.startLifetime = 1000.0f;
            stream = root.AddComponent<HomingParticleStream>();
            stream.system = system;
            stream.waitSystems = new[] { system };
            stream.endEffectA = effectA.transform;
            stream.endEffectB = effectB.transform;
            root.SetActive(true);
            TestHost.DrivenFrameLoop(1, Frame);
            system.Stop();
            system.Clear();
        }

        [TearDown]
        public void Drop()
        {
            foreach (GameObject gameObject in new[] { root, sourceObject, targetObjectA, targetObjectB, effectA, effectB })
                NerraEngine.Object.DestroyImmediate(gameObject);
        }

        void Finished()
        {
            ++finished;
        }

        void Play()
        {
            stream.Play(sourceObject.transform, targetObjectA.transform, targetObjectB.transform, Finished);
        }

        static ParticleSystem.Particle Particle(Vector3 velocity)
        {
            ParticleSystem.Particle particle = new ParticleSystem.Particle();
            particle.position = Vector3.zero;
            particle.velocity = velocity;
            particle.lifetime = 1000.0f;
            particle.startLifetime = 1000.0f;
            particle.size = 1.0f;
            return particle;
        }

        ParticleSystem.Particle[] Particles(int expected)
        {
            ParticleSystem.Particle[] buffer = new ParticleSystem.Particle[16];
            Assert.AreEqual(expected, system.GetParticles(buffer));
            return buffer;
        }

        [Test]
        public void StartLeavesTheStreamOffWithItsTables()
        {
            Assert.IsFalse(stream.enabled);
            Assert.AreEqual(100, stream.buffer.Length);
            foreach (Vector3[] table in new[] { stream.upVectors, stream.launchJitter, stream.spawnJitter })
                Assert.AreEqual(10, table.Length);
            foreach (Vector3 v in stream.launchJitter)
                Assert.That(Math.Max(Math.Abs(v.x), Math.Max(Math.Abs(v.y), Math.Abs(v.z))), Is.LessThanOrEqualTo(0.2f));
            foreach (Vector3 v in stream.spawnJitter)
                Assert.That(Math.Max(Math.Abs(v.x), Math.Max(Math.Abs(v.y), Math.Abs(v.z))), Is.LessThanOrEqualTo(0.1f));
        }

        [Test]
        public void PlayWithAMissingTransformStartsNothing()
        {
            Transform s = sourceObject.transform, a = targetObjectA.transform, b = targetObjectB.transform;
            foreach (Transform[] three in new[] { new[] { null, a, b }, new[] { s, null, b }, new[] { s, a, null } })
            {
                stream.Play(three[0], three[1], three[2], Finished);
                Assert.IsFalse(stream.enabled);
                Assert.IsFalse(system.isPlaying);
                Assert.IsNull(stream.onFinished);
            }
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(0, finished);
        }

        [Test]
        public void WithNothingToWaitForTheStreamEndsOnItsFirstFrameAndReportsOnce()
        {
            stream.waitSystems = new ParticleSystem[0];
            Play();
            Assert.IsTrue(stream.enabled);
            Assert.IsTrue(system.isPlaying);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsFalse(stream.enabled);
            Assert.AreEqual(1, finished);
            Assert.IsNull(stream.onFinished);
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(1, finished);
        }

        [Test]
        public void StopKeepsTheCallbackWithoutCallingIt()
        {
            Play();
            stream.Stop();
            Assert.IsFalse(stream.enabled);
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.IsFalse(system.isPlaying);
            Assert.AreEqual(0, finished);
            Assert.IsNotNull(stream.onFinished);
        }

        [Test]
        public void EvenParticlesCloseInOnTheFirstTargetAndOddOnesOnTheSecond()
        {
            Play();
            ParticleSystem.Particle[] start = { Particle(new Vector3(0, 0, 2)), Particle(new Vector3(0, 0, 2)), Particle(new Vector3(0, 0, 2)) };
            system.SetParticles(start, 3);
            TestHost.DrivenFrameLoop(30, Frame);
            Assert.IsTrue(stream.enabled);
            ParticleSystem.Particle[] moved = Particles(3);
            Vector3[] targets = { targetObjectA.transform.position, targetObjectB.transform.position, targetObjectA.transform.position };
            Vector3[] others = { targetObjectB.transform.position, targetObjectA.transform.position, targetObjectB.transform.position };
            for (int i = 0; i < 3; ++i)
            {
                Vector3 position = moved[i].position;
                Assert.That(Vector3.Distance(position, targets[i]), Is.LessThan(Vector3.Distance(position, others[i]) - 2.0f),
                    "particle " + i + " at " + position);
                Assert.AreEqual(2.0f, moved[i].velocity.magnitude, 1e-3f, "particle " + i);
                Vector3 toTarget = targets[i] - position;
                Assert.That(Vector3.Dot(moved[i].velocity, toTarget), Is.GreaterThan(0.0f), "particle " + i + " heads for its target");
            }
            Assert.AreEqual(targetObjectA.transform.position, effectA.transform.position);
            Assert.AreEqual(targetObjectB.transform.position, effectB.transform.position);
            Assert.That(Quaternion.Dot(targetObjectB.transform.rotation, effectB.transform.rotation), Is.GreaterThan(0.9999f));
        }

        [Test]
        public void AParticleWhoseVelocitySumsToZeroIsLaunchedAlongTheSource()
        {
            Play();
            ParticleSystem.Particle[] start = { Particle(new Vector3(1, -1, 0)), Particle(new Vector3(1, 0, 0)) };
            system.SetParticles(start, 2);
            TestHost.DrivenFrameLoop(1, Frame);
            ParticleSystem.Particle[] moved = Particles(2);
            Vector3 launched = moved[0].velocity;
            Vector3 kept = moved[1].velocity;
            Assert.AreEqual(2.0f, launched.magnitude, 1e-3f);
            Assert.AreEqual(2.0f, kept.magnitude, 1e-3f);
            Assert.That(launched.z / launched.magnitude, Is.GreaterThan(0.85f), "launched along the source's forward: " + launched);
            Assert.That(kept.x / kept.magnitude, Is.GreaterThan(0.85f), "a launched particle only turns a little: " + kept);
        }
    }
}
