using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A tutor made in code: an Animation on its root whose clips move a prop child (the model is never
    // animated, so its pose shows what Show set), a bone holding anchor 5, a spinner, a ball parent and the
    // sample data's ball pool. The ball screen the held ball asks for its play area is a plain one. Frames of
    // the harness clock (0.05 s).
    [TestFixture, Category("OwnHost")]
    public class SenseiTests
    {
        const string VoiceA = "Sounds/ItemAppearA";
        const string VoiceB = "Sounds/ItemAppearB";
        const string DemoVoice = "Sounds/ButtonClickA";

        GameObject root;
        Sensei sensei;
        GameObject screenObject;
        GameObject playArea;

        [TestFixtureSetUp]
        public void TheServiceObjectStartsUp()
        {
            Time.timeScale = 1.0f;
            Clock.Settle();
            ServiceObjectStartup.Initialize();
            PoolRegistry.Init();
            Assert.IsTrue(TestAudio.StartCapture(64));
        }

        static AnimationClip Clip(string name, float length)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = name;
            clip.SetCurve("Prop", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, length, 1));
            return clip;
        }

        static Sensei.AnimationSoundsKvp Entry(string name, float length, params string[] voices)
        {
            AudioClip[] sounds = new AudioClip[voices.Length];
            for (int i = 0; i < voices.Length; ++i)
                sounds[i] = SoundsManager.GetClip(voices[i]);
            return new Sensei.AnimationSoundsKvp(Clip(name, length), sounds);
        }

        [SetUp]
        public void ATutor()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
            screenObject = new GameObject("BallScreen");
            playArea = new GameObject("PlayArea");
            BallMinigameUI screen = screenObject.AddComponent<BallMinigameUI>();
            screen.playArea = playArea;
            BallMinigameUI.Instance = screen;

            root = new GameObject("SenseiTest");
            sensei = MakeTutor(root);
        }

        // The tutor on the object: its animation, model, bone and anchor 5, prop, ball parent, props root and
        // spinner, one idle, two greetings and one reaction.
        static Sensei MakeTutor(GameObject holder)
        {
            Animation animation = holder.AddComponent<Animation>();
            GameObject model = new GameObject("Model");
            model.transform.parent = holder.transform;
            model.transform.localPosition = new Vector3(1, 2, 3);
            model.transform.localEulerAngles = new Vector3(0, 30, 0);
            model.transform.localScale = new Vector3(2, 2, 2);
            GameObject bone = new GameObject("Bone");
            bone.transform.parent = model.transform;
            GameObject anchor5 = new GameObject("Anchor5");
            anchor5.transform.parent = bone.transform;
            GameObject prop = new GameObject("Prop");
            prop.transform.parent = holder.transform;
            GameObject ballParent = new GameObject("BallParent");
            ballParent.transform.parent = holder.transform;
            GameObject demoRoot = new GameObject("DemoRoot");
            demoRoot.transform.parent = holder.transform;
            GameObject spinner = new GameObject("Spinner");
            spinner.transform.parent = holder.transform;

            Sensei tutor = holder.AddComponent<Sensei>();
            tutor.model = model.transform;
            tutor.anchors[5] = anchor5.transform;
            tutor.ballParent = ballParent.transform;
            tutor.demoRoot = demoRoot;
            tutor.spinners = new[] { spinner.transform };
            tutor.idleSet = new[] { Entry("IdleA", 0.3f, VoiceA) };
            tutor.greetingSet = new[] { Entry("GreetA", 0.3f), Entry("GreetB", 0.3f) };
            tutor.reactionSet = new[] { Entry("ReactA", 0.4f, VoiceB) };
            tutor.demoSounds = new[] { SoundsManager.GetClip(VoiceB) };
            tutor.demoVoice = SoundsManager.GetClip(DemoVoice);
            AnimationClip demo = Clip(Sensei.DemoClipName, 1.2f);
            animation.AddClip(demo, Sensei.DemoClipName);
            return tutor;
        }

        [TearDown]
        public void EverythingBack()
        {
            PoolRegistry.DespawnAll();
            Clock.RunFor(0.1f);
            GameSpeedManager.SetSpeed(1.0f);
            NerraEngine.Object.DestroyImmediate(root);
            NerraEngine.Object.DestroyImmediate(screenObject);
            NerraEngine.Object.DestroyImmediate(playArea);
            BallMinigameUI.Instance = null;
        }

        static int Watchers(Sensei tutor)
        {
            return tutor.frameWatchers == null ? 0 : tutor.frameWatchers.GetInvocationList().Length;
        }

        static int Count(AudioClip clip)
        {
            int n = 0;
            foreach (NerraEngine.Object found in NerraEngine.Object.FindObjectsOfType(typeof(AudioSource)))
            {
                AudioSource source = (AudioSource)found;
                if (source.isPlaying && source.clip == clip)
                    ++n;
            }
            return n;
        }

        static bool Playing(AudioClip clip)
        {
            foreach (NerraEngine.Object found in NerraEngine.Object.FindObjectsOfType(typeof(AudioSource)))
            {
                AudioSource source = (AudioSource)found;
                if (source.isPlaying && source.clip == clip)
                    return true;
            }
            return false;
        }

        // Draws below 85 give the main idle; from 85 on, the draw modulo the number of entries.
        [TestCase(0, 1, 0)]
        [TestCase(99, 1, 0)]
        [TestCase(84, 3, 0)]
        [TestCase(85, 3, 1)]
        [TestCase(86, 3, 2)]
        [TestCase(87, 3, 0)]
        [TestCase(90, 5, 0)]
        [TestCase(99, 4, 3)]
        public void IdleIndexKeepsTheMainIdleBelow85(int draw, int count, int index)
        {
            Assert.AreEqual(index, Sensei.IdleIndex(draw, count));
        }

        // With a seeded generator the clip PlayIdle starts is the one its first draw selects; one entry is
        // always entry 0.
        [TestCase(1, 3)]
        [TestCase(7, 3)]
        [TestCase(11, 3)]
        [TestCase(1, 1)]
        [TestCase(12345, 3)]
        public void IdlePlaysTheEntryOfItsDraw(int seed, int entries)
        {
            Sensei.AnimationSoundsKvp[] set = new Sensei.AnimationSoundsKvp[entries];
            for (int i = 0; i < entries; ++i)
                set[i] = Entry("Idle" + i, 0.3f);
            sensei.idleSet = set;
            sensei.Initialize();
            NerraEngine.Random.seed = seed;
            int expected = Sensei.IdleIndex(NerraEngine.Random.Range(0, 100), entries);
            NerraEngine.Random.seed = seed;
            sensei.frameWatchers = null;
            sensei.PlayIdle(0.0f);
            Clock.Step();
            Assert.IsTrue(sensei.animation.IsPlaying("Idle" + expected), "idle " + expected);
            Assert.AreEqual(1, Watchers(sensei));
        }

        [Test]
        public void IdleLoopsAndFollowsTheGameSpeed()
        {
            sensei.Initialize();
            GameSpeedManager.SetSpeed(0.5f);
            Assert.AreEqual(0.5f, sensei.animation["IdleA"].speed, 1e-6f);
            Clock.RunFor(1.5f);
            Assert.IsTrue(sensei.animation.IsPlaying("IdleA"));
            Assert.AreEqual(1, Watchers(sensei), "one idle watcher at a time");
            GameSpeedManager.SetSpeed(1.0f);
            Assert.AreEqual(1.0f, sensei.animation["IdleA"].speed, 1e-6f);
        }

        [Test]
        public void AReactionCutShortEndsItsWatcherAndIdlingResumes()
        {
            sensei.Initialize();
            sensei.frameWatchers = null;
            sensei.PlayReaction();
            Assert.AreEqual(1, Watchers(sensei));
            Clock.Step();
            // Another clip of the layer takes over: the queued reaction state goes.
            sensei.animation.Play("GreetA");
            Clock.RunFor(0.6f);
            Assert.IsTrue(sensei.animation.IsPlaying("IdleA") || sensei.animation.IsPlaying("GreetA"));
            Clock.RunFor(0.6f);
            Assert.IsTrue(sensei.animation.IsPlaying("IdleA"), "idling resumed");
            Assert.AreEqual(1, Watchers(sensei), "the reaction's watcher is gone, the idle's runs");
        }

        [Test]
        public void AReactionPlayedToItsEndReturnsToIdle()
        {
            sensei.Initialize();
            sensei.frameWatchers = null;
            sensei.PlayReaction();
            Clock.Step();
            Assert.IsTrue(sensei.animation.IsPlaying("ReactA"));
            Clock.RunFor(1.0f);
            Assert.IsTrue(sensei.animation.IsPlaying("IdleA"));
            Assert.AreEqual(1, Watchers(sensei));
        }

        [Test]
        public void TwoDemonstrationShowsSpawnTwoBallsAndKeepTheNewest()
        {
            sensei.Initialize();
            int before = PoolRegistry.PoolKind6.ActiveCount;
            sensei.Show(0, true, null);
            MinigameBall first = sensei.demoBall;
            sensei.Show(0, true, null);
            MinigameBall second = sensei.demoBall;
            Assert.AreEqual(before + 2, PoolRegistry.PoolKind6.ActiveCount);
            Assert.AreNotSame(first, second);
            Assert.AreSame(sensei.ballParent, second.transform.parent);
            Assert.AreEqual(new Vector3(0.0f, 0.05f, -0.14f), second.transform.localPosition);
            Vector3 expected = Quaternion.Euler(Sensei.DemoEuler).eulerAngles;
            Assert.AreEqual(expected.x, sensei.model.localEulerAngles.x, 1e-3f);
            Assert.AreEqual(expected.y, sensei.model.localEulerAngles.y, 1e-3f);
            Assert.AreEqual(new Vector3(2, 2, 2), sensei.model.localScale);
            Assert.IsTrue(sensei.demoRoot.activeSelf);
            Assert.IsTrue(sensei.animation.IsPlaying("GreetA") || sensei.animation.IsPlaying("GreetB"));
        }

        // The menu pose restores what Initialize saved and tilts anchor 5's bone by -5 degrees; the
        // demonstration pose leaves the bone untilted. Layers go to the whole tutor.
        [TestCase(false, -5.0f, 12)]
        [TestCase(true, 0.0f, 9)]
        public void ShowPosesTheModelAndTheBoneOffset(bool demonstration, float boneX, int layer)
        {
            sensei.Initialize();
            sensei.Show(layer, demonstration, null);
            BoneOffset offset = sensei.anchors[5].parent.GetComponent<BoneOffset>();
            Assert.IsNotNull(offset);
            Assert.AreSame(offset, sensei.GetBoneOffset(sensei.anchors[5].parent));
            Assert.AreEqual(new Vector3(boneX, 0, 0), offset.EulerOffset);
            Assert.AreEqual(layer, sensei.anchors[5].gameObject.layer);
            Assert.AreEqual(demonstration, sensei.demoRoot.activeSelf);
            if (!demonstration)
            {
                Assert.AreEqual(new Vector3(1, 2, 3), sensei.model.localPosition);
                Assert.AreEqual(30.0f, sensei.model.localEulerAngles.y, 1e-3f);
            }
        }

        [TestCase(false, 30.0f)]
        [TestCase(true, 0.0f)]
        public void SpinnersTurnTenDegreesAFrameOutsideTheDemonstration(bool demonstration, float afterThree)
        {
            sensei.Initialize();
            sensei.Show(0, demonstration, null);
            Transform spinner = sensei.spinners[0];
            spinner.localEulerAngles = Vector3.zero;
            for (int i = 0; i < 3; ++i)
                Clock.Step();
            Assert.AreEqual(afterThree, spinner.localEulerAngles.y, 1e-3f);
        }

        [Test]
        public void HideStopsTheVoiceAtOnceWhilePlayVoiceFadesThePreviousLine()
        {
            sensei.idleSet = new[] { Entry("IdleA", 0.3f) };
            sensei.Initialize();
            // Clips no other test of the fixture plays.
            AudioClip a = SoundsManager.GetClip("Sounds/CheerA");
            AudioClip b = SoundsManager.GetClip("Sounds/CheerB");
            sensei.PlayVoice(a);
            Clock.Step();
            Assert.IsTrue(Playing(a));
            sensei.PlayVoice(b);
            Assert.IsTrue(Playing(a), "the previous line fades over 0.1 s");
            Clock.RunFor(0.3f);
            Assert.IsFalse(Playing(a));
            Assert.IsTrue(Playing(b));
            Assert.AreSame(b, sensei.currentVoice);
            sensei.Hide();
            Clock.Step();
            Assert.IsFalse(Playing(b), "Hide stops the line with fade 0 " + Count(b));
            Assert.IsFalse(sensei.gameObject.activeSelf);
        }

        // The strike: the ball rises only while the clip time is in [0.8667, 0.9), is released from 0.9 on, the
        // intro is done from 0.8 on, the voice comes after demoSoundTime.
        [Test]
        public void TheDemonstrationStrikeRaisesAndReleasesTheBall()
        {
            sensei.Initialize();
            sensei.Show(0, true, null);
            MinigameBall ball = sensei.demoBall;
            sensei.OnRoundStarted();
            Assert.IsFalse(sensei.introFinished);
            List<string> wrong = new List<string>();
            float lastY = ball.holdOffset.y;
            bool soundsSeen = false;
            TestAudio.StartedClips();
            for (int i = 0; i < 40; ++i)
            {
                Clock.Step();
                if (!sensei.animation.IsPlaying(Sensei.DemoClipName))
                    break;
                float t = sensei.animation[Sensei.DemoClipName].time;
                float y = ball.holdOffset.y;
                bool rose = y > lastY + 1e-6f;
                bool mayRise = t >= Sensei.RaiseTime - 0.05f && t < Sensei.ReleaseTime + 0.05f;
                if (rose && !mayRise)
                    wrong.Add("rose at " + t);
                if (t >= Sensei.ReleaseTime + 0.05f && !ball.released)
                    wrong.Add("not released at " + t);
                if (t < Sensei.ReleaseTime - 0.05f && ball.released)
                    wrong.Add("released at " + t);
                if (t >= 0.85f && !sensei.introFinished)
                    wrong.Add("intro not done at " + t);
                if (t < 0.75f && sensei.introFinished)
                    wrong.Add("intro done at " + t);
                foreach (string started in TestAudio.StartedClips())
                {
                    if (started == DemoVoice.Substring(7))
                    {
                        soundsSeen = true;
                        if (t < sensei.demoSoundTime)
                            wrong.Add("voice at " + t);
                    }
                }
                lastY = y;
            }
            CollectionAssert.IsEmpty(wrong);
            Assert.IsTrue(soundsSeen, "the strike's voice");
            Assert.IsTrue(ball.released);
            Assert.IsTrue(sensei.introFinished);
        }
        // A presenter with a tween and an anchor per side, a tutor named as the presenter looks it up under each
        // tween's object, and a popup factory that makes a new popup each time and records the side.
        sealed class Presenter
        {
            public SenseiPresenter presenter;
            public Camera camera;
            public readonly List<int> sides = new List<int>();
            public readonly List<ShowHideItem> made = new List<ShowHideItem>();

            public Presenter(GameObject parent)
            {
                GameObject holder = new GameObject("Presenter");
                holder.transform.parent = parent.transform;
                presenter = holder.AddComponent<SenseiPresenter>();
                presenter.anchorA = Child(holder, "AnchorA");
                presenter.anchorB = Child(holder, "AnchorB");
                presenter.tweenA = Tween(Child(holder, "TweenA"));
                presenter.tweenB = Tween(Child(holder, "TweenB"));
                GameObject eye = Child(holder, "Eye");
                eye.layer = 14;
                camera = eye.AddComponent<Camera>();
                camera.enabled = false;
            }

            static GameObject Child(GameObject parent, string name)
            {
                GameObject go = new GameObject(name);
                go.transform.parent = parent.transform;
                return go;
            }

            static UITweenBase Tween(GameObject go)
            {
                MakeTutor(Child(go, SenseiPresenter.SenseiObjectName)).Initialize();
                UITweenPosition tween = go.AddComponent<UITweenPosition>();
                tween.from = new Vector3(-500, 0, 0);
                tween.to = Vector3.zero;
                tween.duration = 0.3f;
                tween.enabled = false;
                return tween;
            }

            public ShowHideItem Make(int side)
            {
                sides.Add(side);
                GameObject go = new GameObject("Popup" + made.Count);
                ShowHideItem item = go.AddComponent<ShowHideItem>();
                made.Add(item);
                return item;
            }
        }

        // Side 1 comes with the first tween and anchor, every other side with the second.
        [TestCase(1, true)]
        [TestCase(2, false)]
        [TestCase(0, false)]
        [TestCase(-1, false)]
        public void ThePresenterUsesTheFirstPairOnlyForSideOne(int side, bool first)
        {
            Presenter rig = new Presenter(root);
            SenseiPresenter p = rig.presenter;
            p.ShowFrom(rig.camera, rig.Make, side, false);
            GameObject anchor = first ? p.anchorA : p.anchorB;
            UITweenBase tween = first ? p.tweenA : p.tweenB;
            Assert.AreEqual(new[] { side }, rig.sides.ToArray());
            Assert.AreSame(anchor.transform, p.popup.transform.parent);
            Assert.AreEqual(Vector3.zero, p.popup.transform.localPosition);
            Assert.AreSame(tween.transform, p.sensei.transform.parent);
            Assert.AreEqual(14, p.sensei.gameObject.layer, "the camera's layer");
            Assert.IsFalse(p.sensei.demoMode);
            Clock.Step();
            Assert.IsTrue(p.sensei.animation.IsPlaying("ReactA"), "the arrival's reaction");
            foreach (ShowHideItem popup in rig.made)
                NerraEngine.Object.DestroyImmediate(popup.gameObject);
        }

        // Animated: the popup comes only once the tween has finished; a show while a popup is attached hides
        // the old popup first; the arrival is the tween's only finished callback.
        [Test]
        public void AnAnimatedShowPlacesThePopupOnArrivalAndHidesTheOldOne()
        {
            Presenter rig = new Presenter(root);
            SenseiPresenter p = rig.presenter;
            p.ShowFrom(rig.camera, rig.Make, 2, true);
            Assert.AreEqual(0, rig.sides.Count, "nothing before the arrival");
            Clock.RunFor(0.5f);
            Assert.AreEqual(1, rig.made.Count);
            ShowHideItem old = p.popup;
            Assert.AreSame(p.anchorB.transform, old.transform.parent);
            p.ShowFrom(rig.camera, rig.Make, 2, true);
            Assert.IsFalse(old.gameObject.activeSelf, "the old popup is hidden before the tutor moves in");
            Assert.IsNull(p.popup);
            Assert.AreEqual(1, p.tweenB.onFinished.Count);
            Clock.RunFor(0.5f);
            Assert.AreEqual(2, rig.made.Count, "one arrival per show");
            Assert.AreSame(p.anchorB.transform, p.popup.transform.parent);
            ShowHideItem current = p.popup;
            p.Hide();
            Assert.IsFalse(current.gameObject.activeSelf);
            Assert.IsNull(p.popup);
            Assert.IsFalse(p.sensei.gameObject.activeSelf);
            foreach (ShowHideItem popup in rig.made)
                NerraEngine.Object.DestroyImmediate(popup.gameObject);
        }

        [Test]
        public void AFactoryAnsweringNoPopupStillLetsTheTutorReact()
        {
            Presenter rig = new Presenter(root);
            SenseiPresenter p = rig.presenter;
            p.ShowFrom(rig.camera, side => null, 1, false);
            Assert.IsNull(p.popup);
            Clock.Step();
            Assert.IsTrue(p.sensei.animation.IsPlaying("ReactA"));
        }
    }
}
