using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The burst on a real particle system stepped by the player loop; the faded float read from the renderer's own
    // material.
    [TestFixture]
    public class ParticleBurstFadeTests
    {
        const float Frame = 0.125f;

        GameObject holder;
        ParticleSystem system;
        ParticleBurstFade burst;
        Material shared;
        ParticleSystem.Particle[] buffer = new ParticleSystem.Particle[64];

        // An inactive object on the layer with the system and the behaviour: 3 bursts of 4, 0.1 s apart, a 0.5 s
        // fade.
        void Make(int layer, float fadeDuration)
        {
            holder = new GameObject("Celebration");
            holder.SetActive(false);
            holder.layer = layer;
            system = holder.AddComponent<ParticleSystem>();
            system.emissionRate = 0.0f;
            system.startLifetime = 1000.0f;
            if (holder.renderer == null)
                holder.AddComponent("ParticleSystemRenderer");
            shared = new Material(Shader.Find("Particles/Burst Fade"));
            holder.renderer.sharedMaterial = shared;
            burst = holder.AddComponent<ParticleBurstFade>();
            burst.particles = system;
            burst.burstCount = 3;
            burst.particlesPerBurst = 4;
            burst.burstInterval = 0.1f;
            burst.fadeDuration = fadeDuration;
        }

        // The clock's first frames after start-up take no step and then a short bridge step: two frames run before
        // each test, so the fixture does not depend on running after another.
        [SetUp]
        public void StepPastTheStartUpFrames()
        {
            TestHost.DrivenFrameLoop(2, Frame);
        }

        [TearDown]
        public void Drop()
        {
            NerraEngine.Object.DestroyImmediate(holder);
            NerraEngine.Object.DestroyImmediate(shared);
        }

        float Fade()
        {
            return TestRendering.MaterialFloat(holder.renderer.material, Shader.PropertyToID(EffectProperties.Intensity));
        }

        // Stops the system and enables the behaviour again.
        void Rearm()
        {
            system.Stop();
            burst.enabled = false;
            burst.enabled = true;
        }

        int Live()
        {
            return system.GetParticles(buffer);
        }

        [Test]
        public void OnTheStageLayerItBurstsOnScheduleAndFadesAlongTheEaseOut()
        {
            Make(ParticleBurstFade.StageLayer, 0.5f);
            holder.SetActive(true);
            Assert.AreNotSame(shared, holder.renderer.material, "the renderer's own copy");
            Assert.AreEqual(new Color(1, 1, 1, 1), holder.renderer.material.GetColor(EffectProperties.Tint));
            // The system also plays on its own awake: stopped, it is the behaviour's enable that plays it.
            Rearm();
            Assert.IsTrue(system.isPlaying);
            int[] live = { 4, 8, 12, 12, 12 };
            float[] fade = { 1, 0.9375f, 0.75f, 0.4375f, 0 };
            for (int f = 0; f < 5; ++f)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                Assert.AreEqual(live[f], Live(), "particles after frame " + (f + 1));
                Assert.AreEqual(fade[f], Fade(), 1e-6, "fade after frame " + (f + 1));
            }
            Assert.AreEqual(0, Fade(), "exactly 0 at the end");
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0, Fade());
            Assert.AreEqual(12, Live());
        }

        [Test]
        public void ALongFrameGivesOneBurstAndTheRestFollowFrameByFrame()
        {
            Make(ParticleBurstFade.StageLayer, 0.5f);
            holder.SetActive(true);
            TestHost.DrivenFrameLoop(1, 0.3f);
            Assert.AreEqual(4, Live());
            TestHost.DrivenFrameLoop(1, 0.01f);
            Assert.AreEqual(8, Live());
            TestHost.DrivenFrameLoop(1, 0.01f);
            Assert.AreEqual(12, Live());
        }

        [Test]
        public void OffTheStageLayerNothingPlaysOrFades()
        {
            Make(0, 0.5f);
            holder.SetActive(true);
            Rearm();
            float before = Fade();
            TestHost.DrivenFrameLoop(4, Frame);
            Assert.IsFalse(system.isPlaying);
            Assert.AreEqual(0, Live());
            Assert.AreEqual(before, Fade(), "not faded");
        }

        [Test]
        public void DisablingMidFadeKeepsTheValueClearsTheParticlesAndLeftoverBurstsResumeOnAnyLayer()
        {
            Make(ParticleBurstFade.StageLayer, 0.5f);
            holder.SetActive(true);
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(8, Live());
            burst.enabled = false;
            Assert.AreEqual(0, Live(), "cleared");
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(0.9375f, Fade(), 1e-6, "the last value stays");

            // The third burst was left: it comes on the next enable, here off the stage layer, with no fade.
            holder.layer = 0;
            burst.enabled = true;
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(4, Live());
            Assert.AreEqual(0.9375f, Fade(), 1e-6);
        }

        // The content's celebration (home spawns it by this name): bursts of 15 every 0.4 s through the fading
        // particle material, whose intensity reaches 0 after 3 s.
        [Test]
        public void TheShippedCelebrationBurstsAndFadesThroughTheFadingMaterial()
        {
            holder = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab(HomeScreen.CelebrationEffectName, 4));
            system = holder.particleSystem;
            Assert.AreEqual(ParticleBurstFade.StageLayer, holder.layer);
            Assert.AreEqual("Particles/Burst Fade", holder.renderer.sharedMaterial.shader.name);
            Assert.AreSame(system, holder.GetComponent<ParticleBurstFade>().particles);
            int[] live = { 0, 0, 0, 15, 15, 15, 30 };
            for (int f = 0; f < live.Length; ++f)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                Assert.AreEqual(live[f], Live(), "particles after frame " + (f + 1));
            }
            Assert.That(Fade(), Is.LessThan(1.0f).And.GreaterThan(0.0f), "fading");
            TestHost.DrivenFrameLoop(18, Frame);
            Assert.AreEqual(0, Fade(), "faded out after 3 s");
        }

        [TestCase(0.0f, new[] { 0.0f, 0.0f })]
        [TestCase(-0.5f, new[] { 1.0f, 0.9375f })]
        public void TheDurationIsTakenAsItsSize(float duration, float[] fades)
        {
            Make(ParticleBurstFade.StageLayer, duration);
            holder.SetActive(true);
            Assert.AreEqual(System.Math.Abs(duration), burst.fadeDuration);
            for (int f = 0; f < fades.Length; ++f)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                Assert.AreEqual(fades[f], Fade(), 1e-6, "frame " + (f + 1));
            }
        }
    }
}
