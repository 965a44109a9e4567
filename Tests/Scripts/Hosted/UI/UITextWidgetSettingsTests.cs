using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class LabelStyleTests
    {
        static Color Bytes(int r, int g, int b, int a)
        {
            return new Color(r / 255f, g / 255f, b / 255f, a / 255f);
        }

        static void Same(Color expected, Color actual, string what)
        {
            Assert.AreEqual(expected.r, actual.r, 1e-6f, what + " r");
            Assert.AreEqual(expected.g, actual.g, 1e-6f, what + " g");
            Assert.AreEqual(expected.b, actual.b, 1e-6f, what + " b");
            Assert.AreEqual(expected.a, actual.a, 1e-6f, what + " a");
        }

        static void Style(int id, Color color, bool gradient, Color top, Color bottom, int depthOffset, Color depth,
            UITextWidget.EffectStyle effect, Color effectColor, Vector2 distance)
        {
            LabelStyle s = GameUtils.GetLabelStyle(id);
            string what = "style " + id;
            Same(color, s.color, what + " colour");
            Assert.AreEqual(gradient, s.gradientEnabled, what);
            Same(top, s.gradientTop, what + " top");
            Same(bottom, s.gradientBottom, what + " bottom");
            Assert.AreEqual(depthOffset, s.depthOffset, what);
            Same(depth, s.depthColor, what + " depth");
            Assert.AreEqual(effect, s.effectStyle, what);
            Same(effectColor, s.effectColor, what + " effect");
            Assert.AreEqual(distance, s.effectDistance, what);
        }

        [Test]
        public void TheStyleTableHoldsEveryByteAndDistanceAndNoEntryForSeven()
        {
            Color w = Color.white;
            Style(1, Bytes(255, 250, 239, 255), false, w, w, 0, w, UITextWidget.EffectStyle.Shadow,
                Bytes(51, 51, 51, 191), new Vector2(0, 2));
            Style(5, w, true, Bytes(249, 237, 52, 255), Bytes(255, 52, 0, 255), 2, Bytes(255, 255, 122, 255),
                UITextWidget.EffectStyle.Shadow, Bytes(255, 52, 0, 255), new Vector2(0, 20));
            Style(6, w, true, Bytes(180, 255, 20, 255), Bytes(64, 119, 0, 255), 2, Bytes(157, 255, 123, 200),
                UITextWidget.EffectStyle.RingOutline, Bytes(21, 56, 0, 255), new Vector2(3, 3));
            Style(11, w, true, Bytes(232, 215, 185, 255), Bytes(145, 135, 117, 255), 0, w,
                UITextWidget.EffectStyle.RingOutline, Bytes(0, 0, 0, 156), new Vector2(1.2f, 1.2f));
            Style(21, w, true, Bytes(249, 237, 3, 255), Bytes(255, 86, 0, 255), 2, Bytes(252, 255, 167, 200),
                UITextWidget.EffectStyle.None, w, new Vector2(1, 1));

            Dictionary<int, LabelStyle> table = GameUtils.GetLabelStyleTable();
            Assert.AreSame(table, GameUtils.GetLabelStyleTable(), "built once");
            Assert.AreEqual(23, table.Count, "0 and 1..23 but 7");
            Assert.IsNull(GameUtils.GetLabelStyle(0));
            Assert.Throws<KeyNotFoundException>(() => GameUtils.GetLabelStyle(7));
            Assert.Throws<KeyNotFoundException>(() => GameUtils.GetLabelStyle(24));
            Assert.Throws<KeyNotFoundException>(() => GameUtils.GetLabelStyle(-1));
        }

        [Test]
        public void BlendsTakeGradientsFromBothAndEffectsOnlyWhenEqualAndNeverADepth()
        {
            LabelStyle three = GameUtils.GetLabelStyle(3);
            LabelStyle twelve = GameUtils.GetLabelStyle(12);
            LabelStyle half = LabelStyle.Lerp(three, twelve, 0.5f);
            Same(Color.white, half.color, "colour");
            Assert.IsTrue(half.gradientEnabled);
            Same(Color.Lerp(three.gradientTop, twelve.gradientTop, 0.5f), half.gradientTop, "top");
            Assert.AreEqual(UITextWidget.EffectStyle.None, half.effectStyle, "Shadow against RingOutline");
            Same(Color.white, half.effectColor, "effect colour kept at its default");
            Assert.AreEqual(new Vector2(1, 1), half.effectDistance);
            Assert.AreEqual(0, half.depthOffset, "12 has a depth of 2: not carried over");
            Same(Color.white, half.depthColor, "depth colour");

            LabelStyle past = LabelStyle.Lerp(GameUtils.GetLabelStyle(1), GameUtils.GetLabelStyle(2), 2);
            Same(GameUtils.GetLabelStyle(2).color, past.color, "t = 2 counts as 1");
            Assert.AreEqual(UITextWidget.EffectStyle.Shadow, past.effectStyle, "both Shadow");
            Same(GameUtils.GetLabelStyle(2).effectColor, past.effectColor, "the second's effect colour");
            Assert.IsFalse(past.gradientEnabled, "neither has a gradient");
            LabelStyle none = LabelStyle.Lerp(GameUtils.GetLabelStyle(21), GameUtils.GetLabelStyle(21), 0.5f);
            Assert.AreEqual(UITextWidget.EffectStyle.None, none.effectStyle);
        }

        [Test]
        public void HexColoursNeedEightDigitsAndBadInputOnlyLogs()
        {
            LabelStyle s = new LabelStyle();
            s.SetColorFromHex("FF000080");
            Same(new Color(1, 0, 0, 128 / 255f), s.color, "FF000080");
            string[] bad = { "FF00008", null, "GG000080", "FF0000801" };
            foreach (string text in bad)
            {
                TestHost.BeginLogCapture();
                s.SetColorFromHex(text);
                string[] log = TestHost.EndLogCapture();
                Same(new Color(1, 0, 0, 128 / 255f), s.color, "'" + text + "' keeps the colour");
                Assert.AreEqual(1, log.Length, "'" + text + "': " + string.Join("\n", log));
            }
        }
    }

    [TestFixture]
    public class UITextWidgetSettingsTests : TextLayoutFixture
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

        UITextWidget Label(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            UITextWidget label = go.AddComponent<UITextWidget>();
            label.SetSize(200, 40);
            return label;
        }

        [Test]
        public void SizesClampTextsClearAndFontsReplaceEachOther()
        {
            UITextWidget label = Label("label");
            int[,] sizes = { { 300, 256 }, { -4, 0 }, { 24, 24 } };
            for (int i = 0; i < sizes.GetLength(0); ++i)
            {
                label.SetFontSize(sizes[i, 0]);
                Assert.AreEqual(sizes[i, 1], label.fontSize, "SetFontSize(" + sizes[i, 0] + ")");
            }

            label.changed = false;
            label.SetText(null);
            Assert.AreEqual("", label.text);
            Assert.IsFalse(label.changed, "null on an empty text changes nothing");
            label.SetText("ab");
            Assert.IsTrue(label.changed);
            label.SetText(null);
            Assert.AreEqual("", label.text, "null clears a text");

            label.SetFontAsset(test.font);
            Assert.AreSame(test.font, label.GetAnyFont());
            Assert.AreEqual(16, label.GetDefaultFontSize(), "the asset's size without an engine font");
            label.SetAnyFont(new GameObject("not a font"));
            Assert.AreSame(test.font, label.bitmapFont, "no engine font was set: the asset stays");
            Font builtin = TestText.BuiltinFont();
            label.SetAnyFont(builtin);
            Assert.AreSame(builtin, label.engineFont);
            Assert.IsNull(label.bitmapFont, "an engine font clears the asset");
            Assert.AreEqual(24, label.GetDefaultFontSize());
            label.SetAnyFont("neither");
            Assert.IsNull(label.engineFont);
            Assert.IsNull(label.GetAnyFont(), "both cleared");
            label.SetAnyFont(test.font);
            Assert.AreSame(test.font, label.bitmapFont);
            label.SetAnyFont(builtin);
            label.SetFontAsset(test.font);
            Assert.IsNull(label.engineFont, "an asset clears the engine font");
        }

        [Test]
        public void StylesApplyByIdAndAnIdWithoutEntryIsIgnoredSilently()
        {
            UITextWidget label = Label("styled");
            label.SetStyleId(5);
            LabelStyle five = GameUtils.GetLabelStyle(5);
            Assert.IsTrue(label.gradientEnabled);
            Assert.AreEqual(five.gradientTop, label.gradientTop);
            Assert.AreEqual(2, label.depthOffset);
            Assert.AreEqual(UITextWidget.EffectStyle.Shadow, label.effectStyle);
            Assert.AreEqual(new Vector2(0, 20), label.effectDistance);
            LabelStyle captured = label.CaptureStyle();
            Assert.AreEqual(five.effectColor, captured.effectColor);
            Assert.AreEqual(five.depthColor, captured.depthColor);
            Assert.AreEqual(Color.white, captured.color);

            label.SetStyleId(0);
            Assert.AreEqual(UITextWidget.EffectStyle.Shadow, label.effectStyle, "0 changes nothing");

            // A label carrying style 7 enables without an error.
            GameObject go = new GameObject("style seven");
            made.Add(go);
            go.SetActive(false);
            UITextWidget seven = go.AddComponent<UITextWidget>();
            seven.SetStyleId(7);
            TestHost.BeginLogCapture();
            go.SetActive(true);
            TestHost.DrivenFrameLoop(2, 0.02f);
            string[] log = TestHost.EndLogCapture();
            Assert.IsFalse(Array.Exists(log, l => l.Contains("Exception") || l.Contains("KeyNotFound")),
                string.Join("\n", log));
            Assert.AreEqual(7, seven.styleId);
            Assert.IsTrue(UITextWidget.enabledLabels.Contains(seven), "initialised");
        }

        [Test]
        public void SelfSizingTextGivesWayToAnchorsAndAResizeWrapsAgain()
        {
            GameObject target = new GameObject("target");
            made.Add(target);
            UITextWidget free = Label("free");
            free.SetFontAsset(test.font);
            free.overflowMode = UITextWidget.OverflowMode.ResizeFreely;
            Assert.IsTrue(free.hasHorizontalAnchor && free.hasVerticalAnchor, "a self-sizing text counts as anchored");
            free.AnchorTo(target);
            free.LayoutFromAnchors();
            Assert.AreEqual(UITextWidget.OverflowMode.Shrink, free.overflowMode, "four anchors");

            UITextWidget tall = Label("tall");
            tall.overflowMode = UITextWidget.OverflowMode.ResizeHeight;
            tall.anchorTop.Set(target.transform, 1, 0);
            tall.anchorBottom.Set(target.transform, 0, 0);
            tall.LayoutFromAnchors();
            Assert.AreEqual(UITextWidget.OverflowMode.Shrink, tall.overflowMode, "top and bottom anchors");

            UITextWidget wrapped = Label("wrapped");
            wrapped.SetHeight(100);
            wrapped.SetFontAsset(test.font);
            wrapped.SetText("ab ab ab");
            Assert.AreEqual("ab ab ab", wrapped.GetProcessedText());
            Assert.IsFalse(wrapped.needsProcessing);
            // 'a' 10, 'b' 12 kerned -2, space 5: "ab ab" is 45 wide; in 40 the text wraps to three lines.
            wrapped.SetWidth(40);
            Assert.AreEqual("ab\nab\nab", wrapped.GetProcessedText(), "the new width wraps again");
            Assert.AreEqual(3 * 16, wrapped.GetPrintedSize().y, 1e-4f);
        }
    }

    [TestFixture]
    public class UITextFontRegistryTests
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

        UITextWidget Label(string name, Font font, string text, int size)
        {
            GameObject go = new GameObject(name);
            go.layer = 27;
            made.Add(go);
            UITextOrderProbe label = go.AddComponent<UITextOrderProbe>();
            label.SetFont(font);
            label.SetFontSize(size);
            label.SetText(text);
            return label;
        }

        [Test]
        public void LabelsShareTheFontsRebuildCallbackUntilTheLastLeaves()
        {
            Font builtin = TestText.BuiltinFont();
            UITextWidget first = Label("first", builtin, "Hello", 20);
            UITextWidget second = Label("second", builtin, "World", 20);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(2, UITextWidget.FontUserCount(builtin));
            Assert.IsNotNull(builtin.textureRebuildCallback);
            first.enabled = false;
            Assert.AreEqual(1, UITextWidget.FontUserCount(builtin));
            Assert.IsNotNull(builtin.textureRebuildCallback, "one label is left");
            second.gameObject.SetActive(false);
            Assert.AreEqual(0, UITextWidget.FontUserCount(builtin));
            Assert.IsNull(builtin.textureRebuildCallback, "the last label cleared it");
            first.enabled = true;
            Assert.AreEqual(1, UITextWidget.FontUserCount(builtin));
            first.gameObject.SetActive(false);
        }

        [Test]
        public void ARebuiltGlyphTextureRequestsEveryLabelsCharactersBeforeAnyRejoins()
        {
            Font builtin = TestText.BuiltinFont();
            UITextOrderProbe.log.Clear();
            UITextOrderProbe.watched.Clear();
            UITextWidget[] labels =
            {
                Label("one", builtin, "abcdefghijklm", 30),
                Label("two", builtin, "NOPQRSTUVWXYZ", 30),
                Label("three", builtin, "0123456789", 30),
            };
            TestHost.DrivenFrameLoop(2, 0.02f);
            UITextOrderProbe.watched.AddRange(labels);
            int limit = TestText.SetMaxTextureSize(256);
            try
            {
                // Many large characters grow the texture until it is rebuilt.
                builtin.RequestCharactersInTexture("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!?%&", 48);
            }
            finally
            {
                TestText.SetMaxTextureSize(limit);
                UITextOrderProbe.watched.Clear();
            }
            Assert.GreaterOrEqual(UITextOrderProbe.log.Count, 3, "every label rejoined: " + string.Join(", ",
                UITextOrderProbe.log.ToArray()));
            foreach (string line in UITextOrderProbe.log)
                StringAssert.EndsWith("all requested", line);
            foreach (UITextWidget label in labels)
                Assert.IsNotNull(label.panel);
        }
    }

    // Records, each time a label rejoins a panel, whether every label's characters were already in the
    // font's texture at its printed size.
    public class UITextOrderProbe : UITextWidget
    {
        public static readonly List<string> log = new List<string>();
        public static readonly List<UITextWidget> watched = new List<UITextWidget>();

        public override void FlagChanged(bool includeChildren)
        {
            base.FlagChanged(includeChildren);
            if (watched.Count == 0 || panel == null)
                return;
            bool all = true;
            foreach (UITextWidget w in watched)
            {
                foreach (char c in w.text)
                {
                    CharacterInfo info;
                    if (!w.engineFont.GetCharacterInfo(c, out info, w.printedFontSize, w.fontStyle))
                        all = false;
                }
            }
            log.Add(name + (all ? " rejoined, all requested" : " rejoined early"));
        }
    }
}
