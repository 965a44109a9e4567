using System.Collections.Generic;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData.Replay
{
    // A replay on the sample fight stage seen through the main camera rig, which draws into a small texture of
    // its own: a frame read back from the device mid-fight against the same frame drawn without the fighters.
    // In a host of its own, as the stage's load replaces the sample scene.
    [TestFixture, Category("OwnHost")]
    public class BattleReplayPixelTests
    {
        const int Width = 64;
        const int Height = 48;

        [TestFixtureSetUp]
        public void TheStageIsLoaded()
        {
            ServiceObjectStartup.Initialize();
            if (MainCameraRig.Instance == null)
                MainCameraRig.Create();
            StageHolder.Instance.LoadStage("StageDojo", null, false);
            Clock.RunUntil(() => Application.loadedLevelName == "StageDojo" && StageHolder.Instance.PendingLoaded == null,
                40, "the stage's load");
        }

        static Color32[] Shoot(Camera camera)
        {
            camera.Render();
            RenderTexture texture = camera.targetTexture;
            RenderTexture.active = texture;
            Texture2D copy = new Texture2D(texture.width, texture.height);
            copy.ReadPixels(new Rect(0, 0, texture.width, texture.height), 0, 0);
            copy.Apply();
            RenderTexture.active = null;
            Color[] pixels = copy.GetPixels(0, 0, texture.width, texture.height, 0);
            NerraEngine.Object.DestroyImmediate(copy);
            Color32[] bytes = new Color32[pixels.Length];
            for (int i = 0; i < pixels.Length; ++i)
                bytes[i] = pixels[i];
            return bytes;
        }

        static RoundSide Side(CharacterType type)
        {
            CharacterInformation information = new CharacterInformation();
            information.characterData = CharacterDatabase.Get()[type];
            return new RoundSide(information, 10, 20, 10);
        }

        static bool Differs(Color32 a, Color32 b)
        {
            return Mathf.Abs(a.r - b.r) > 8 || Mathf.Abs(a.g - b.g) > 8 || Mathf.Abs(a.b - b.b) > 8;
        }

        [Test]
        public void MidFightBothFightersShowInTheirHalvesOfTheFrame()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
            Clock.Settle();
            Camera view = MainCameraRig.Instance.MainCamera;
            RenderTexture target = new RenderTexture(Width, Height, 16);
            bool started = false;
            System.Action onStarted = () => started = true;
            BattleReplay.FightStarted += onStarted;
            try
            {
                view.targetTexture = target;
                SafeRandom.Seed(4);
                Cinematic fight = new Cinematic(new MatchSetup(Side(CharacterType.Fighter1), Side(CharacterType.Fighter2), true, true));
                // Ten plain exchanges, the sides taking turns, then the left fighter's final hit.
                fight.Steps = new List<CinematicStep>();
                for (int i = 0; i < 11; ++i)
                {
                    RoundHit hit = new RoundHit(RoundHitKind.Normal);
                    hit.Value = 1.0f;
                    bool left = i % 2 == 0;
                    fight.Steps.Add(new CinematicStep(left ? fight.SideA : fight.SideB, left ? fight.SideB : fight.SideA,
                        i == 10 ? CinematicStepFlags.Normal | CinematicStepFlags.FinalHit : CinematicStepFlags.Normal, 0.5f, null, hit));
                }
                BattleReplay.Build(fight);
                BattleReplay.Play();
                BattleReplay.Skip();
                Clock.RunUntil(() => started, 200, "the walk-in");
                // The walk-in done and the first exchanges under way.
                LinkedListNode<List<AnimSequenceItem>> startSound = BattleReplay.FightSequence.Batches.First.Next.Next.Next;
                Clock.RunUntil(() => BattleReplay.FightSequence.Current == startSound, 400, "the start sound");
                Clock.RunFor(0.5f);
                Assert.AreEqual(0, BattleReplay.FightSequence.Idle, "mid-fight");

                Color32[] both = Shoot(view);
                BattleReplay.LeftFighter.gameObject.SetActive(false);
                BattleReplay.RightFighter.gameObject.SetActive(false);
                Color32[] none = Shoot(view);
                BattleReplay.LeftFighter.gameObject.SetActive(true);
                BattleReplay.RightFighter.gameObject.SetActive(true);

                int leftHalf = 0, rightHalf = 0;
                for (int y = 0; y < Height; ++y)
                {
                    for (int x = 0; x < Width; ++x)
                    {
                        int i = y * Width + x;
                        if (!Differs(both[i], none[i]))
                            continue;
                        if (x < Width / 2)
                            ++leftHalf;
                        else
                            ++rightHalf;
                    }
                }
                Assert.Greater(leftHalf, 3, "the left fighter in the left half");
                Assert.Greater(rightHalf, 3, "the right fighter in the right half");
            }
            finally
            {
                BattleReplay.FightStarted -= onStarted;
                BattleReplay.Stop();
                view.targetTexture = null;
                NerraEngine.Object.DestroyImmediate(target);
            }
        }
    }
}
