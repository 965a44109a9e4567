using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // The effect family on the sample data's effect prefabs, spawned from the effect pool and driven by frames
    // of a fixed time at speed 1; every test puts back what it spawned and the speeds it changed.
    [TestFixture]
    public class PooledEffectTests
    {
        const float Frame = 0.1f;
        readonly List<GameObject> made = new List<GameObject>();
        // The countdowns whose full value a test changed, with the one they had.
        readonly Dictionary<CountdownEffect, float> fullValues = new Dictionary<CountdownEffect, float>();
        FightStage savedStage;

        [SetUp]
        public void AtNormalSpeed()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
            savedStage = StageHolder.Instance.CurrentStage;
            DrivenFrames.SettleFrameTime(Frame);
        }

        [TearDown]
        public void EverythingBack()
        {
            PoolRegistry.EffectPool.DespawnAll();
            StageImpactSpawner.Spawned.Clear();
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            foreach (GameObject each in made)
            {
                if (each != null)
                    NerraEngine.Object.DestroyImmediate(each);
            }
            made.Clear();
            foreach (KeyValuePair<CountdownEffect, float> each in fullValues)
                each.Key.FullValue = each.Value;
            fullValues.Clear();
            StageHolder.Instance.CurrentStage = savedStage;
        }

        static T Spawn<T>(string name) where T : PooledEffect
        {
            T effect = PoolRegistry.EffectPool.Spawn(name, Vector3.zero, Quaternion.identity) as T;
            Assert.IsNotNull(effect, name);
            return effect;
        }

        // A countdown of a trail whose points live full seconds.
        CountdownEffect Countdown(float full)
        {
            CountdownEffect countdown = Spawn<CountdownEffect>("fx_timed_kenji");
            if (!fullValues.ContainsKey(countdown))
                fullValues.Add(countdown, countdown.FullValue);
            countdown.FullValue = full;
            countdown.OnActivated();
            return countdown;
        }

        static float Lifetime(CountdownEffect countdown)
        {
            return countdown.Trail.settings.lifeSpan;
        }

        static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, Frame);
        }

        [Test]
        public void ACountdownWaitsTheSpanBeyondItsFullValueThenCountsTheFullValueDown()
        {
            // span, frames during which the trail keeps its full lifetime, frame by which it is back in the pool
            float[][] cases = { new[] { 5.0f, 29.0f, 52.0f }, new[] { 1.0f, 0.0f, 22.0f } };
            foreach (float[] c in cases)
            {
                CountdownEffect countdown = Countdown(2.0f);
                countdown.StartLifetime(c[0]);
                int waited = 0;
                while (Lifetime(countdown) == 2.0f && waited < 60)
                {
                    Frames(1);
                    ++waited;
                }
                Assert.GreaterOrEqual(waited, (int)c[1], "span " + c[0]);
                Assert.LessOrEqual(waited, (int)c[1] + 2, "span " + c[0]);
                float previous = Lifetime(countdown);
                Assert.Less(previous, 2.0f);
                Assert.Greater(previous, 1.7f, "from the full value, whatever the span");
                Frames(5);
                Assert.AreEqual(previous - 0.5f, Lifetime(countdown), 1e-3f, "one frame time a frame");
                int rest = 0;
                while (countdown.gameObject.activeSelf && rest < 40)
                {
                    Frames(1);
                    ++rest;
                }
                Assert.IsFalse(countdown.gameObject.activeSelf, "back in the pool after span " + c[0]);
                Assert.LessOrEqual(waited + 5 + rest, (int)c[2]);
                Assert.GreaterOrEqual(waited + 5 + rest, (int)c[2] - 4);
            }
        }

        [Test]
        public void APausedCountdownHoldsTheLargestFloatAndResumesFromWhereItWas()
        {
            CountdownEffect countdown = Countdown(2.0f);
            countdown.StartLifetime(1.0f);
            Frames(4);
            float before = Lifetime(countdown);
            Assert.Less(before, 2.0f);
            GameSpeedManager.SetPaused(true);
            Frames(3);
            Assert.AreEqual(float.MaxValue, Lifetime(countdown));
            Assert.IsTrue(countdown.gameObject.activeSelf);
            GameSpeedManager.SetPaused(false);
            Frames(1);
            Assert.AreEqual(before - Frame, Lifetime(countdown), 1e-3f);
        }

        [Test]
        public void AStoppedCountdownNeitherCountsDownNorDespawnsALaterUse()
        {
            CountdownEffect countdown = Countdown(1.0f);
            countdown.StartLifetime(5.0f);
            Frames(2);
            countdown.Stop(false);
            Assert.IsFalse(countdown.gameObject.activeSelf);
            Assert.AreEqual(0.0f, Lifetime(countdown));

            // The same instance again (the pool hands out its last returned one), with a shorter span.
            CountdownEffect again = Countdown(1.0f);
            Assert.AreSame(countdown, again);
            again.StartLifetime(1.5f);
            Frames(22);
            Assert.IsFalse(again.gameObject.activeSelf, "its own countdown ended it");

            // A third use without a countdown outlives the first use's delay.
            CountdownEffect third = Countdown(1.0f);
            Assert.AreSame(countdown, third);
            Frames(40);
            Assert.IsTrue(third.gameObject.activeSelf, "no stale delay or countdown reached it");
            Assert.AreEqual(1.0f, Lifetime(third));
        }

        [Test]
        public void SlowMotionEasesTheTimeScaleDownHoldsAndLeavesItAtExactlyOne()
        {
            // duration, hold
            float[][] cases = { new[] { 0.3f, 0.4f }, new[] { 0.2f, 0.0f } };
            foreach (float[] c in cases)
            {
                SlowMotionEffect slow = Spawn<SlowMotionEffect>("fx_slow_motion");
                slow.Finish(c[0], c[1]);
                float lowest = 1.0f;
                int frames = 0;
                while (slow.gameObject.activeSelf && frames < 100)
                {
                    Frames(1);
                    lowest = Math.Min(lowest, Time.timeScale);
                    ++frames;
                }
                Assert.IsFalse(slow.gameObject.activeSelf, "back in the pool");
                Assert.Less(lowest, 0.5f, "slowed towards a quarter");
                Assert.GreaterOrEqual(lowest, 0.25f);
                Assert.AreEqual(1.0f, Time.timeScale, "exactly");
                Assert.IsNull(slow.PerFrame);
            }
        }

        // The effect sources playing the clip.
        static int Playing(AudioClip clip)
        {
            int count = 0;
            foreach (AudioSource source in SoundsManager.EffectSources)
            {
                if (source.isPlaying && source.clip == clip)
                    ++count;
            }
            return count;
        }

        PooledSoundEffect SoundEffect(AudioClip[] sounds)
        {
            GameObject holder = new GameObject("Sound effect");
            made.Add(holder);
            holder.SetActive(false);
            PooledSoundEffect effect = holder.AddComponent<PooledSoundEffect>();
            effect.Sounds = sounds;
            holder.SetActive(true);
            return effect;
        }

        static AudioClip[] LibraryClips()
        {
            SoundLibrary library = ((GameObject)Resources.Load(SoundsManager.LibraryPath)).GetComponent<SoundLibrary>();
            return new[] { library.FindById(13).Sound.Clip, library.FindById(27).Sound.Clip };
        }

        [Test]
        public void ASoundEffectStopsItsSoundOnStopOnlyWhenAskedOrForced()
        {
            // stop sound on stop, force, whether the sound stops
            bool[][] cases = { new[] { true, false, true }, new[] { false, false, false }, new[] { false, true, true } };
            foreach (bool[] c in cases)
            {
                PooledSoundEffect effect = SoundEffect(LibraryClips());
                Assert.IsNotNull(effect.Current, "played on activation");
                Assert.AreEqual(1, Playing(effect.Current));
                effect.StopSoundOnStop = c[0];
                effect.Stop(c[1]);
                Frames(4);
                Assert.AreEqual(c[2] ? 0 : 1, Playing(effect.Current), "case " + string.Join(",", Array.ConvertAll(c, b => b.ToString())));
                Assert.IsTrue(c[2] || effect.gameObject.activeSelf, "left out of the pool");
                foreach (AudioSource source in SoundsManager.EffectSources)
                    source.Stop();
            }
        }

        [Test]
        public void ASoundEffectKeepsItsSoundPastDeactivationOnlyWhenToldTo()
        {
            foreach (bool keep in new[] { false, true })
            {
                PooledSoundEffect effect = SoundEffect(LibraryClips());
                if (keep)
                    effect.KeepPlaying();
                effect.gameObject.SetActive(false);
                Frames(3);
                Assert.AreEqual(keep ? 1 : 0, Playing(effect.Current), keep ? "kept" : "faded");
                foreach (AudioSource source in SoundsManager.EffectSources)
                    source.Stop();
            }
        }

        // The blows' effect from the pool: one of the three strikes, cut and back in the pool when its animation stops.
        [Test]
        public void TheBlowsStrikeSoundPlaysAStrikeAndGoesBackWhenItsAnimationStops()
        {
            PooledSoundEffect strike = Spawn<PooledSoundEffect>("fx_strike_sound");
            Assert.AreEqual(3, strike.Sounds.Length);
            Assert.IsNotNull(strike.Current, "played on its spawn");
            CollectionAssert.Contains(new[] { "StrikeA", "StrikeB", "StrikeC" }, strike.Current.name);
            Assert.AreEqual(1, Playing(strike.Current));
            strike.Stop(false);
            Frames(4);
            Assert.AreEqual(0, Playing(strike.Current));
            Assert.IsFalse(strike.gameObject.activeSelf, "back in the pool");
        }

        [Test]
        public void ASoundEffectWithoutSoundsWarnsAndDisablesItself()
        {
            TestHost.BeginLogCapture();
            PooledSoundEffect effect = SoundEffect(new AudioClip[0]);
            string[] log = TestHost.EndLogCapture();
            Assert.IsFalse(effect.enabled);
            Assert.IsNull(effect.Picker);
            Assert.AreEqual(1, Array.FindAll(log, line => line.Contains(PooledSoundEffect.NoSoundsPrefix + "Sound effect") &&
                line.Contains(PooledSoundEffect.NoSoundsSuffix)).Length, string.Join("\n", log));
            effect.PlaySound();
            Assert.IsNull(effect.Current);
        }

        [Test]
        public void DebrisIsDrawnOncePerInstanceAndEveryPlayThrowsItTheSameWay()
        {
            DebrisBurst debris = Spawn<DebrisBurst>("fx_debris");
            Assert.AreEqual(DebrisBurst.PieceCount, debris.Pieces.Length);
            DebrisPiece[] pieces = (DebrisPiece[])debris.Pieces.Clone();
            Vector3[] velocities = Array.ConvertAll(pieces, p => p.InitialVelocity);
            foreach (DebrisPiece piece in pieces)
            {
                Assert.IsTrue(piece.Object.activeSelf);
                Assert.AreSame(debris.transform, piece.Transform.parent);
                Assert.That(piece.InitialVelocity.y, Is.InRange(0.0f, 1.0f));
                Assert.That(piece.InitialSpin.x, Is.InRange(-90.0f, 89.0f));
                Assert.AreEqual(Math.Floor(piece.InitialSpin.z), piece.InitialSpin.z, "a whole number of degrees");
            }
            Frames(3);
            Vector3[] first = Array.ConvertAll(pieces, p => p.Transform.localPosition);
            Assert.AreNotEqual(Vector3.zero, first[0]);
            PoolRegistry.EffectPool.Despawn(debris);
            int objects = TestHost.LoadedObjectsOfClass("GameObject").Length;
            DebrisBurst again = Spawn<DebrisBurst>("fx_debris");
            Assert.AreSame(debris, again);
            Assert.AreEqual(objects, TestHost.LoadedObjectsOfClass("GameObject").Length, "no piece made again");
            CollectionAssert.AreEqual(pieces, again.Pieces);
            CollectionAssert.AreEqual(velocities, Array.ConvertAll(again.Pieces, p => p.InitialVelocity));
            Frames(3);
            for (int i = 0; i < pieces.Length; ++i)
                Assert.AreEqual(first[i], pieces[i].Transform.localPosition, "piece " + i);
            Frames(4);
            Assert.IsFalse(again.Running, "its half second is over");
            Assert.IsFalse(pieces[0].Object.activeSelf);
        }

        [Test]
        public void DebrisOfNoDurationStopsItsPiecesOnTheFirstFrame()
        {
            DebrisBurst debris = Spawn<DebrisBurst>("fx_debris");
            debris.Duration = 0.0f;
            debris.Play();
            Assert.IsTrue(debris.Running);
            Frames(1);
            Assert.IsFalse(debris.Running);
            foreach (DebrisPiece piece in debris.Pieces)
            {
                Assert.IsFalse(piece.Object.activeSelf);
                Assert.AreEqual(Vector3.zero, piece.Transform.localPosition, "never moved");
            }
            debris.Duration = 0.5f;
        }

        FightStage AStage()
        {
            GameObject holder = new GameObject("Impact stage");
            made.Add(holder);
            FightStage stage = holder.AddComponent<FightStage>();
            stage.ImpactEffectName = "fx_stage_dust";
            Assert.AreSame(stage, StageHolder.Instance.CurrentStage, "registered");
            return stage;
        }

        [Test]
        public void AnImpactSpawnerIsArmedByItsFirstActivationAndSpawnsTheStagesEffectOnEachLaterOne()
        {
            AStage();
            GameObject holder = new GameObject("Spawner");
            made.Add(holder);
            holder.SetActive(false);
            holder.transform.position = new Vector3(1.0f, 2.0f, 3.0f);
            StageImpactSpawner spawner = holder.AddComponent<StageImpactSpawner>();
            holder.SetActive(true);
            Assert.IsTrue(spawner.Armed);
            Assert.AreEqual(0, StageImpactSpawner.Spawned.Count, "the first activation only arms");
            holder.SetActive(false);
            holder.SetActive(true);
            Assert.AreEqual(1, StageImpactSpawner.Spawned.Count);
            PooledEffect dust = StageImpactSpawner.Spawned[0];
            Assert.IsInstanceOf<ParticleEffect>(dust);
            Assert.AreEqual(new Vector3(1.0f, 2.0f, 3.0f), dust.transform.position);
            Assert.AreEqual(Quaternion.identity, dust.transform.rotation);

            // From the pool the instance was armed when the pool made it.
            StageImpactSpawner pooled = Spawn<StageImpactSpawner>("fx_stage_impact");
            Assert.AreEqual(2, StageImpactSpawner.Spawned.Count);
            StageImpactSpawner.DespawnAll();
            Assert.AreEqual(0, StageImpactSpawner.Spawned.Count);
            Assert.IsFalse(dust.gameObject.activeSelf);
            pooled.Stop(false);
            Assert.IsFalse(pooled.gameObject.activeSelf);
        }

        [Test]
        public void AParticleEffectFollowsTheGameSpeedAndGoesBackOnceItsSystemStopped()
        {
            ParticleEffect effect = Spawn<ParticleEffect>("fx_stage_dust");
            Assert.AreEqual(2, effect.AllSystems.Length);
            Assert.IsTrue(effect.MainSystem.isPlaying);
            foreach (float speed in new[] { 2.0f, 0.0f, 1.0f })
            {
                GameSpeedManager.SetSpeed(speed);
                foreach (ParticleSystem system in effect.AllSystems)
                    Assert.AreEqual(speed, TestRendering.PlaybackSpeed(system), system.name);
            }
            Frames(1);
            Assert.IsTrue(effect.gameObject.activeSelf);
            effect.MainSystem.Stop();
            effect.MainSystem.Clear();
            Frames(1);
            Assert.IsFalse(effect.gameObject.activeSelf);
            GameSpeedManager.SetSpeed(3.0f);
            Assert.AreEqual(1.0f, TestRendering.PlaybackSpeed(effect.MainSystem), "unsubscribed once back");
        }

        [Test]
        public void AParticleSoundEffectTakesTheSoundVolumeWhileItIsOut()
        {
            float saved = VolumeSettings.SoundVolume;
            try
            {
                ParticleSoundEffect effect = Spawn<ParticleSoundEffect>("fx_spark_sound");
                Assert.IsNotNull(effect.Audio);
                VolumeSettings.SoundVolume = 0.3f;
                Assert.AreEqual(0.3f, effect.Audio.volume, 1e-6f);
                PoolRegistry.EffectPool.Despawn(effect);
                VolumeSettings.SoundVolume = 0.7f;
                Assert.AreEqual(0.3f, effect.Audio.volume, 1e-6f, "unsubscribed once back");
            }
            finally
            {
                VolumeSettings.SoundVolume = saved;
            }
        }

        [Test]
        public void SetParticleStartMakesNewParticlesWhiteWithTheLifetime()
        {
            ParticleEffect effect = Spawn<ParticleEffect>("fx_stage_dust");
            PooledEffect.SetParticleStart(effect, 1.25f);
            Assert.AreEqual(1.25f, effect.MainSystem.startLifetime);
            PooledEffect.SetParticleStart(null, 2.0f);
            GameObject bare = new GameObject("No particles");
            made.Add(bare);
            PooledEffect.SetParticleStart(bare.transform, 2.0f);
        }
    }
}
