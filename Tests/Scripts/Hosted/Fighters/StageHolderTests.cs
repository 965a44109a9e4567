using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // The stage scenes of the sample data loaded by name through the stage holder, behind the menus' screen
    // transition, and the menu backdrops of the backdrop pool; in a host of its own, as the loads replace the
    // sample scene and the main service object lives for the process.
    [TestFixture, Category("OwnHost")]
    public class StageHolderTests
    {
        const float Frame = 0.1f;
        const string Dojo = "StageDojo";
        const string Garden = "StageGarden";

        StageHolder holder;
        Tweener transition;
        SoundLibrary library;

        [TestFixtureSetUp]
        public void TheMenusStartUp()
        {
            ServiceObjectStartup.Initialize();
            TestHost.DrivenFrameLoop(2, Frame);
            holder = StageHolder.Instance;
            transition = ServiceObjectStartup.ScreenManager.TransitionTweener;
            library = ((GameObject)Resources.Load(SoundsManager.LibraryPath)).GetComponent<SoundLibrary>();
        }

        [SetUp]
        public void AtNormalSpeed()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
        }

        [TearDown]
        public void TransitionOpen()
        {
            GameSpeedManager.SetSpeed(1.0f);
            holder.PendingLoaded = null;
            transition.SnapToStart();
        }

        // Frames until the condition holds, at most limit; the frames run.
        static int FramesUntil(Func<bool> condition, int limit)
        {
            int frames = 0;
            while (!condition() && frames < limit)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                ++frames;
            }
            return frames;
        }

        AudioClip ClipOf(int id)
        {
            return library.FindById(id).Sound.Clip;
        }

        // The stage loaded without transition, its handler run.
        void Load(string scene)
        {
            holder.LoadStage(scene, null, false);
            FramesUntil(() => Application.loadedLevelName == scene && holder.PendingLoaded == null, 20);
            Assert.AreEqual(scene, Application.loadedLevelName);
        }

        // A fight is staged on one of its fighters' scenes: each fighter's scene is a level of the data that loads
        // with its stage (a missing one would leave the fight waiting for good).
        [Test]
        public void EveryFightersSceneIsAStageLevel()
        {
            foreach (KeyValuePair<CharacterType, CharacterData> entry in CharacterDatabase.Get())
            {
                string scene = entry.Value.SceneName;
                Assert.IsTrue(Application.CanStreamedLevelBeLoaded(scene), entry.Key + "'s scene " + scene);
                Load(scene);
                Assert.IsNotNull(holder.CurrentStage, scene + "'s stage");
            }
        }

        [Test]
        public void WithTheTransitionNothingLoadsBeforeTheTweenEndsThenTheStageRegistersAndItsHandlerFadesIn()
        {
            Load(Garden);
            string before = Application.loadedLevelName;
            SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.EffectLoop, 0.0f, null);
            List<Action> handed = new List<Action>();
            holder.LoadStage(Dojo, fade => handed.Add(fade), true);
            Assert.AreEqual(Tweener.InternalState.PlayingForward, transition.GetState());
            int covering = FramesUntil(() => transition.GetState() == Tweener.InternalState.AtEnd, 30);
            Assert.Greater(covering, 2, "the tween takes its half second");
            Assert.AreEqual(before, Application.loadedLevelName, "nothing loaded while it covered the screen");
            Assert.AreEqual(0, handed.Count);

            FramesUntil(() => handed.Count > 0, 20);
            Assert.AreEqual(Dojo, Application.loadedLevelName);
            Assert.AreEqual(1, handed.Count);
            Assert.AreEqual("FadeIn", handed[0].Method.Name);
            Assert.AreSame(holder, handed[0].Target);
            FightStage stage = holder.CurrentStage;
            Assert.IsNotNull(stage);
            Assert.AreEqual("Stage", stage.name);
            CollectionAssert.Contains(new[] { 13, 27 }, stage.CurrentAmbientLoop);
            SoundLooper ambient = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.EffectLoop);
            Assert.IsTrue(ambient.HasClip(ClipOf(stage.CurrentAmbientLoop)), "the drawn loop");
            Assert.IsTrue(ambient.IsPlaying());
            Assert.AreEqual(Tweener.InternalState.AtEnd, transition.GetState(), "the handler fades in when it wants");

            handed[0]();
            Assert.AreEqual(Tweener.InternalState.PlayingBackward, transition.GetState());
            FramesUntil(() => transition.GetState() == Tweener.InternalState.AtStart, 30);
            Assert.AreEqual(Tweener.InternalState.AtStart, transition.GetState());
        }

        [Test]
        public void TheSameSceneAgainEmptiesThePoolsCallsTheHandlerAtOnceAndRestartsTheStage()
        {
            Load(Dojo);
            FightStage stage = holder.CurrentStage;
            PooledEffect effect = PoolRegistry.EffectPool.Spawn("fx_flash", Vector3.zero, Quaternion.identity);
            stage.gameObject.SetActive(false);
            SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.EffectLoop, 0.0f, null);
            int level = Application.loadedLevel;
            int calls = 0;
            holder.LoadStage(Dojo, fade => ++calls, false);
            Assert.AreEqual(1, calls, "at once, in the call");
            Assert.IsNull(holder.PendingLoaded);
            Assert.IsFalse(effect.gameObject.activeSelf, "back in its pool");
            Assert.AreSame(stage, holder.CurrentStage, "nothing was loaded");
            Assert.AreEqual(level, Application.loadedLevel);
            Assert.IsTrue(stage.gameObject.activeSelf);
            SoundLooper ambient = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.EffectLoop);
            Assert.IsTrue(ambient.IsPlaying(), "its ambient loop again");
            Assert.AreEqual(CameraClearFlags.Skybox, MainCameraRig.Instance.MainCamera.clearFlags);
        }

        [Test]
        public void WithoutAHandlerTheTransitionPlaysBackInOnceTheSceneHasLoaded()
        {
            Load(Garden);
            holder.LoadStage(Dojo, null, true);
            Assert.AreSame(StageHolder.RunAtOnce, holder.PendingLoaded);
            FramesUntil(() => Application.loadedLevelName == Dojo, 40);
            Assert.AreEqual(Dojo, Application.loadedLevelName);
            FramesUntil(() => transition.GetState() != Tweener.InternalState.AtEnd, 3);
            Assert.AreNotEqual(Tweener.InternalState.AtEnd, transition.GetState(), "played back");
            FramesUntil(() => transition.GetState() == Tweener.InternalState.AtStart, 30);
            Assert.AreEqual(Tweener.InternalState.AtStart, transition.GetState());
        }

        [Test]
        public void ASecondLoadBeforeTheFirstEndsCallsOnlyTheNewerHandlerOnce()
        {
            Load(Garden);
            int first = 0, second = 0;
            holder.LoadStage(Dojo, fade => ++first, false);
            holder.LoadStage(Dojo, fade => ++second, false);
            FramesUntil(() => second > 0, 20);
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(0, first);
            Assert.AreEqual(1, second);
        }

        [Test]
        public void GameSpeedReachesEveryParticleSystemOfTheStageInactiveOnesToo()
        {
            Load(Dojo);
            FightStage stage = holder.CurrentStage;
            ParticleSystem[] systems = stage.GetComponentsInChildren<ParticleSystem>(true);
            Assert.AreEqual(2, systems.Length);
            Assert.IsFalse(systems[1].gameObject.activeInHierarchy, "the scene's inactive one");
            CollectionAssert.AreEquivalent(systems, stage.Particles);
            foreach (float speed in new[] { 2.0f, 0.0f })
            {
                GameSpeedManager.SetSpeed(speed);
                foreach (ParticleSystem system in systems)
                    Assert.AreEqual(speed, TestRendering.PlaybackSpeed(system), system.name);
            }
        }

        [Test]
        public void AStageWithoutOneShotsNeverResetsItsTimerAndItsEndMusicLeadsWithTheWinner()
        {
            Load(Dojo);
            FightStage stage = holder.CurrentStage;
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(0.0f, stage.NextOneShotDelay);
            Assert.Greater(stage.OneShotTimer, 0.25f);
            Assert.AreEqual(1.5f, stage.MusicVolume);
            float saved = VolumeSettings.MusicVolume;
            try
            {
                // Below 1 after the 1.5, which the looper caps at 1.
                VolumeSettings.MusicVolume = 0.4f;
                stage.PlayEndMusic(true);
                SoundLooper music = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.MusicLoop);
                Assert.IsTrue(music.HasClip(ClipOf(24)));
                Assert.AreEqual(SoundsManager.GetChannelVolume(SoundsManager.LoopSoundChannel.MusicLoop) * 1.5f,
                    music.Volume, 1e-5f);
                Assert.Less(music.Volume, 1.0f);
                stage.PlayEndMusic(false);
                Assert.IsTrue(music.HasClip(ClipOf(25)));
            }
            finally
            {
                VolumeSettings.MusicVolume = saved;
            }
        }

        [Test]
        public void BackdropsFollowTheGameSpeedAndAlternateTheMenuTracks()
        {
            MenuBackdrop[] backdrops = {
                PoolRegistry.PoolKind9.Spawn("MenuBackdrop", Vector3.zero, Quaternion.identity),
                PoolRegistry.PoolKind9.Spawn("MenuBackdropNight", Vector3.zero, Quaternion.identity),
            };
            int saved = MenuBackdrop.CurrentTrack;
            try
            {
                TestHost.DrivenFrameLoop(1, Frame);
                foreach (float speed in new[] { 2.0f, 0.0f })
                {
                    GameSpeedManager.SetSpeed(speed);
                    foreach (MenuBackdrop backdrop in backdrops)
                    {
                        ParticleSystem[] systems = backdrop.GetComponentsInChildren<ParticleSystem>(true);
                        Assert.AreEqual(2, systems.Length, backdrop.name);
                        foreach (ParticleSystem system in systems)
                            Assert.AreEqual(speed, TestRendering.PlaybackSpeed(system), backdrop.name + " " + system.name);
                    }
                }

                MenuBackdrop.CurrentTrack = 25;
                SoundLooper music = SoundsManager.GetLooper(SoundsManager.LoopSoundChannel.MusicLoop);
                string[] pairs = new string[3];
                for (int i = 0; i < 3; ++i)
                {
                    // A pair already playing is left as it plays; stopped, each call sets its own order.
                    SoundsManager.StopLoop(SoundsManager.LoopSoundChannel.MusicLoop, 0.0f, null);
                    backdrops[i % 2].PlayMenuMusic(1.0f);
                    pairs[i] = music.firstClip.name + " " + music.secondClip.name;
                }
                string a = ClipOf(24).name, b = ClipOf(25).name;
                CollectionAssert.AreEqual(new[] { a + " " + b, b + " " + a, a + " " + b }, pairs);
                Assert.AreEqual(24, MenuBackdrop.CurrentTrack);
            }
            finally
            {
                MenuBackdrop.CurrentTrack = saved;
                foreach (MenuBackdrop backdrop in backdrops)
                    PoolRegistry.PoolKind9.Despawn(backdrop);
            }
        }
    }
}
