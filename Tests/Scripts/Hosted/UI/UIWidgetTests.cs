using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // A widget drawing one white quad over its rectangle with the material it is given; it notes every
    // change flag it receives and every fill.
    public class ProbeWidget : UIWidget
    {
        public Material probeMaterial;
        public readonly List<bool> flags = new List<bool>();
        public int fills;

        public override Material material
        {
            get { return probeMaterial; }
        }

        public override void FlagChanged(bool includeChildren)
        {
            flags.Add(includeChildren);
            base.FlagChanged(includeChildren);
        }

        public override void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
            BetterList<Color32> colors)
        {
            ++fills;
            Vector4 r = drawingRect;
            positions.Add(new Vector3(r.x, r.y, 0));
            positions.Add(new Vector3(r.x, r.w, 0));
            positions.Add(new Vector3(r.z, r.w, 0));
            positions.Add(new Vector3(r.z, r.y, 0));
            for (int i = 0; i < 4; ++i)
            {
                texCoords.Add(Vector2.zero);
                colors.Add(new Color32(255, 255, 255, 255));
            }
        }
    }

    [TestFixture]
    public class UIWidgetProtocolTests : UISceneFixture
    {
        readonly List<Material> materials = new List<Material>();

        [TearDown]
        public void DropMaterials()
        {
            foreach (Material m in materials)
            {
                if (m != null)
                    NerraEngine.Object.DestroyImmediate(m);
            }
            materials.Clear();
        }

        Material NewMaterial()
        {
            Shader shader = Shader.Find("UI/Toolkit Tinted");
            Assert.IsNotNull(shader);
            Material m = new Material(shader);
            materials.Add(m);
            return m;
        }

        ProbeWidget Probe(string name, Transform parent, Material m, int depth)
        {
            ProbeWidget w = Add<ProbeWidget>(name, parent);
            w.probeMaterial = m;
            w.depth = depth;
            return w;
        }

        [Test]
        public void ColourAndAlphaChangesFlagTheWidgetAndAlphaAtTheLimitHidesIt()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            ProbeWidget w = Probe("w", panel.transform, null, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(w.playMode, "woken while playing");
            w.flags.Clear();

            w.color = Color.white;
            CollectionAssert.IsEmpty(w.flags, "the same colour again");
            w.color = new Color(0.5f, 1, 1, 1);
            CollectionAssert.AreEqual(new[] { false }, w.flags, "red only");
            w.color = new Color(0.5f, 1, 1, 0.5f);
            CollectionAssert.AreEqual(new[] { false, true }, w.flags, "alpha");
            w.alpha = 0.5f;
            Assert.AreEqual(2, w.flags.Count, "the same alpha again");

            // Strictly above 0.001 counts as visible.
            float[] alphas = { 0.001f, 0.0011f, 0 };
            bool[] visible = { false, true, false };
            for (int i = 0; i < alphas.Length; ++i)
            {
                w.alpha = alphas[i];
                Assert.AreEqual(visible[i], w.visibleByAlpha, alphas[i].ToString());
                Assert.AreEqual(visible[i], w.IsVisible(), alphas[i].ToString());
            }
            w.alpha = 1;
            Assert.IsTrue(w.IsVisible());
            w.enabled = false;
            Assert.IsFalse(w.IsVisible(), "a disabled widget");
        }

        [Test]
        public void EqualDepthsOrderByMaterialInstanceIdsWithoutAMaterialLast()
        {
            Material a = NewMaterial();
            Material b = NewMaterial();
            Material low = a.GetInstanceID() < b.GetInstanceID() ? a : b;
            Material high = low == a ? b : a;
            UIPanel panel = Add<UIPanel>("panel", null);
            ProbeWidget none = Probe("none", panel.transform, null, 4);
            ProbeWidget second = Probe("second", panel.transform, high, 4);
            ProbeWidget first = Probe("first", panel.transform, low, 4);
            ProbeWidget same = Probe("same", panel.transform, low, 4);
            ProbeWidget under = Probe("under", panel.transform, null, 3);
            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.AreEqual(new UIWidget[] { under, first, same, second, none }, panel.widgets);
            Assert.AreEqual(0, UIWidget.CompareWithinPanel(first, same));
            Assert.AreEqual(1, UIWidget.CompareWithinPanel(none, second));
            Assert.AreEqual(-1, UIWidget.CompareWithinPanel(first, second));

            // A depth set to the same value leaves the list alone; a new one re-inserts after its equals.
            panel.rebuildAll = false;
            under.SetDepth(3);
            Assert.IsFalse(panel.rebuildAll);
            under.SetDepth(4);
            CollectionAssert.AreEqual(new UIWidget[] { first, same, second, none, under }, panel.widgets);
        }

        [Test]
        public void HitDepthsJoinThePanelFirstAndAnObjectWithoutWidgetTakesTheSmallestBelow()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            panel.depth = 2;
            GameObject holder = Make("holder", panel.transform);
            UIWidget a = Add<UIWidget>("a", holder.transform);
            UIWidget b = Add<UIWidget>("b", holder.transform);
            a.depth = 7;
            b.depth = 3;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(2003, b.GetHitDepth());
            Assert.AreEqual(2003, UITools.HitTestDepth(holder));
            Assert.AreEqual(2007, UITools.HitTestDepth(a.gameObject));
            b.enabled = false;
            Assert.AreEqual(2007, UITools.HitTestDepth(holder));
            a.enabled = false;
            Assert.AreEqual(int.MaxValue, UITools.HitTestDepth(holder));
            Assert.AreEqual(0, UITools.HitTestDepth(Make("empty", null)));
        }

        [Test]
        public void WhilePlayingARebuildRequestLeavesTheBatchToTheNextUpdate()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            ProbeWidget w = Probe("w", panel.transform, NewMaterial(), 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            UIRenderBatch batch = w.drawBatch;
            Assert.IsNotNull(batch, "the widget draws through a batch");
            CollectionAssert.AreEqual(new[] { batch }, panel.drawBatches);
            int fills = w.fills;

            w.RequestRebuild();
            Assert.IsTrue(w.changed);
            Assert.IsFalse(batch.panelDirty, "the batch is not touched while playing");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(fills + 1, w.fills, "the next update refills the widget");
            Assert.IsFalse(w.changed);

            // A resumed application redraws; a pause does not.
            w.gameObject.SendMessage("OnApplicationPause", true);
            Assert.IsFalse(w.changed);
            w.gameObject.SendMessage("OnApplicationPause", false);
            Assert.IsTrue(w.changed);
        }

        [Test]
        public void ABatchRenderHookMovesInTheBatchChainWhenReplaced()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            ProbeWidget w = Probe("w", panel.transform, NewMaterial(), 0);
            List<string> calls = new List<string>();
            UIRenderBatch.RenderCallback first = m => calls.Add("first");
            UIRenderBatch.RenderCallback second = m => calls.Add("second");
            w.onBatchRender = first;
            TestHost.DrivenFrameLoop(1, 0.02f);
            UIRenderBatch batch = w.drawBatch;
            Assert.IsNotNull(batch);
            CollectionAssert.AreEqual(new Delegate[] { first }, batch.beforeRender.GetInvocationList());

            w.onBatchRender = second;
            CollectionAssert.AreEqual(new Delegate[] { second }, batch.beforeRender.GetInvocationList());
            calls.Clear();
            batch.beforeRender(null);
            CollectionAssert.AreEqual(new[] { "second" }, calls);
        }

        [Test]
        public void AWidgetThatStopsShowingReportsOneChangeAndAStillOneNone()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            ProbeWidget w = Probe("w", panel.transform, NewMaterial(), 0);
            // The second frame takes the first movement check.
            TestHost.DrivenFrameLoop(2, 0.02f);
            int frame = 100000;
            Assert.IsFalse(w.RefreshPanelTransform(frame), "nothing moved or changed");
            Assert.IsFalse(w.RebuildGeometry(frame));

            // A move below the threshold is no move; a pixel is.
            w.transform.localPosition = new Vector3(0.0001f, 0, 0);
            Assert.IsFalse(w.RefreshPanelTransform(++frame));
            w.transform.localPosition = new Vector3(1, 0, 0);
            int rectChanges = 0;
            w.onRectChanged = () => ++rectChanges;
            Assert.IsTrue(w.RefreshPanelTransform(++frame));
            Assert.AreEqual(1, rectChanges);
            Assert.IsTrue(w.RebuildGeometry(frame), "moved: transformed again");
            Assert.IsFalse(w.moved);
            // A static panel's widgets skip the check.
            panel.staticWidgets = true;
            w.transform.localPosition = new Vector3(5, 0, 0);
            Assert.IsFalse(w.RefreshPanelTransform(++frame));
            panel.staticWidgets = false;
            Assert.IsTrue(w.RefreshPanelTransform(++frame));
            w.RebuildGeometry(frame);

            w.visibleByAlpha = false;
            w.changed = true;
            Assert.IsTrue(w.RebuildGeometry(++frame), "the widget leaves its batch once");
            Assert.IsFalse(w.HasGeometry());
            w.changed = true;
            Assert.IsFalse(w.RebuildGeometry(++frame));
        }

        [Test]
        public void AnOldScaleEncodedSizeBecomesTheWidgetsSize()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget w = Add<UIWidget>("w", panel.transform);
            w.transform.localScale = new Vector3(-120.4f, 40, 1);
            UIWidget small = Add<UIWidget>("small", panel.transform);
            small.transform.localScale = new Vector3(6, 5, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(120, w.width);
            Assert.AreEqual(40, w.height);
            Assert.AreEqual(Vector3.one, w.transform.localScale);
            Assert.AreEqual(100, small.width, "a scale of magnitude 8 or less stays a scale");
            Assert.AreEqual(new Vector3(6, 5, 1), small.transform.localScale);
        }

        [Test]
        public void TheBaseSettersOfMaterialTextureAndShaderFailNamingTheType()
        {
            UIWidget w = Add<UIWidget>("w", null);
            string[] messages =
            {
                Assert.Throws<NotImplementedException>(() => w.material = null).Message,
                Assert.Throws<NotImplementedException>(() => w.mainTexture = null).Message,
                Assert.Throws<NotImplementedException>(() => w.shader = null).Message,
            };
            foreach (string message in messages)
                StringAssert.StartsWith("UIWidget ", message);
            Assert.AreEqual(3, new HashSet<string>(messages).Count, "one text per setter");
            w.border = new Vector4(1, 2, 3, 4);
            Assert.AreEqual(Vector4.zero, w.border);
        }
    }

    [TestFixture]
    public class UIWidgetSizeTests : UISceneFixture
    {
        [Test]
        public void ACentredWidgetAnchoredOnBothSidesGrowsByAnEvenAmount()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            GameObject target = Make("target", panel.transform);
            UIWidget w = Add<UIWidget>("w", panel.transform);
            w.anchorLeft.Set(target.transform, 0, -50);
            w.anchorRight.Set(target.transform, 0, 50);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(100, w.width);
            float left = w.worldCornerPoints[0].x;
            float right = w.worldCornerPoints[2].x;

            w.SetWidth(103);
            Assert.AreEqual(102, w.width);
            Assert.AreEqual(left - 1, w.worldCornerPoints[0].x, 1e-4f);
            Assert.AreEqual(right + 1, w.worldCornerPoints[2].x, 1e-4f);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(102, w.width, "the anchors were re-captured");
            w.SetWidth(103);
            Assert.AreEqual(102, w.width, "a difference of one rounds down to none");

            // Only the left edge anchored: the right edge moves.
            w.anchorRight.targetTransform = null;
            w.SetWidth(110);
            Assert.AreEqual(110, w.width);
            Assert.AreEqual(left - 1, w.worldCornerPoints[0].x, 1e-4f);
        }

        [Test]
        public void AspectModesDecideWhichSideFollows()
        {
            UIWidget w = Add<UIWidget>("w", null);
            w.SetWidth(1);
            Assert.AreEqual(2, w.width, "the minimum width");
            w.SetSize(200, 50);
            Assert.AreEqual(4, w.aspectRatio);
            w.aspectMode = UIWidget.AspectMode.FromWidth;
            w.SetSize(101, 50);
            Assert.AreEqual(101, w.width);
            Assert.AreEqual(25, w.height, "101 / 4 = 25.25 rounds to 25");
            w.SetHeight(80);
            Assert.AreEqual(25, w.height, "the height follows the width");
            w.aspectMode = UIWidget.AspectMode.FromHeight;
            w.SetWidth(300);
            Assert.AreEqual(101, w.width, "the width follows the height");
            w.SetHeight(30);
            Assert.AreEqual(120, w.width);
            Assert.IsTrue(w.moved);
        }

        [Test]
        public void EdgeAnchorsRoundHalfUpAndSnapToTheStrictlyNearestPoint()
        {
            UIElement.EdgeAnchor anchor = new UIElement.EdgeAnchor();
            anchor.Set(0.5f, 2.5f);
            Assert.AreEqual(3, anchor.pixelOffset);
            anchor.Set(0.5f, -2.5f);
            Assert.AreEqual(-2, anchor.pixelOffset);

            float[][] cases =
            {
                new float[] { -3, 10, 3, 1, 3 },
                new float[] { -2, 10, 3, 0, -2 },
                new float[] { 5, -1, 3, 0.5f, -1 },
                new float[] { 4, 4, 9, 1, 9 },
            };
            foreach (float[] c in cases)
            {
                anchor.SnapToNearest(c[0], c[1], c[2]);
                string what = c[0] + ", " + c[1] + ", " + c[2];
                Assert.AreEqual(c[3], anchor.fraction, what);
                Assert.AreEqual((int)c[4], anchor.pixelOffset, what);
            }
        }

        [Test]
        public void PivotSettersKeepOrMoveTheRectangleAndBoundsFollowTheCorners()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget w = Add<UIWidget>("w", panel.transform);
            w.transform.localPosition = new Vector3(10, 20, 3);
            w.SetSize(41, 30);
            Vector3 corner = w.worldCornerPoints[0];
            w.SetPivot(UIPivot.TopLeft);
            Vector3 after = w.worldCornerPoints[0];
            // The corner moved by (-20.5, 15): x rounds to even, z stays.
            Assert.AreEqual(new Vector3(-10, 35, 3), w.transform.localPosition);
            Assert.AreEqual(corner.x, after.x, 0.5f);
            Assert.AreEqual(corner.y, after.y, 1e-4f);

            w.SetPivotRaw(UIPivot.BottomRight);
            Assert.AreEqual(new Vector3(-10, 35, 3), w.transform.localPosition, "the transform stays");
            Assert.AreEqual(new Vector3(-41, 0, 0), w.localCornerPoints[0]);
            Bounds b = w.CalculateBounds();
            Assert.AreEqual(new Vector3(-41, 0, 0), b.min);
            Assert.AreEqual(new Vector3(0, 30, 0), b.max);
            Assert.AreEqual(new Vector2(41, 30), w.localSize);
            Bounds inPanel = w.CalculateBounds(panel.transform);
            Assert.AreEqual(new Vector3(-51, 35, 3), inPanel.min);
            Assert.AreEqual(new Vector3(-10, 65, 3), inPanel.max);
        }
    }
}
