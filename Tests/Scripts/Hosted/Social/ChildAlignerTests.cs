using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The aligner over children with widgets, in edit mode (its updates run there) unless a test says otherwise.
    [TestFixture]
    public class ChildAlignerTests
    {
        GameObject root;
        ChildAligner aligner;
        readonly List<UIScaleRoot> rootsBefore = new List<UIScaleRoot>();

        [SetUp]
        public void Editing()
        {
            rootsBefore.Clear();
            rootsBefore.AddRange(UITools.FindAllOfType<UIScaleRoot>());
            TestHost.SetWorldPlaying(false);
            root = new GameObject("Aligned");
            // The widgets' panel, as a screen's object carries one.
            root.AddComponent<UIPanel>();
            aligner = root.AddComponent<ChildAligner>();
        }

        [TearDown]
        public void Drop()
        {
            TestHost.SetWorldPlaying(true);
            if (root != null)
                NerraEngine.Object.DestroyImmediate(root);
            // The UI roots that widgets without a panel made.
            foreach (UIScaleRoot made in UITools.FindAllOfType<UIScaleRoot>())
            {
                if (made && !rootsBefore.Contains(made))
                    NerraEngine.Object.DestroyImmediate(made.gameObject);
            }
        }

        GameObject Child(string name, Transform parent, float x, float y)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            go.transform.localPosition = new Vector3(x, y, 0);
            go.transform.localScale = Vector3.one;
            return go;
        }

        UIWidget Widget(string name, Transform parent, float x, float y, UIPivot pivot, int width, int height)
        {
            UIWidget widget = Child(name, parent, x, y).AddComponent<UIWidget>();
            widget.SetSize(width, height);
            // A new pivot keeps the rectangle in place by moving the transform: placed again after it.
            widget.pivot = pivot;
            widget.transform.localPosition = new Vector3(x, y, 0);
            return widget;
        }

        // Two widgets whose union spans left -10, right 30, top 20, bottom 0.
        void TwoWidgets()
        {
            Widget("top left", root.transform, -10, 20, UIPivot.TopLeft, 20, 10);
            Widget("bottom right", root.transform, 30, 0, UIPivot.BottomRight, 15, 5);
        }

        Vector3[] Places()
        {
            Transform t = root.transform;
            Vector3[] places = new Vector3[t.childCount];
            for (int i = 0; i < places.Length; ++i)
                places[i] = t.GetChild(i).localPosition;
            return places;
        }

        void Align()
        {
            aligner.reposition = true;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsFalse(aligner.reposition, "once");
        }

        static void AssertMoved(Vector3[] before, Vector3[] after, Vector3 by, string what)
        {
            Assert.AreEqual(before.Length, after.Length);
            for (int i = 0; i < before.Length; ++i)
                Assert.AreEqual(before[i] + by, after[i], what + ": child " + i);
        }

        [Test]
        public void ThePivotPointOfTheChildrensUnionMovesToTheOriginAlongTheChosenAxes()
        {
            TwoWidgets();
            Assert.AreEqual(ChildAligner.Axis.Both, aligner.axis);
            Assert.AreEqual(4, aligner.pivot);
            Vector3[] before = Places();
            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.AreEqual(before, Places(), "nothing moves without reposition");

            Align();
            Assert.AreEqual(new Vector4(-10, 20, 30, 0), aligner.bounds);
            Assert.IsTrue(aligner.boundsValid);
            AssertMoved(before, Places(), new Vector3(-10, -10, 0), "centre, both axes");

            before = Places();
            aligner.axis = ChildAligner.Axis.Horizontal;
            aligner.pivot = 3;
            Align();
            AssertMoved(before, Places(), new Vector3(20, 0, 0), "left, across only: the union now spans -20..20");

            before = Places();
            aligner.axis = ChildAligner.Axis.Vertical;
            aligner.pivot = 8;
            Align();
            AssertMoved(before, Places(), new Vector3(0, 10, 0), "bottom right, down only");
        }

        [Test]
        public void EachPivotNamesItsPointOfTheBoundsAndOthersNone()
        {
            // No widget: the bounds keep the value they have.
            Child("a", root.transform, 0, 0);
            aligner.bounds = new Vector4(-10, 20, 30, 0);
            float[] xs = { 10, -10, -30 };
            float[] ys = { -20, -10, 0 };
            for (int pivot = -1; pivot <= 9; ++pivot)
            {
                aligner.pivot = pivot;
                Vector2 expected = pivot < 0 || pivot > 8 ? Vector2.zero : new Vector2(xs[pivot % 3], ys[pivot / 3]);
                Assert.AreEqual(expected, aligner.PivotOffset(), "pivot " + pivot);
            }

            aligner.pivot = 4;
            Vector3[] before = Places();
            Align();
            Assert.AreEqual(new Vector4(-10, 20, 30, 0), aligner.bounds, "the last bounds");
            Assert.IsFalse(aligner.boundsValid);
            AssertMoved(before, Places(), new Vector3(-10, -10, 0), "moved by the last bounds");

            // Half-pixel centres are cut towards zero, on both sides of it.
            aligner.bounds = new Vector4(-10, 21, 25, -14);
            before = Places();
            Align();
            AssertMoved(before, Places(), new Vector3(-7, -3, 0), "-7.5 and -3.5");
            aligner.bounds = new Vector4(-25, 14, 10, -21);
            before = Places();
            Align();
            AssertMoved(before, Places(), new Vector3(7, 3, 0), "7.5 and 3.5");
        }

        [Test]
        public void NestedWidgetsCountThroughChildrenWithoutOneInTheAlignersSpace()
        {
            // Odd sizes: the halves are whole, 21 x 11 about the centre is -10..10 by -5..5.
            Widget("odd", root.transform, 0, 0, UIPivot.Center, 21, 11);
            // A plain child, scaled and moved, whose own child carries a widget; a widget under a widget.
            GameObject plain = Child("plain", root.transform, 100, 50);
            plain.AddComponent<BoxCollider>().size = new Vector3(1000, 1000, 1);
            plain.transform.localScale = new Vector3(2, 2, 1);
            Widget("nested", plain.transform, 10, 0, UIPivot.Left, 10, 4);
            UIWidget outer = Widget("outer", root.transform, -50, 0, UIPivot.Center, 2, 2);
            Widget("inner", outer.transform, 0, -40, UIPivot.Top, 4, 6);
            // The aligner's own transform is moved and scaled: the corners come into its space.
            root.transform.position = new Vector3(7, 9, 0);
            root.transform.localScale = new Vector3(0.5f, 0.5f, 1);

            Align();
            // nested: x 100 + 2 * (10..20) = 120..140, y 50 + 2 * (-2..2) = 46..54; inner: x -52..-48, y -40..-46.
            Assert.AreEqual(new Vector4(-52, 54, 140, -46), aligner.bounds);
        }

        [Test]
        public void InARunningGameItReportsItselfAndLeaves()
        {
            TestHost.SetWorldPlaying(true);
            GameObject playing = new GameObject("Left Over");
            playing.AddComponent<UIPanel>();
            Widget("off centre", playing.transform, 40, 40, UIPivot.Center, 10, 10);
            try
            {
                // Set to align in the scene: it wakes with reposition on.
                playing.SetActive(false);
                ChildAligner found = playing.AddComponent<ChildAligner>();
                found.reposition = true;
                TestHost.BeginLogCapture();
                playing.SetActive(true);
                string[] log = TestHost.EndLogCapture();
                string expected = ChildAligner.PlayErrorStart + "Left Over" + ChildAligner.PlayErrorEnd;
                Assert.AreEqual(1, log.Count(line => line.Contains(expected)), string.Join("\n", log));
                Assert.IsTrue(found != null, "still there until the frame ends");
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.IsTrue(found == null);
                Assert.AreEqual(new Vector3(40, 40, 0), playing.transform.GetChild(0).localPosition, "nothing aligned");
                Assert.IsTrue(playing != null, "the object stays");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(playing);
            }
        }
    }
}
