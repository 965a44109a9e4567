using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;
using Frames = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The coin counter drawn: a UI camera over the lower-left 64 x 64 pixels of the host's window, one unit one
    // pixel, the number in yellow from unit -30 on (pixel 2) at the centre row, the floating amount in green
    // from unit 0 at unit 20 above it, over blue; frames read at 0.1 s, counts run on the harness clock, at game
    // speed 1, the account at 100 coins.
    [TestFixture]
    public class CoinCounterDrawingTests
    {
        const int Layer = 27;
        const int Row = 32;
        const int FloatRow = 32 + 20 + 1;

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();
        GameIsolation isolation;
        CounterFont font;
        CoinCounter counter;

        [SetUp]
        public void MakeScene()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            isolation = GameIsolation.Begin();
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject eye = Make("counter camera");
            Camera camera = eye.AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 32;
            camera.nearClipPlane = 1;
            camera.farClipPlane = 21;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 0, 1, 1);
            camera.cullingMask = 1 << Layer;
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);
            eye.AddComponent<UICamera>();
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
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
            UIRenderBatch.DestroyAll();
            font.Destroy();
            isolation.Dispose();
        }

        GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            made.Add(go);
            return go;
        }

        // Pixel p shows units p - 32 to p - 31: the number's offsets p - 2 to p - 1. Lit offsets: "100" 0-3, 7-9,
        // 13-15; "120" 0-3, 7-11, 15-17; "150" 0-3, 7-14, 18-20.
        static readonly int[] Probes = { 3, Row, 11, Row, 14, Row, 18, Row, 20, Row, 32 + 2, FloatRow };

        static byte[][] Drawn(int frames)
        {
            GameObject holder = new GameObject("reader");
            Camera reader = holder.AddComponent<Camera>();
            reader.depth = 100;
            reader.clearFlags = CameraClearFlags.Nothing;
            reader.cullingMask = 0;
            holder.AddComponent<UIFrameReader>();
            UIFrameReader.Points = Probes;
            UIFrameReader.Seen = null;
            TestHost.DrivenFrameLoop(frames, 0.1f);
            NerraEngine.Object.DestroyImmediate(holder);
            Assert.IsNotNull(UIFrameReader.Seen, "the reading camera rendered");
            return UIFrameReader.Seen;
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
            Frames.RunUntil(() => counter.queue.Count == 0, 80, "the count");
            Assert.AreEqual("YYY.Y.", Look(Drawn(1)), "150, the float gone");
            Assert.AreEqual(24 + 27, counter.background.width, "'1' 7, '5' 11, '0' 6, and 27");
            UserManager.ChangeBalance(-30);
            Assert.AreEqual('.', Look(Drawn(1))[5], "a loss floats nothing");
            Frames.RunUntil(() => counter.queue.Count == 0, 80, "the count");
            Assert.AreEqual("YY.Y..", Look(Drawn(1)), "120");
            Assert.AreEqual(21 + 27, counter.background.width, "'1' 7, '2' 8, '0' 6, and 27");
        }
    }
}
