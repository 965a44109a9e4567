using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.GameScripts.Services
{
    public class ParentProbe : MonoBehaviour
    {
    }

    public class TransformUtilTests
    {
        Transform root, arm, hand, item, guard, top;

        static Transform Make(string name, Transform parent)
        {
            Transform made = new GameObject(name).transform;
            if (parent != null)
                made.parent = parent;
            return made;
        }

        // Root { Arm { Hand, itemB, ArmGuard }, ItemA }
        [SetUp]
        public void BuildTree()
        {
            root = Make("Root", null);
            arm = Make("Arm", root);
            hand = Make("Hand", arm);
            item = Make("itemB", arm);
            guard = Make("ArmGuard", arm);
            top = Make("ItemA", root);
        }

        [TearDown]
        public void DropTree()
        {
            NerraEngine.Object.DestroyImmediate(root.gameObject);
        }

        [Test]
        public void FindRecursiveTakesTheFirstMatchInPreOrder()
        {
            object[][] cases = {
                new object[] { "hand", TextUtil.MatchMode.Exact, true, hand },
                new object[] { "hand", TextUtil.MatchMode.Exact, false, null },
                new object[] { "ROOT", TextUtil.MatchMode.Exact, true, root },
                new object[] { "Item", TextUtil.MatchMode.StartsWith, true, item },
                new object[] { "Item", TextUtil.MatchMode.StartsWith, false, top },
                new object[] { "Arm", TextUtil.MatchMode.StartsWith, true, arm },
                new object[] { "guard", TextUtil.MatchMode.EndsWith, true, guard },
                new object[] { "MG", TextUtil.MatchMode.Contains, true, guard },
                new object[] { "Leg", TextUtil.MatchMode.Contains, true, null },
            };
            foreach (object[] c in cases)
            {
                Transform found = TransformUtil.FindRecursive(root, (string)c[0], (TextUtil.MatchMode)c[1], (bool)c[2]);
                Assert.AreSame(c[3], found == null ? null : found, c[0] + " " + c[1] + " " + c[2]);
            }
            Assert.AreSame(hand, TransformUtil.FindRecursive(root, "HAND"), "exact and ignoring case by default");
            Assert.IsNull(TransformUtil.FindRecursive(hand, "Arm"), "only below the start");
        }

        [Test]
        public void CountDescendantsLeavesTheStartOut()
        {
            Assert.AreEqual(5, TransformUtil.CountDescendants(root));
            Assert.AreEqual(3, TransformUtil.CountDescendants(arm));
            Assert.AreEqual(0, TransformUtil.CountDescendants(hand));
        }

        [Test]
        public void FindInParentsStartsAtTheParent()
        {
            ParentProbe own = (ParentProbe)hand.gameObject.AddComponent(typeof(ParentProbe));
            Assert.IsNotNull(own);
            Assert.IsNull(TransformUtil.FindInParents<ParentProbe>(hand), "its own component is skipped");
            ParentProbe atRoot = (ParentProbe)root.gameObject.AddComponent(typeof(ParentProbe));
            Assert.AreSame(atRoot, TransformUtil.FindInParents<ParentProbe>(hand));
            ParentProbe atArm = (ParentProbe)arm.gameObject.AddComponent(typeof(ParentProbe));
            Assert.AreSame(atArm, TransformUtil.FindInParents<ParentProbe>(hand), "the nearest");
            Assert.IsNull(TransformUtil.FindInParents<ParentProbe>(root), "no parent");
        }

        [Test]
        public void SetLayerRecursivelyCoversTheSubtreeOnly()
        {
            TransformUtil.SetLayerRecursively(arm, 9);
            foreach (Transform t in new[] { arm, hand, item, guard })
                Assert.AreEqual(9, t.gameObject.layer, t.name);
            Assert.AreEqual(0, root.gameObject.layer);
            Assert.AreEqual(0, top.gameObject.layer);
        }

        [Test]
        public void AttachAndResetPutsTheChildOnTheParentsOrigin()
        {
            top.position = new Vector3(3, 4, 5);
            top.rotation = Quaternion.AngleAxis(40, Vector3.up);
            top.localScale = new Vector3(2, 2, 2);
            Transform loose = Make("Loose", null);
            loose.position = new Vector3(-7, 1, 2);
            loose.rotation = Quaternion.AngleAxis(70, Vector3.right);
            loose.localScale = new Vector3(0.5f, 3, 1);
            TransformUtil.AttachAndReset(top, loose);
            Assert.AreSame(top, loose.parent);
            Assert.AreEqual(Vector3.zero, loose.localPosition);
            Assert.AreEqual(Quaternion.identity, loose.localRotation);
            Assert.AreEqual(Vector3.one, loose.localScale);
            Assert.Less(Vector3.Distance(new Vector3(3, 4, 5), loose.position), 1e-4f);
            foreach (Vector3 axis in new[] { Vector3.forward, Vector3.up })
                Assert.Less(Vector3.Distance(top.rotation * axis, loose.rotation * axis), 1e-4f);
        }
    }

    public class GizmoDrawTests
    {
        struct Line
        {
            public Vector3 From, To;
        }

        static List<Line> Record(Action draw)
        {
            TestGizmos.BeginRecording();
            draw();
            float[] numbers = TestGizmos.EndRecording();
            List<Line> lines = new List<Line>();
            for (int i = 0; i + 6 <= numbers.Length; i += 6)
                lines.Add(new Line {
                    From = new Vector3(numbers[i], numbers[i + 1], numbers[i + 2]),
                    To = new Vector3(numbers[i + 3], numbers[i + 4], numbers[i + 5])
                });
            return lines;
        }

        static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.Less(Vector3.Distance(expected, actual), 1e-4f, what + ": " + expected + " != " + actual);
        }

        static readonly float Sin25 = (float)Math.Sin(25 * Math.PI / 180), Cos25 = (float)Math.Cos(25 * Math.PI / 180);

        // The shaft, then the strokes at +25 and -25 degrees, from the tip.
        static void CheckArrow(List<Line> lines, Vector3 from, Vector3 to, Vector3 strokeA, Vector3 strokeB)
        {
            Assert.AreEqual(3, lines.Count);
            Near(from, lines[0].From, "shaft");
            Near(to, lines[0].To, "shaft");
            Near(to, lines[1].From, "first stroke");
            Near(to, lines[2].From, "second stroke");
            Vector3 a = lines[1].To - to, b = lines[2].To - to;
            // Which stroke comes first follows the rotation's sense; both must be there.
            if (Vector3.Distance(a, strokeA) > Vector3.Distance(a, strokeB))
            {
                Vector3 swap = a;
                a = b;
                b = swap;
            }
            Near(strokeA, a, "stroke");
            Near(strokeB, b, "stroke");
        }

        [Test]
        public void AnUpwardArrowTurnsItsStrokesInTheXYPlane()
        {
            List<Line> lines = Record(() => GizmoDraw.DrawArrow(Vector3.zero, new Vector3(0, 10, 0)));
            CheckArrow(lines, Vector3.zero, new Vector3(0, 10, 0), new Vector3(Sin25, -Cos25, 0), new Vector3(-Sin25, -Cos25, 0));
            Assert.AreEqual(1f, (lines[1].To - lines[1].From).magnitude, 1e-4f, "a tenth of the length");
        }

        [Test]
        public void AFlatArrowTurnsItsStrokesInTheGroundPlane()
        {
            List<Line> lines = Record(() => GizmoDraw.DrawArrow(new Vector3(1, 2, 3), new Vector3(11, 2, 3), 2f));
            CheckArrow(lines, new Vector3(1, 2, 3), new Vector3(11, 2, 3),
                new Vector3(-2 * Cos25, 0, 2 * Sin25), new Vector3(-2 * Cos25, 0, -2 * Sin25));
        }

        [Test]
        public void ACircleIsSixteenClosedSegmentsInTheGroundPlane()
        {
            Vector3 center = new Vector3(1, 2, 3);
            List<Line> lines = Record(() => GizmoDraw.DrawCircle(center, 2f));
            Assert.AreEqual(16, lines.Count);
            Near(center + new Vector3(2, 0, 0), lines[0].From, "start");
            Near(center + new Vector3(2, 0, 0), lines[15].To, "closed");
            Near(center + new Vector3(0, 0, 2), lines[3].To, "a quarter turn towards +z");
            for (int i = 0; i < 16; ++i)
            {
                if (i > 0)
                    Assert.AreEqual(lines[i - 1].To, lines[i].From);
                Assert.AreEqual(2f, Vector3.Distance(center, lines[i].To), 1e-4f);
                Assert.AreEqual(2f, lines[i].To.y);
            }

            lines = Record(() => GizmoDraw.DrawCircle(center, 0f));
            Assert.AreEqual(16, lines.Count);
            foreach (Line line in lines)
            {
                Assert.AreEqual(center, line.From);
                Assert.AreEqual(center, line.To);
            }
        }

        [Test]
        public void OnlyRecordedLinesAreKept()
        {
            Gizmos.DrawLine(Vector3.zero, Vector3.one);
            Assert.IsEmpty(Record(() => { }));
        }
    }
}
