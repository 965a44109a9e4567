using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIFontAssetTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TearDown]
        public void Drop()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
        }

        UIFontAsset Font(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go.AddComponent<UIFontAsset>();
        }

        UITextWidget Label(UIFontAsset font)
        {
            GameObject go = new GameObject("label");
            made.Add(go);
            UITextWidget label = go.AddComponent<UITextWidget>();
            label.SetFontAsset(font);
            label.changed = false;
            return label;
        }

        Material MaterialWith(Texture texture)
        {
            Material m = new Material(Shader.Find("UI/Toolkit Tinted"));
            m.mainTexture = texture;
            made.Add(m);
            return m;
        }

        [Test]
        public void AReplacedFontAnswersForItsReplacementAndNeverPointsBack()
        {
            UIFontAsset a = Font("A");
            UIFontAsset b = Font("B");
            a.glyphSet.charSize = 20;
            b.glyphSet.charSize = 32;
            Material mb = MaterialWith(null);
            b.material = mb;
            b.AddSymbol(":)", "smile");
            a.replacement = b;
            Assert.AreEqual(32, a.defaultSize);
            Assert.AreSame(mb, a.material);
            Assert.AreSame(b.symbols, a.symbols);
            Assert.IsTrue(a.hasSymbols);
            Assert.IsTrue(a.References(b));
            Assert.IsFalse(b.References(a));
            a.dynamicFontStyle = 3;
            Assert.AreEqual(3, b.dynamicFontStyle, "setters forward too");

            b.replacement = a;
            Assert.AreSame(a, b.replacement);
            Assert.IsNull(a.replacement, "A's link to B was cleared");
            Assert.IsNull(a.glyphSet, "A gave up its own glyph table when it was replaced");
            a.replacement = a;
            Assert.IsNull(a.replacement, "itself counts as none");
        }

        [Test]
        public void DynamicFontsOfOneFirstNameRefreshEachOthersLabels()
        {
            Font builtin = TestText.BuiltinFont();
            UIFontAsset first = Font("first");
            UIFontAsset second = Font("second");
            first.dynamicFont = builtin;
            second.dynamicFont = builtin;
            Assert.IsTrue(UIFontAsset.CheckIfRelated(first, second), "the same first font name");
            UITextWidget label = Label(second);
            UIFontAsset unrelated = Font("bitmap");
            UITextWidget other = Label(unrelated);
            Assert.IsFalse(UIFontAsset.CheckIfRelated(first, unrelated));

            first.dynamicFontStyle = 1;
            Assert.IsTrue(label.changed, "the other font's label was set its font again");
            Assert.AreSame(second, label.bitmapFont);
            Assert.IsFalse(other.changed);

            // Disabled labels are left alone.
            label.enabled = false;
            label.changed = false;
            first.dynamicFontStyle = 2;
            Assert.IsFalse(label.changed);
        }

        [Test]
        public void SymbolsMatchWholeSequencesOnly()
        {
            GameObject atlasObject = new GameObject("atlas");
            made.Add(atlasObject);
            UISpriteAtlas atlas = atlasObject.AddComponent<UISpriteAtlas>();
            Texture2D t = new Texture2D(32, 32);
            made.Add(t);
            atlas.SetMaterial(MaterialWith(t));
            atlas.GetSpriteList().Add(new UISpriteData { name = "wink", width = 8, height = 8 });
            UIFontAsset font = Font("font");
            font.atlas = atlas;
            font.AddSymbol(";-)", "wink");
            Assert.IsNull(font.MatchSymbol("hi ;-", 3, 5), "the text ends two characters into the sequence");
            Assert.IsNotNull(font.MatchSymbol("hi ;-)", 3, 6));
            Assert.IsNull(font.MatchSymbol("hi ;-)", 2, 6));
            font.RenameSymbol(";-)", ";)");
            Assert.IsNotNull(font.MatchSymbol("a;)", 1, 3), "a renamed sequence is measured anew");
            Assert.IsTrue(font.UsesSprite("wink"));
            Assert.IsFalse(font.UsesSprite(""));
            font.RemoveSymbol(";)");
            Assert.IsFalse(font.hasSymbols);
            Assert.IsNull(font.GetSymbol(";)", false));
        }

        [Test]
        public void APaddedSpriteTrimsTheGlyphsAndAnUnpaddedOneDoesNot()
        {
            GameObject atlasObject = new GameObject("atlas");
            made.Add(atlasObject);
            UISpriteAtlas atlas = atlasObject.AddComponent<UISpriteAtlas>();
            Texture2D t = new Texture2D(64, 64);
            made.Add(t);
            atlas.SetMaterial(MaterialWith(t));
            atlas.GetSpriteList().Add(new UISpriteData { name = "plain", x = 0, y = 0, width = 32, height = 32 });
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "padded", x = 4, y = 4, width = 20, height = 20, paddingLeft = 4, paddingTop = 4,
                paddingRight = 8, paddingBottom = 8,
            });
            object[][] cases = { new object[] { "plain", 32 }, new object[] { "padded", 24 } };
            foreach (object[] c in cases)
            {
                UIFontAsset font = Font("font " + c[0]);
                font.atlas = atlas;
                BMGlyph glyph = font.glyphSet.FindGlyph('a', true);
                glyph.x = 0;
                glyph.y = 0;
                glyph.width = 32;
                glyph.height = 32;
                font.spriteName = (string)c[0];
                Assert.IsNotNull(font.sprite);
                // The padded sprite covers pixels 4..24 of its 32-pixel padded rectangle.
                Assert.AreEqual((int)c[1], glyph.x + glyph.width, (string)c[0]);
                Assert.AreEqual(UIMath.PixelRectToUV(new Rect(0, 0, 32, 32), 64, 64), font.uvRect, (string)c[0]);
            }
        }

        [Test]
        public void AnAtlasChangeSetsItsFontsAndTheirLabelsAgain()
        {
            GameObject atlasObject = new GameObject("atlas");
            made.Add(atlasObject);
            UISpriteAtlas atlas = atlasObject.AddComponent<UISpriteAtlas>();
            Texture2D t = new Texture2D(16, 16);
            made.Add(t);
            atlas.SetMaterial(MaterialWith(t));
            atlas.GetSpriteList().Add(new UISpriteData { name = "glyphs", width = 16, height = 16 });
            UIFontAsset font = Font("font");
            font.atlas = atlas;
            font.spriteName = "glyphs";
            Assert.IsNotNull(font.sprite);
            UITextWidget label = Label(font);
            atlas.SetPixelSize(2);
            Assert.IsTrue(label.changed, "the label's font was set again");
            Assert.AreSame(font, label.bitmapFont);
            Assert.AreSame(atlas, font.atlas);

            // Leaving the atlas keeps its material and the font's region.
            font.atlas = null;
            Assert.AreSame(atlas.GetMaterial(), font.material);
            Assert.IsFalse(font.isPacked, "no packed marker");
        }
    }

    [TestFixture]
    public class GameUtilsRunnerTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        MonoBehaviour host;

        [SetUp]
        public void MakeHost()
        {
            GameObject go = new GameObject("runner host");
            made.Add(go);
            host = go.AddComponent<GameUtilsStarter>();
        }

        [TearDown]
        public void Drop()
        {
            GameSpeedManager.SetSpeed(1);
            Time.timeScale = 1;
            foreach (NerraEngine.Object o in made)
            {
                if (o != null)
                    NerraEngine.Object.DestroyImmediate(o);
            }
            made.Clear();
        }

        [Test]
        public void ADelayCountsScaledGameTimeAndStandsStillWhileTheGameIsStopped()
        {
            GameSpeedManager.SetSpeed(2);
            int fired = 0;
            // Started inside a frame of 1/16 s (exact in binary), which its first step counts; the first driven
            // frame after others of another length does not take the new length at once.
            TestHost.DrivenFrameLoop(2, 0.0625f);
            GameUtilsStarter.next = () => GameUtils.InvokeAfterDelay(host, 0.5f, () => ++fired);
            TestHost.DrivenFrameLoop(1, 0.0625f);
            TestHost.DrivenFrameLoop(3, 0.0625f);
            Assert.AreEqual(0, fired, "0.1875 s of frames after the start at speed 2: not yet");
            TestHost.DrivenFrameLoop(1, 0.0625f);
            Assert.AreEqual(1, fired, "0.25 s of frames after the start");
            TestHost.DrivenFrameLoop(5, 0.05f);
            Assert.AreEqual(1, fired, "once");

            GameUtils.InvokeAfterDelay(host, 0, () => ++fired);
            Assert.AreEqual(2, fired, "a delay of 0 calls inside the start call");

            Time.timeScale = 0;
            try
            {
                GameUtils.InvokeAfterDelay(host, 0.1f, () => ++fired);
                TestHost.DrivenFrameLoop(20, 0.05f);
                Assert.AreEqual(2, fired, "never while the time scale is 0");
            }
            finally
            {
                Time.timeScale = 1;
            }
        }

        [Test]
        public void ProgressEndsWithAStepOfOneAndCompletesAFrameLater()
        {
            // Frames of 0.4 s of game time: 0.2 s at speed 2 (the engine caps a frame at a third of a second).
            GameSpeedManager.SetSpeed(2);
            List<float> steps = new List<float>();
            int done = 0;
            // The first driven frame after others of another length does not take the new length at once.
            TestHost.DrivenFrameLoop(2, 0.2f);
            GameUtilsStarter.next = () => GameUtils.InvokeOverTime(host, 1, steps.Add, () => ++done);
            TestHost.DrivenFrameLoop(1, 0.2f);
            Assert.AreEqual(new[] { 0.4f }, steps.ToArray(), "the first step in the start call");
            TestHost.DrivenFrameLoop(3, 0.2f);
            Assert.AreEqual(new[] { 0.4f, 0.8f, 1.2f, 1 }, steps.ToArray());
            Assert.AreEqual(0, done);
            TestHost.DrivenFrameLoop(1, 0.2f);
            Assert.AreEqual(1, done);
            Assert.AreEqual(4, steps.Count);

            GameUtils.InvokeOverTime(host, 1, steps.Add, null);
            TestHost.DrivenFrameLoop(6, 0.2f);
            Assert.AreEqual(8, steps.Count, "no completion callback is fine");
        }

        [Test]
        public void TheRunnersCannotBeReset()
        {
            System.Reflection.MethodInfo runner = typeof(GameUtils).GetMethod("DelayRunner",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            System.Collections.IEnumerator e =
                (System.Collections.IEnumerator)runner.Invoke(null, new object[] { 1f, null });
            Assert.Throws<System.NotSupportedException>(() => e.Reset());
        }

        [Test]
        public void LayerWalksAndPlacementKeepWhatTheyShould()
        {
            GameObject root = new GameObject("root");
            made.Add(root);
            GameObject child = new GameObject("child");
            child.transform.parent = root.transform;
            GameObject grandchild = new GameObject("grandchild");
            grandchild.transform.parent = child.transform;
            child.layer = 5;
            grandchild.layer = 3;
            GameUtils.ReplaceLayersRecursively(root, 9, new[] { 5 });
            Assert.AreEqual(new[] { 0, 9, 3 }, new[] { root.layer, child.layer, grandchild.layer });
            GameUtils.ReplaceLayersRecursively(root, 7, new[] { 1, 3 });
            Assert.AreEqual(7, grandchild.layer, "below an object left alone");
            GameUtils.SetLayerRecursively(root, 4);
            Assert.AreEqual(new[] { 4, 4, 4 }, new[] { root.layer, child.layer, grandchild.layer });

            root.transform.position = new Vector3(1, 2, 3);
            child.transform.localPosition = new Vector3(10, 20, 30);
            grandchild.transform.localPosition = new Vector3(100, 200, 300);
            Assert.AreEqual(new Vector3(110, 220, 330), GameUtils.SumLocalPositions(root.transform, grandchild.transform));
            Assert.AreEqual(new Vector3(111, 222, 333), GameUtils.SumLocalPositions(null, grandchild.transform));

            // Two orthographic cameras: the subject lands where the target is seen, at its own z.
            GameObject eyeA = new GameObject("camera a");
            made.Add(eyeA);
            Camera a = eyeA.AddComponent<Camera>();
            a.orthographic = true;
            a.orthographicSize = 5;
            eyeA.transform.position = new Vector3(0, 0, -10);
            GameObject eyeB = new GameObject("camera b");
            made.Add(eyeB);
            Camera b = eyeB.AddComponent<Camera>();
            b.orthographic = true;
            b.orthographicSize = 10;
            eyeB.transform.position = new Vector3(100, 0, -10);
            GameObject target = new GameObject("target");
            made.Add(target);
            target.transform.position = new Vector3(104, 6, 0);
            GameObject subject = new GameObject("subject");
            made.Add(subject);
            subject.transform.position = new Vector3(0, 0, 7);
            GameUtils.PlaceOverTarget(subject.transform, target.transform, a, b);
            Assert.AreEqual(7, subject.transform.position.z, "world z kept");
            Assert.AreEqual(2, subject.transform.position.x, 1e-3f, "half the size: half the offset");
            Assert.AreEqual(3, subject.transform.position.y, 1e-3f);
        }

        [Test]
        public void JsonLoggingUsesTheGamesCodec()
        {
            TestHost.BeginLogCapture();
            GameUtils.LogAsJson(new Dictionary<string, object> { { "k", 1 } });
            GameUtils.LogWarning("careful", null);
            string[] log = TestHost.EndLogCapture();
            Assert.IsTrue(System.Array.Exists(log, l => l.Contains(JsonCodec.Serialize(
                new Dictionary<string, object> { { "k", 1 } }))), string.Join("\n", log));
            Assert.IsTrue(System.Array.Exists(log, l => l.Contains("careful")));
        }
    }

    // Runs the start it is given inside its next Update, so that runners start within a frame.
    public class GameUtilsStarter : MonoBehaviour
    {
        public static System.Action next;

        void Update()
        {
            System.Action start = next;
            next = null;
            if (start != null)
                start();
        }
    }
}
