using System;
using System.Reflection;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // Reads the system on its object in LateUpdate, while the frame's particle jobs may still run.
    public class LateParticleReader : MonoBehaviour
    {
        public List<int> Counts = new List<int>();
        public List<bool> Playing = new List<bool>();
        public ParticleSystem.Particle[] Last = new ParticleSystem.Particle[0];

        void LateUpdate()
        {
            ParticleSystem system = GetComponent<ParticleSystem>();
            Playing.Add(system.isPlaying);
            ParticleSystem.Particle[] all = new ParticleSystem.Particle[1000];
            int count = system.GetParticles(all);
            Counts.Add(count);
            Last = new ParticleSystem.Particle[count];
            Array.Copy(all, Last, count);
        }
    }

    [TestFixture]
    public class ParticleSystemBindingTests
    {
        GameObject root;

        [SetUp]
        public void MakeRoot()
        {
            root = new GameObject("particles");
        }

        [TearDown]
        public void DestroyRoot()
        {
            if (root != null)
                Object.DestroyImmediate(root);
        }

        static ParticleSystem AddSystem(GameObject gameObject)
        {
            ParticleSystem system = gameObject.AddComponent("ParticleSystem") as ParticleSystem;
            Assert.IsNotNull(system);
            return system;
        }

        static GameObject Child(GameObject parent, string name)
        {
            GameObject child = new GameObject(name);
            child.transform.parent = parent.transform;
            return child;
        }

        // The record keeps what scripts may not read; the tests look anyway.
        static T Field<T>(ParticleSystem.Particle particle, string name)
        {
            FieldInfo field = typeof(ParticleSystem.Particle).GetField(name, BindingFlags.NonPublic | BindingFlags.Instance);
            Assert.IsNotNull(field, name);
            return (T)field.GetValue(particle);
        }

        static int Count(ParticleSystem system)
        {
            return system.GetParticles(new ParticleSystem.Particle[2000]);
        }

        [Test]
        public void EmittedParticlesComeBackAsManyAsTheArrayHolds()
        {
            ParticleSystem system = AddSystem(root);
            system.Emit(100);
            Assert.AreEqual(100, Count(system));
            ParticleSystem.Particle[] few = new ParticleSystem.Particle[7];
            Assert.AreEqual(7, system.GetParticles(few));
            system.Emit(0);
            system.Emit(-3);
            Assert.AreEqual(100, Count(system));
            Assert.IsTrue(system.isPlaying);
        }

        [Test]
        public void SetParticlesTakesTheWholeArrayForANegativeOrTooLargeSize()
        {
            ParticleSystem system = AddSystem(root);
            ParticleSystem.Particle[] ten = new ParticleSystem.Particle[10];
            for (int i = 0; i < ten.Length; ++i)
            {
                ten[i].lifetime = 1f;
                ten[i].startLifetime = 1f;
                ten[i].position = new Vector3(i, 0f, 0f);
            }
            int[][] cases = { new[] { -1, 10 }, new[] { 50, 10 }, new[] { 3, 3 } };
            foreach (int[] c in cases)
            {
                system.SetParticles(ten, c[0]);
                Assert.AreEqual(c[1], Count(system), "size " + c[0]);
            }
            ParticleSystem.Particle[] back = new ParticleSystem.Particle[3];
            system.GetParticles(back);
            Assert.AreEqual(new Vector3(2f, 0f, 0f), back[2].position);
        }

        [Test]
        public void EmitCutsTheLifetimeAndDropsParticlesWithoutOne()
        {
            ParticleSystem system = AddSystem(root);
            system.Emit(Vector3.zero, Vector3.up, 1f, 0f, new Color32(1, 2, 3, 4));
            system.Emit(Vector3.zero, Vector3.up, 1f, -2f, new Color32(1, 2, 3, 4));
            Assert.AreEqual(0, Count(system));

            system.Emit(new Vector3(1f, 2f, 3f), Vector3.up, 1.5f, 4f, new Color32(1, 2, 3, 4));
            ParticleSystem.Particle[] one = new ParticleSystem.Particle[1];
            Assert.AreEqual(1, system.GetParticles(one));
            Assert.AreEqual(new Vector3(1f, 2f, 3f), one[0].position);
            Assert.AreEqual(Vector3.up, one[0].velocity);
            Assert.AreEqual(4f, Field<float>(one[0], "m_Lifetime"));
            Assert.AreEqual(5u, Field<uint>(one[0], "m_RandomSeed"));
            Assert.AreEqual((byte)3, Field<Color32>(one[0], "m_Color").b);

            // Lifetime 5 with a start lifetime of 2 is stored as 2.
            ParticleSystem.Particle longer = new ParticleSystem.Particle();
            longer.lifetime = 5f;
            longer.startLifetime = 2f;
            system.SetParticles(new[] { longer }, 1);
            system.GetParticles(one);
            Assert.AreEqual(2f, Field<float>(one[0], "m_Lifetime"));
        }

        [Test]
        public void StartSettingsReachTheEmittedParticles()
        {
            ParticleSystem system = AddSystem(root);
            system.startColor = new Color(2f, 0.5f, -1f, 1f);
            system.startLifetime = 3f;
            system.startSize = 0.25f;
            system.emissionRate = 7f;
            Assert.AreEqual(3f, system.startLifetime);
            Assert.AreEqual(0.25f, system.startSize);
            Assert.AreEqual(7f, system.emissionRate);
            Assert.AreEqual(1f, system.startSpeed);
            system.Emit(1);
            ParticleSystem.Particle[] one = new ParticleSystem.Particle[1];
            Assert.AreEqual(1, system.GetParticles(one));
            Color32 color = Field<Color32>(one[0], "m_Color");
            Assert.AreEqual(new byte[] { 255, 128, 0, 255 }, new[] { color.r, color.g, color.b, color.a });
            Assert.AreEqual(3f, Field<float>(one[0], "m_Lifetime"));
            Assert.AreEqual(0.25f, Field<float>(one[0], "m_Size"));
        }

        [Test]
        public void StopReachesChildSystemsOnlyThroughChildrenWithASystem()
        {
            ParticleSystem top = AddSystem(root);
            GameObject withSystem = Child(root, "with");
            ParticleSystem middle = AddSystem(withSystem);
            ParticleSystem underSystem = AddSystem(Child(withSystem, "under with"));
            GameObject plain = Child(root, "plain");
            ParticleSystem underPlain = AddSystem(Child(plain, "under plain"));
            foreach (ParticleSystem s in new[] { top, middle, underSystem, underPlain })
                Assert.IsTrue(s.isPlaying);

            top.Stop();
            // A stopped system that is cleared is no longer playing; one that was not stopped goes on.
            foreach (ParticleSystem s in new[] { top, middle, underSystem, underPlain })
                s.Clear(false);
            Assert.IsTrue(top.isStopped);
            Assert.IsTrue(middle.isStopped);
            Assert.IsTrue(underSystem.isStopped);
            Assert.IsFalse(underPlain.isStopped);
            Assert.IsTrue(underPlain.isPlaying);

            // With children, alive while any is.
            Assert.IsFalse(top.IsAlive(false));
            Assert.IsFalse(top.IsAlive());
            middle.Play(false);
            Assert.IsTrue(top.IsAlive());
            Assert.IsFalse(underSystem.isPlaying);
            top.Play();
            Assert.IsTrue(underSystem.isPlaying);
        }

        [Test]
        public void AStoppedSystemStaysAliveWhileParticlesRemain()
        {
            ParticleSystem system = AddSystem(root);
            system.Emit(5);
            system.Stop(false);
            Assert.IsTrue(system.IsAlive(false));
            system.Clear(false);
            Assert.IsFalse(system.IsAlive(false));
            Assert.IsTrue(system.isStopped);
            system.playbackSpeed = 2f;
            system.enableEmission = false;
        }

        [Test]
        public void ASystemWhoseEngineObjectIsGoneRaises()
        {
            ParticleSystem system = AddSystem(root);
            Object.DestroyImmediate(root);
            root = null;
            Assert.Throws<NullReferenceException>(() => system.Play());
            Assert.Throws<NullReferenceException>(() => system.IsAlive());
            Assert.Throws<NullReferenceException>(() => system.Emit(1));
            Assert.Throws<NullReferenceException>(() => { bool playing = system.isPlaying; });
        }

        [Test]
        public void LateUpdateSeesTheParticlesOfTheFinishedFrame()
        {
            ParticleSystem system = AddSystem(root);
            system.emissionRate = 100f;
            system.Play();
            LateParticleReader reader = root.AddComponent<LateParticleReader>();
            int previous = 0;
            for (int frame = 0; frame < 4; ++frame)
            {
                TestHost.DrivenFrameLoop(1, 0.05f);
                ParticleSystem.Particle[] after = new ParticleSystem.Particle[1000];
                int count = system.GetParticles(after);
                Assert.AreEqual(frame + 1, reader.Counts.Count);
                // This frame's emission is in what LateUpdate read, and nothing moved afterwards.
                Assert.AreEqual(count, reader.Counts[frame], "frame " + frame);
                Assert.Greater(count, previous, "frame " + frame);
                Assert.IsTrue(reader.Playing[frame]);
                for (int i = 0; i < count; ++i)
                    Assert.AreEqual(after[i].position, reader.Last[i].position, "frame " + frame + " particle " + i);
                previous = count;
            }
        }
    }
}
