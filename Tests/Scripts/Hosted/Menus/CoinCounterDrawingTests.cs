using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The coin counter drawn in the back-buffer scene: the number in yellow from unit -30 on (pixel 2) at the
    // centre row, the floating amount in green from unit 0 at unit 20 above it, over blue; frames read at 0.1 s,
    // counts run on the harness clock, at game speed 1, the account at 100 coins.
    [TestFixture]
    public class CoinCounterDrawingTests : BackBufferScene
    {
        const int Row = 32;
        const int FloatRow = 32 + 20 + 1;

        GameIsolation isolation;
        CounterFont font;
        CoinCounter counter;

        protected override void BeforeCamera()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            isolation = GameIsolation.Begin();
        }

        protected override void AfterScene()
        {
            font.Destroy();
            isolation.Dispose();
        }

        [SetUp]
        public void MakeScene()
        {
            font = new CounterFont();
            GameObject panel = Make("counter panel");
            panel.AddComponent<UIPanel>();
            GameObject root = new GameObject("counter");
            root.layer = Layer;
            root.transform.parent = panel.transform;
            AudioClip tick = CounterParts.Tick("drawn tick");
            made.Add(tick);
            counter = CounterParts.Build(root, font, tick);
            counter.label.transform.localPosition = new Vector3(-30, 0, 0);
            counter.label.color = new Color(1, 1, 0, 1);
            UITextWidget floating = counter.floatingLabel.label;
            floating.color = new Color(0, 1, 0, 1);
            floating.depth = 3;
            counter.floatingLabel.alphaCurve = AnimationCurve.Linear(0, 1, 1, 1);
            counter.floatingLabel.riseCurve = AnimationCurve.Linear(0, 0, 1, 0);
            TestHost.DrivenFrameLoop(2, 0.1f);
            counter.Show();
        }

        [TearDown]
        public void DropScene()
        {
            counter.Hide();
        }

        // Pixel p shows units p - 32 to p - 31: the number's offsets p - 2 to p - 1. Lit offsets: "100" 0-3, 7-9,
        // 13-15; "120" 0-3, 7-11, 15-17; "150" 0-3, 7-14, 18-20.
        static readonly int[] Probes = { 3, Row, 11, Row, 14, Row, 18, Row, 20, Row, 32 + 2, FloatRow };

        static byte[][] Drawn(int frames)
        {
            return Frames(frames, 0.1f, Probes);
        }

        // "Y" yellow, "G" green, "." the blue backdrop, "?" anything else; one letter a probe.
        static string Look(byte[][] seen)
        {
            char[] letters = new char[seen.Length];
            for (int i = 0; i < seen.Length; ++i)
            {
                byte[] p = seen[i];
                bool r = p[0] > 200, g = p[1] > 200, b = p[2] > 200;
                bool r0 = p[0] < 50, g0 = p[1] < 50, b0 = p[2] < 50;
                letters[i] = r && g && b0 ? 'Y' : r0 && g && b0 ? 'G' : r0 && g0 && b ? '.' : '?';
            }
            return new string(letters);
        }

        [Test]
        public void TheAmountFloatsOverTheOldNumberThenTheNumberCountsUpAndDown()
        {
            Assert.AreEqual("Y.....", Look(Drawn(1)), "100");
            UserManager.ChangeBalance(50);
            Assert.AreEqual("Y....G", Look(Drawn(3)), "+50 floats over 100");
            Assert.AreEqual(1, counter.queue.Count);
            Clock.RunUntil(() => counter.queue.Count == 0, 80, "the count");
            Assert.AreEqual("YYY.Y.", Look(Drawn(1)), "150, the float gone");
            Assert.AreEqual(24 + 27, counter.background.width, "'1' 7, '5' 11, '0' 6, and 27");
            UserManager.ChangeBalance(-30);
            Assert.AreEqual('.', Look(Drawn(1))[5], "a loss floats nothing");
            Clock.RunUntil(() => counter.queue.Count == 0, 80, "the count");
            Assert.AreEqual("YY.Y..", Look(Drawn(1)), "120");
            Assert.AreEqual(21 + 27, counter.background.width, "'1' 7, '2' 8, '0' 6, and 27");
        }
    }
}
