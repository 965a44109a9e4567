using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The clip stack as OnGUI sees it through GUIClip, in real player-loop frames.
    [TestFixture]
    public class GUIClipScriptTests
    {
        GameObject holder;

        [SetUp]
        public void MakeProbe()
        {
            GUIProbe.onGUI = null;
            holder = new GameObject("clip probe");
            holder.AddComponent<GUIProbe>();
        }

        [TearDown]
        public void DropProbe()
        {
            GUIProbe.onGUI = null;
            NerraEngine.Object.DestroyImmediate(holder);
        }

        // The error reports among the captured lines.
        static string[] Errors(string[] captured)
        {
            List<string> errors = new List<string>();
            foreach (string line in captured)
            {
                // "report|mode|...|message", the mode in hex; bit 1 marks an error.
                string[] fields = line.Split('|');
                if (fields[0] == "report" && (Convert.ToInt32(fields[1], 16) & 1) != 0)
                    errors.Add(fields[fields.Length - 1]);
            }
            return errors.ToArray();
        }

        // Runs the action in the OnGUI passes of one frame; the messages reported meanwhile.
        static string[] Frame(Action<Event> action)
        {
            GUIProbe.onGUI = probe => action(Event.current);
            string[] captured = TestLog.Captured(() => TestHost.DrivenFrameLoop(1, 0.02f));
            GUIProbe.onGUI = null;
            return Errors(captured);
        }

        [Test]
        public void PushedClipsConvertPointsBothWays()
        {
            List<string> seen = new List<string>();
            string[] errors = Frame(e =>
            {
                Assert.AreEqual(new Vector2(7, 9), GUIClip.Unclip(new Vector2(7, 9)));
                GUIClip.Push(new Rect(10, 10, 50, 30), Vector2.zero, Vector2.zero, false);
                seen.Add(GUIClip.Unclip(Vector2.zero) + " " + GUIClip.Clip(new Vector2(15, 12)));
                // Partly left of its parent: cut, the content stays in place.
                GUIClip.Push(new Rect(-4, 5, 10, 10), Vector2.zero, Vector2.zero, false);
                seen.Add(GUIClip.Unclip(Vector2.zero).ToString());
                GUIClip.SetMatrix(Matrix4x4.TRS(new Vector3(3, -2, 0), Quaternion.Euler(0, 0, 30), new Vector3(2, 1.5f, 1)));
                foreach (Vector2 p in new[] { new Vector2(0, 0), new Vector2(4, -6), new Vector2(100, 37) })
                {
                    Vector2 back = GUIClip.Clip(GUIClip.Unclip(p));
                    Assert.AreEqual(p.x, back.x, 1e-3f);
                    Assert.AreEqual(p.y, back.y, 1e-3f);
                }
                GUIClip.SetMatrix(Matrix4x4.identity);
                GUIClip.Pop();
                GUIClip.Pop();
            });
            CollectionAssert.IsEmpty(errors);
            Assert.Greater(seen.Count, 0);
            for (int i = 0; i < seen.Count; i += 2)
            {
                Assert.AreEqual(new Vector2(10, 10) + " " + new Vector2(5, 2), seen[i]);
                Assert.AreEqual(new Vector2(6, 15).ToString(), seen[i + 1]);
            }
        }

        [Test]
        public void ASingularMatrixIsRefusedAndTheLastOneKept()
        {
            List<float> kept = new List<float>();
            string[] errors = Frame(e =>
            {
                GUIClip.SetMatrix(Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(2, 2, 1)));
                GUIClip.SetMatrix(Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(3, 3, 0)));
                kept.Add(GUIClip.GetMatrix().m00);
                GUIClip.SetMatrix(Matrix4x4.identity);
            });
            Assert.Greater(kept.Count, 0);
            foreach (float value in kept)
                Assert.AreEqual(2.0f, value);
            Assert.Greater(errors.Length, 0);
            foreach (string error in errors)
                Assert.AreEqual("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?", error);
        }

        [Test]
        public void UnbalancedPassesAreReported()
        {
            string[] popped = Frame(e => GUIClip.Pop());
            Assert.Greater(popped.Length, 0);
            foreach (string error in popped)
                Assert.AreEqual("Invalid GUIClip stack popping", error);

            string[] pushed = Frame(e => GUIClip.Push(new Rect(0, 0, 5, 5), Vector2.zero, Vector2.zero, false));
            Assert.Greater(pushed.Length, 0);
            foreach (string error in pushed)
                Assert.AreEqual("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)", error);

            // The next pass starts from a clean stack.
            Assert.AreEqual(0, Frame(e => { }).Length);
        }

        [Test]
        public void TheCursorFlashSpeedIsThePlatformsUnlessSet()
        {
            Assert.AreEqual(2.0f, new GUISettings().cursorFlashSpeed);
        }
    }

    [TestFixture]
    public class GUIContentTests
    {
        static int HintHash(GUIContent content)
        {
            return (int)Hidden.Get(typeof(GUIContent), content, "hintHash");
        }

        static GUIContent Borrow(params object[] arguments)
        {
            Type[] types = new Type[arguments.Length];
            for (int i = 0; i < arguments.Length; ++i)
                types[i] = arguments[i] is string || arguments[i] == null && i == 0 ? typeof(string) : typeof(Texture);
            return (GUIContent)typeof(GUIContent).GetMethod("Borrow",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static, null, types, null)
                .Invoke(null, arguments);
        }

        [Test]
        public void HintHashIsTheTextsHashTimes37AndZeroWithoutText()
        {
            foreach (string text in new[] { "a", "Play", "Quit game", "\u00e9t\u00e9" })
                Assert.AreEqual(unchecked(text.GetHashCode() * 37), HintHash(new GUIContent(text)), text);
            Assert.AreEqual(0, HintHash(new GUIContent("")));
            Assert.AreEqual(0, HintHash(new GUIContent((string)null)));
            Assert.AreEqual(0, HintHash(new GUIContent()));
        }

        [Test]
        public void ConstructorsFillTheirFields()
        {
            GUIContent source = new GUIContent("text", "tip");
            GUIContent copy = new GUIContent(source);
            Assert.AreEqual("text", copy.text);
            Assert.AreEqual("tip", copy.tooltip);
            GUIContent empty = new GUIContent();
            Assert.AreEqual("", empty.text);
            Assert.AreEqual("", empty.tooltip);
            Assert.IsNull(empty.image);
            Assert.AreEqual("", GUIContent.none.text);
            Assert.AreSame(GUIContent.none, GUIContent.none);
        }

        [Test]
        public void BorrowWritesOnlyItsOwnSlotsAndReleaseSharedEmptiesThem()
        {
            Texture2D texture = new Texture2D(2, 2);
            try
            {
                GUIContent text = Borrow("one");
                GUIContent image = Borrow(texture);
                GUIContent both = Borrow("two", texture);
                Assert.AreNotSame(text, image);
                Assert.AreNotSame(image, both);
                Assert.AreEqual("one", text.text);
                Assert.IsNull(text.image);
                Assert.AreSame(texture, image.image);
                Assert.AreEqual("", image.text);
                Assert.AreEqual("two", both.text);
                Assert.AreSame(texture, both.image);
                // The same shared object again; the text form leaves the image one alone.
                Assert.AreSame(text, Borrow("three"));
                Assert.AreSame(texture, image.image);
                Assert.AreEqual("", text.tooltip);

                typeof(GUIContent).GetMethod("ReleaseShared",
                    System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static).Invoke(null, null);
                Assert.IsNull(text.text);
                Assert.IsNull(image.image);
                Assert.IsNull(both.text);
                Assert.IsNull(both.image);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(texture);
            }
        }

        [Test]
        public void ArrayFormsMakeFreshContents()
        {
            GUIContent[] texts = (GUIContent[])Hidden.Call(typeof(GUIContent), null, "FromTexts", (object)new[] { "a", "b" });
            Assert.AreEqual(2, texts.Length);
            Assert.AreEqual("b", texts[1].text);
            Assert.AreNotSame(texts[0], texts[1]);
            GUIContent[] images = (GUIContent[])Hidden.Call(typeof(GUIContent), null, "FromImages", (object)new Texture[] { null });
            Assert.AreEqual(1, images.Length);
            Assert.AreEqual("", images[0].text);
        }
    }
}
