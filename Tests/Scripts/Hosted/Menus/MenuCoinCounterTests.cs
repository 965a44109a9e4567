using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;
using Frames = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A coin counter and a rank badge on the menus of the game's start-up (layer A of the rig, its camera),
    // each test in its own home with the fixtures' account (100 coins), the balance changed through the user
    // manager against the game-server stand-in and the analytics stand-in recording. A host of its own: the
    // service object lives on.
    [TestFixture]
    [Category("OwnHost")]
    public class MenuCoinCounterTests
    {
        MenuScreenManager menus;
        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        CounterFont font;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<DownloadResult> results = new List<DownloadResult>();

        [TestFixtureSetUp]
        public void TheGameStartsUp()
        {
            Time.timeScale = 1;
            GameSpeedManager.SetSpeed(1);
            menus = GameRig.Start();
        }

        [TestFixtureTearDown]
        public void SurfaceBack()
        {
            ShellSurface.Restore();
        }

        [SetUp]
        public void OwnWorld()
        {
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            results.Clear();
            font = new CounterFont();
            TestAds.Reset();
            TestAnalytics.Forget();
            FlurryPlugin.Init("key", false, "");
            GameTouches.ReleaseAll();
            Frames.RunFor(0.5f);
        }

        [TearDown]
        public void WorldBack()
        {
            GameTouches.ReleaseAll();
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            font.Destroy();
            TestAds.Reset();
            TestAnalytics.Forget();
            harness.Dispose();
            isolation.Dispose();
        }

        GameObject UnderLayerA(string name)
        {
            GameObject go = new GameObject(name);
            go.layer = menus.layerA.layer;
            go.transform.parent = menus.layerA.transform;
            go.transform.localPosition = Vector3.zero;
            go.transform.localScale = Vector3.one;
            made.Add(go);
            return go;
        }

        CoinCounter Counter()
        {
            AudioClip tick = CounterParts.Tick("menu tick");
            made.Add(tick);
            GameObject root = UnderLayerA("CoinCounter");
            root.transform.localPosition = new Vector3(-170, -300, 0);
            CoinCounter counter = CounterParts.Build(root, font, tick);
            counter.label.transform.localPosition = new Vector3(-30, 0, 0);
            counter.label.color = new Color(1, 1, 0, 1);
            return counter;
        }

        // The host's window is small: the counter sits near the surface's lower left corner.
        // Points of the number's glyph columns (offsets 1.5, 9.5, 12.5, 16.5, 18.5 from its left edge) on the
        // device's surface: "100" lights the first, "120" the first, second and fourth, "150" all but the fourth.
        static int[] Probes(UITextWidget label)
        {
            float[] offsets = { 1.5f, 9.5f, 12.5f, 16.5f, 18.5f };
            int[] points = new int[offsets.Length * 2];
            for (int i = 0; i < offsets.Length; ++i)
            {
                GameObject probe = new GameObject("probe");
                probe.layer = label.gameObject.layer;
                probe.transform.parent = label.transform;
                probe.transform.localPosition = new Vector3(offsets[i], 0, 0);
                Vector2 at = GameTouches.ScreenPoint(probe);
                NerraEngine.Object.DestroyImmediate(probe);
                points[2 * i] = (int)at.x;
                points[2 * i + 1] = (int)at.y;
            }
            return points;
        }

        // The probes after one frame: "Y" yellow, "." anything else.
        static string Look(int[] points)
        {
            GameObject holder = new GameObject("reader");
            Camera reader = holder.AddComponent<Camera>();
            reader.depth = 100;
            reader.clearFlags = CameraClearFlags.Nothing;
            reader.cullingMask = 0;
            holder.AddComponent<UIFrameReader>();
            UIFrameReader.Points = points;
            UIFrameReader.Seen = null;
            Frames.Step();
            NerraEngine.Object.DestroyImmediate(holder);
            Assert.IsNotNull(UIFrameReader.Seen, "the reading camera rendered");
            char[] letters = new char[UIFrameReader.Seen.Length];
            for (int i = 0; i < letters.Length; ++i)
            {
                byte[] p = UIFrameReader.Seen[i];
                letters[i] = p[0] > 200 && p[1] > 200 && p[2] < 60 ? 'Y' : '.';
            }
            return new string(letters);
        }

        // Frames until the counter's queue is empty, each frame's number and background width logged.
        static void PlayOut(CoinCounter counter, List<string> log)
        {
            Frames.RunUntil(() =>
            {
                string line = counter.label.text + " " + counter.background.width;
                if (log.Count == 0 || log[log.Count - 1] != line)
                    log.Add(line);
                return counter.queue.Count == 0;
            }, 100, "the counter's changes");
        }

        [Test]
        public void AMenuCounterFloatsAGainCountsItUpThenCountsALossDown()
        {
            CoinCounter counter = Counter();
            counter.Show();
            Frames.Step();
            int[] probes = Probes(counter.label);
            Assert.AreEqual("Y....", Look(probes), "100");
            Assert.AreEqual(19 + 27, counter.background.width);

            server.SetAnswer("POST", "/accounts/u-1/coins", StandInAnswer.Ok(""));
            List<string> log = new List<string>();
            UserManager.AddToBalance(50, results.Add);
            Frames.WaitUntil(() => results.Count == 1, 3000, "the server's answer to +50");
            Assert.IsTrue(results[0] == DownloadResult.Success, results[0] + " " + string.Join(" | ", server.Lines));
            Assert.AreEqual(150, UserManager.CurrentUser.coins);
            Assert.IsTrue(counter.floatingLabel.label.enabled, "the amount floats first");
            Assert.AreEqual("+50", counter.floatingLabel.label.text);
            Assert.AreEqual("100", counter.label.text);
            PlayOut(counter, log);
            Assert.AreEqual("YYY.Y", Look(probes), "150");
            Assert.IsFalse(counter.floatingLabel.label.enabled);

            UserManager.AddToBalance(-30, results.Add);
            Frames.WaitUntil(() => results.Count == 2, 3000, "the server's answer to -30");
            Assert.IsFalse(counter.floatingLabel.label.enabled, "a loss floats nothing");
            PlayOut(counter, log);
            Assert.AreEqual("YY.Y.", Look(probes), "120");
            Assert.AreEqual(120, UserManager.CurrentUser.coins);

            CollectionAssert.AreEqual(new[] { "POST /accounts/u-1/coins", "POST /accounts/u-1/coins" }, server.Lines);
            Assert.AreEqual("50", server.Requests[0].BodyText);
            Assert.AreEqual("-30", server.Requests[1].BodyText);
            // Every number shown with its background: printed width + 27.
            Assert.AreEqual("100 46", log[0]);
            Assert.AreEqual("150 51", log[log.IndexOf("150 51")]);
            Assert.AreEqual("120 48", log[log.Count - 1]);
            foreach (string line in log)
            {
                string[] parts = line.Split(' ');
                int width = 27;
                foreach (char c in parts[0])
                    width += CounterFont.DigitAdvance(c - '0');
                Assert.AreEqual(width.ToString(), parts[1], string.Join(" | ", log.ToArray()));
            }
        }

        [Test]
        public void AFailedAnswerLeavesTheCounterAsItIs()
        {
            CoinCounter counter = Counter();
            counter.Show();
            UserManager.AddToBalance(50, results.Add);
            Frames.WaitUntil(() => results.Count == 1, 3000, "the failure");
            Assert.IsFalse(results[0] == DownloadResult.Success);
            Frames.RunFor(0.5f);
            Assert.AreEqual(0, counter.queue.Count);
            Assert.IsFalse(counter.floatingLabel.label.enabled);
            Assert.AreEqual("100", counter.label.text);
        }

        [Test]
        public void TheCountersButtonTakesAFingersTap()
        {
            CoinCounter counter = Counter();
            List<string> taps = new List<string>();
            counter.onButtonClicked = go => taps.Add(go.name);
            counter.Show();
            Frames.Step();
            GameTouches.Tap(counter.button);
            CollectionAssert.AreEqual(new[] { "CoinButton" }, taps);
            counter.SetButtonEnabled(false);
            GameTouches.Tap(counter.button);
            Assert.AreEqual(1, taps.Count, "a disabled button takes no tap");
        }

        [Test]
        public void TheBadgeReportsARankChangeOnceAndARepeatNever()
        {
            GameObject root = UnderLayerA("RankBadge");
            RankBadge badge = root.AddComponent<RankBadge>();
            badge.rankFrame = UnderLayerA("Frame").AddComponent<UIWidget>();
            badge.rankFrame.transform.parent = root.transform;
            badge.glow = UnderLayerA("Glow").AddComponent<UIWidget>();
            badge.glow.transform.parent = root.transform;
            badge.glow.alpha = 0;
            badge.topRankMarker = UnderLayerA("Top");
            badge.highlightMarker = UnderLayerA("Highlight");
            badge.picture = UnderLayerA("Picture").AddComponent<UITextureWidget>();
            badge.Show();
            RankData record = UserManager.CurrentUser.rank;
            Assert.AreEqual(record.GetCurrentRank().Tier, badge.rank);
            Assert.AreNotEqual(0, badge.rank, "the account's rank is not the first");
            string[] before = TestAds.AnalyticsRecord();

            record.points = 0;
            badge.UpdateRank(record);
            Frames.RunFor(0.5f);
            badge.UpdateRank(record);
            Frames.RunFor(0.7f);
            Assert.AreEqual(0, badge.glow.alpha, "the glow ended");
            Assert.AreEqual(0, badge.rank);
            List<string> events = new List<string>();
            foreach (string line in TestAds.AnalyticsRecord())
                if (line.StartsWith("event " + AnalyticsEvents.RankShown))
                    events.Add(line);
            Assert.AreEqual(1, events.Count, string.Join(" | ", TestAds.AnalyticsRecord()));
            StringAssert.StartsWith("event " + AnalyticsEvents.RankShown + " {" + RankBadge.RankParameter + ": " +
                RankTable.GetRankTitle(0), events[0]);
            Assert.AreEqual(before.Length + 1, TestAds.AnalyticsRecord().Length, "nothing else reported");
        }
    }
}
