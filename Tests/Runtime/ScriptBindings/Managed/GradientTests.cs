using System;
using System.Linq;
using System.Reflection;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    public class GradientTests
    {
        static GradientColorKey ColourKey(Color colour, float time)
        {
            GradientColorKey key;
            key.color = colour;
            key.time = time;
            return key;
        }

        static GradientAlphaKey AlphaKey(float alpha, float time)
        {
            GradientAlphaKey key;
            key.alpha = alpha;
            key.time = time;
            return key;
        }

        static string Describe(GradientColorKey[] keys)
        {
            return string.Join(" ", keys.Select(k => k.color.r + "," + k.color.g + "," + k.color.b + "," + k.color.a +
                "@" + k.time.ToString("R")).ToArray());
        }

        [Test]
        public void ColourKeysAreQuantisedSortedAndPaddedToTwo()
        {
            Color red = new Color(1, 0, 0, 0.25f);
            var cases = new[]
            {
                new { keys = new GradientColorKey[0], expected = "1,1,1,1@0 1,1,1,1@1" },
                new { keys = new[] { ColourKey(red, 0.3f) }, expected = "1,0,0,1@0 1,0,0,1@1" },
                new { keys = new[] { ColourKey(Color.white, 0.8f), ColourKey(red, 0.2f) },
                    expected = "1,0,0,1@" + (13107f / 65535f).ToString("R") + " 1,1,1,1@" + (52428f / 65535f).ToString("R") },
                new { keys = new[] { ColourKey(new Color(2, -1, 0.5f), -0.5f), ColourKey(red, 1.5f) },
                    expected = "1,0," + (128f / 255f).ToString() + ",1@0 1,0,0,1@1" },
                new { keys = new[] { ColourKey(red, 0.5f), ColourKey(Color.white, 0.5f), ColourKey(Color.black, 0.1f) },
                    expected = "0,0,0,1@" + (6554f / 65535f).ToString("R") + " 1,0,0,1@" + (32768f / 65535f).ToString("R") +
                        " 1,1,1,1@" + (32768f / 65535f).ToString("R") },
            };
            foreach (var c in cases)
            {
                Gradient gradient = new Gradient();
                gradient.colorKeys = c.keys;
                Assert.AreEqual(c.expected, Describe(gradient.colorKeys), c.keys.Length + " keys");
            }
        }

        [Test]
        public void AnEmptyArrayKeepsTheFirstColourOverTheWholeRange()
        {
            Gradient gradient = new Gradient();
            gradient.colorKeys = new[] { ColourKey(Color.red, 0f), ColourKey(Color.blue, 1f) };
            gradient.colorKeys = new GradientColorKey[0];
            foreach (float t in new[] { 0f, 0.5f, 1f })
                Assert.AreEqual(new Color(1, 0, 0, 1), gradient.Evaluate(t));
        }

        [Test]
        public void RefusedArraysLogAndChangeNothing()
        {
            Gradient gradient = new Gradient();
            gradient.SetKeys(new[] { ColourKey(Color.black, 0f), ColourKey(Color.white, 1f) },
                new[] { AlphaKey(0f, 0f), AlphaKey(1f, 1f) });
            string before = Describe(gradient.colorKeys);
            GradientColorKey[] nineColours = Enumerable.Range(0, 9).Select(i => ColourKey(Color.red, i / 8f)).ToArray();
            GradientAlphaKey[] nineAlphas = Enumerable.Range(0, 9).Select(i => AlphaKey(0.5f, i / 8f)).ToArray();
            GradientAlphaKey[] fine = { AlphaKey(1f, 0f) };
            var cases = new[]
            {
                new { act = (Action)(() => gradient.colorKeys = nineColours), text = "Max number of color keys is 8 (given 9)" },
                new { act = (Action)(() => gradient.colorKeys = null), text = "SetKeys: Invalid input ColorKey array" },
                new { act = (Action)(() => gradient.alphaKeys = nineAlphas), text = "Max number of alpha keys is 8 (given 9)" },
                new { act = (Action)(() => gradient.alphaKeys = null), text = "SetKeys: Invalid input AlphaKey array" },
                new { act = (Action)(() => gradient.SetKeys(nineColours, fine)), text = "Max number of color keys is 8 (given 9)" },
                new { act = (Action)(() => gradient.SetKeys(new GradientColorKey[1], null)), text = "SetKeys: Invalid input AlphaKey array" },
            };
            foreach (var c in cases)
            {
                CollectionAssert.Contains(Logged.During(c.act), c.text);
                Assert.AreEqual(before, Describe(gradient.colorKeys), c.text);
                Assert.AreEqual(2, gradient.alphaKeys.Length);
                Assert.AreEqual(0f, gradient.alphaKeys[0].alpha, c.text);
            }
        }

        [Test]
        public void EvaluationInterpolatesBytesAndClampsTheTime()
        {
            Gradient fresh = new Gradient();
            foreach (float t in new[] { -1f, 0f, 0.5f, 1f, 2f })
                Assert.AreEqual(new Color(1, 1, 1, 1), fresh.Evaluate(t));
            GradientColorKey[] freshKeys = fresh.colorKeys;
            Assert.AreEqual(2, freshKeys.Length);
            Assert.AreEqual(0f, freshKeys[0].time);
            Assert.AreEqual(1f, freshKeys[1].time);

            Gradient ramp = new Gradient();
            ramp.SetKeys(new[] { ColourKey(Color.black, 0f), ColourKey(Color.white, 1f) },
                new[] { AlphaKey(0f, 0f), AlphaKey(1f, 1f) });
            Color middle = ramp.Evaluate(0.5f);
            Assert.AreEqual(new Color(127f / 255f, 127f / 255f, 127f / 255f, 127f / 255f), middle);
            Assert.AreEqual(ramp.Evaluate(0f), ramp.Evaluate(-1f));
            Assert.AreEqual(ramp.Evaluate(1f), ramp.Evaluate(2f));
            Assert.AreEqual(new Color(1, 1, 1, 1), ramp.Evaluate(1f));

            Gradient half = new Gradient();
            half.alphaKeys = new[] { AlphaKey(0.5f, 0.5f) };
            GradientAlphaKey[] alphas = half.alphaKeys;
            Assert.AreEqual(2, alphas.Length);
            Assert.AreEqual(128f / 255f, alphas[1].alpha);
            half.alphaKeys = new[] { AlphaKey(1f, 0.5f), AlphaKey(0f, 0.75f) };
            Assert.AreEqual(32768f / 65535f, half.alphaKeys[0].time);
            Assert.AreEqual(1f, half.colorKeys[0].color.a, "colour keys read back opaque");
        }

        [Test]
        public void CleanupTwiceIsHarmlessAndAGoneRecordRaises()
        {
            Gradient gradient = new Gradient();
            MethodInfo cleanup = typeof(Gradient).GetMethod("Cleanup", BindingFlags.Instance | BindingFlags.NonPublic);
            cleanup.Invoke(gradient, null);
            cleanup.Invoke(gradient, null);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => gradient.Evaluate(0f)).Message);
            Assert.Throws<NullReferenceException>(() => { GradientColorKey[] unused = gradient.colorKeys; });
            Assert.Throws<NullReferenceException>(() => gradient.alphaKeys = new GradientAlphaKey[0]);
            CollectionAssert.Contains(Logged.During(() => gradient.colorKeys = null),
                "SetKeys: Invalid input ColorKey array", "validation comes before the record is read");
        }
    }
}
