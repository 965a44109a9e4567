using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // The test font: 'a' advances 10, 'c' 11, lines of 16.
    [TestFixture]
    public class UITextFittingTests : TextLayoutFixture
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TearDown]
        public void Drop()
        {
            foreach (NerraEngine.Object o in made)
            {
                if (o != null)
                    NerraEngine.Object.DestroyImmediate(o);
            }
            made.Clear();
        }

        UITextWidget Label(int width, int height, string text)
        {
            GameObject go = new GameObject("label");
            made.Add(go);
            UITextWidget label = go.AddComponent<UITextWidget>();
            label.SetSize(width, height);
            label.SetFontAsset(test.font);
            label.SetText(text);
            return label;
        }

        UITextWidget CrispLabel(int size, string text)
        {
            GameObject go = new GameObject("crisp label");
            made.Add(go);
            UITextWidget label = go.AddComponent<UITextWidget>();
            label.crispMode = 2;
            label.SetSize(400, 200);
            label.SetFont(TestText.BuiltinFont());
            label.SetFontSize(size);
            label.SetText(text);
            return label;
        }

        [Test]
        public void ShrinkingTriesEverySecondSizeAndKeepsTheLastMeasureWhenNothingFits()
        {
            UITextWidget crisp = CrispLabel(20, "WWWW WWWW");
            Assert.IsTrue(crisp.keepCrisp);
            Vector2 measured = crisp.GetPrintedSize();
            Assert.Greater(measured.x, 0);
            Assert.AreEqual(20, crisp.printedFontSize, "it fitted at 20");
            // Too small for any line: 20, 18, ... 2 are tried.
            crisp.SetSize(4, 2);
            crisp.ProcessText();
            Assert.AreEqual(2, crisp.printedFontSize, "the last size tried");
            Assert.AreEqual(measured, crisp.GetPrintedSize(), "nothing fitted: the size stays");

            UITextWidget three = CrispLabel(3, "WWWW WWWW");
            three.SetSize(4, 2);
            three.ProcessText();
            Assert.AreEqual(1, three.printedFontSize, "from 3: 3, then 1");

            // A bitmap font keeps its printed size and scales instead.
            UITextWidget scaled = Label(4, 2, "aaaa aaaa");
            scaled.ProcessText();
            Assert.AreEqual(16, scaled.printedFontSize);
            Assert.AreEqual(2f / 16, scaled.printScale, 1e-6f, "the last size over the first");

            UITextWidget fits = Label(200, 40, "aaaa aaaa");
            Assert.AreEqual(1, fits.printScale, "fits at once");
            Assert.AreEqual(new Vector2(85, 16), fits.GetPrintedSize(), "4 x 10 + 5 + 4 x 10");
        }

        [Test]
        public void SelfSizingLabelsTakeTheirMeasuredSizeInEvenPixels()
        {
            // 10 a and a c: 111 wide, one line.
            UITextWidget free = Label(20, 20, "aaaaaaaaaac");
            free.overflowMode = UITextWidget.OverflowMode.ResizeFreely;
            free.ProcessText();
            Assert.AreEqual(111, free.GetPrintedSize().x, 1e-4f);
            Assert.AreEqual(112, free.width, "111 raised to even");
            Assert.AreEqual(16, free.height);

            // A draw region half as wide: the widget is twice the text, then even.
            UITextWidget half = Label(20, 20, "aaaaaaaaaac");
            half.overflowMode = UITextWidget.OverflowMode.ResizeFreely;
            half.drawRegion = new Vector4(0, 0, 0.5f, 1);
            half.ProcessText();
            Assert.AreEqual(222, half.width);

            // ResizeHeight keeps the width and wraps into it: three lines of "aa".
            UITextWidget tall = Label(25, 4, "aa aa aa");
            tall.overflowMode = UITextWidget.OverflowMode.ResizeHeight;
            tall.ProcessText();
            Assert.AreEqual(25, tall.width);
            Assert.AreEqual(48, tall.height);

            UITextWidget natural = Label(400, 400, "aaaaaaaaaac");
            natural.AssumeNaturalSize();
            Assert.AreEqual(new[] { 112, 16 }, new[] { natural.width, natural.height });
        }

        [Test]
        public void FittingToPixelsGrowsTheWidgetToItsTextAndKeepsTheMode()
        {
            // 80 x 32 of text in a clamped 50 x 20 label.
            UITextWidget label = Label(50, 20, "aaaaaaaa\naaaaaaaa");
            label.overflowMode = UITextWidget.OverflowMode.Clamp;
            label.transform.localPosition = new Vector3(0.4f, 1.6f, 0);
            label.transform.localScale = new Vector3(2, 2, 1);
            label.FitToPixels();
            Assert.AreEqual(new[] { 80, 32 }, new[] { label.width, label.height });
            Assert.AreEqual(UITextWidget.OverflowMode.Clamp, label.overflowMode);
            Assert.AreEqual(new Vector3(0, 2, 0), label.transform.localPosition);
            Assert.AreEqual(Vector3.one, label.transform.localScale);

            // A larger widget keeps its size; an empty text leaves at least 2.
            UITextWidget big = Label(300, 100, "aa");
            big.overflowMode = UITextWidget.OverflowMode.Clamp;
            big.FitToPixels();
            Assert.AreEqual(new[] { 300, 100 }, new[] { big.width, big.height });

            UITextWidget free = Label(300, 100, "aaa");
            free.overflowMode = UITextWidget.OverflowMode.ResizeFreely;
            free.FitToPixels();
            Assert.AreEqual(new[] { 30, 16 }, new[] { free.width, free.height }, "its natural size");
        }

        [Test]
        public void ThePrinterTakesTheLabelsLookAndAlignment()
        {
            UITextWidget label = Label(200, 100, "aa");
            label.pivot = UIPivot.BottomRight;
            label.UpdatePrinterSettings();
            Assert.AreEqual(UITextAlignment.Right, UITextLayout.lineAlignment, "automatic by the pivot's column");
            Assert.AreEqual(200, UITextLayout.fitWidth);
            Assert.AreEqual(100, UITextLayout.fitHeight);
            label.pivot = UIPivot.Top;
            label.gradientEnabled = true;
            label.spacingX = 3;
            label.UpdatePrinterSettings();
            Assert.AreEqual(UITextAlignment.Center, UITextLayout.lineAlignment);
            Assert.IsTrue(UITextLayout.useGradient, "no packed shader");
            Assert.AreEqual(3, UITextLayout.letterSpacing);
            Assert.AreSame(test.font, UITextLayout.fontAsset);

            string wrapped;
            Assert.IsTrue(label.Wrap("aa aa", out wrapped));
            Assert.AreEqual("aa aa", wrapped);
            Assert.IsNull(UITextLayout.fontAsset, "the printer's fonts are cleared after a wrap");
            Assert.IsNull(UITextLayout.engineFont);
        }
    }
}
