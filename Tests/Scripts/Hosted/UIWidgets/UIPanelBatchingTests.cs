using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets
{
    // Changes the colour of one widget of its list per frame, in turn.
    public class ColourCycler : MonoBehaviour
    {
        public UIWidget[] widgets;
        public int next;

        void Update()
        {
            UIWidget w = widgets[next % widgets.Length];
            w.color = new Color((next % 7) / 7.0f, 1, 1, 1);
            ++next;
        }
    }

    public abstract class UIPanelFixture : UISceneFixture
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

        protected Material NewMaterial()
        {
            Material m = new Material(Shader.Find("UI/Toolkit Tinted"));
            materials.Add(m);
            return m;
        }

        protected ProbeWidget Probe(string name, Transform parent, Material m, int depth)
        {
            ProbeWidget w = Add<ProbeWidget>(name, parent);
            w.probeMaterial = m;
            w.depth = depth;
            return w;
        }

        protected UIPanel Panel(string name, int depth)
        {
            UIPanel p = Add<UIPanel>(name, null);
            p.depth = depth;
            return p;
        }

        protected static int[] Queues(UIPanel p)
        {
            int[] queues = new int[p.drawBatches.Count];
            for (int i = 0; i < queues.Length; ++i)
                queues[i] = p.drawBatches[i].renderQueue;
            return queues;
        }
    }

    [TestFixture]
    public class UIPanelBatchingTests : UIPanelFixture
    {
        [Test]
        public void RunsOfOneMaterialShareABatchAndAnotherMaterialSplitsThem()
        {
            Material atlas = NewMaterial();
            UIPanel panel = Panel("panel", 0);
            ProbeWidget[] w = { Probe("1", panel.transform, atlas, 1), Probe("2", panel.transform, atlas, 2),
                Probe("3", panel.transform, atlas, 3) };
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(1, panel.drawBatches.Count);
            UIRenderBatch one = panel.drawBatches[0];
            Assert.AreEqual(1, one.minDepth);
            Assert.AreEqual(3, one.maxDepth);
            Assert.AreEqual(3, one.batchedWidgets);
            Assert.AreEqual(12, one.batchMesh.vertexCount);

            // A refresh updates every panel at once, without waiting for the frame.
            w[1].probeMaterial = NewMaterial();
            panel.Refresh();
            Assert.AreEqual(Time.frameCount, UIPanel.lastUpdateFrame);
            Assert.AreEqual(3, panel.drawBatches.Count);
            for (int i = 0; i < 3; ++i)
            {
                Assert.AreSame(panel.drawBatches[i], w[i].drawBatch);
                Assert.AreEqual(i + 1, panel.drawBatches[i].minDepth);
            }

            // Invisible widgets leave their batch at the next refill; the last one takes the batch with it.
            UIRenderBatch middle = w[1].drawBatch;
            w[1].alpha = 0;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(2, panel.drawBatches.Count);
            Assert.IsNull(w[1].drawBatch);
            Assert.IsFalse(middle.gameObject.activeSelf, "released to the pool");
            w[0].alpha = 0;
            w[2].alpha = 0;
            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.IsEmpty(panel.drawBatches);
        }

        // A widget that blinks at a batch's edge rebuilds the panel each time: the same widgets take the same
        // batches back from the pool, whose buffers are sized for them already.
        [Test]
        public void ARebuildOfTheSameWidgetsGivesEachItsOwnBatchBack()
        {
            UIPanel panel = Panel("panel", 0);
            ProbeWidget[] w = { Probe("1", panel.transform, NewMaterial(), 1),
                Probe("2", panel.transform, NewMaterial(), 2), Probe("3", panel.transform, NewMaterial(), 3) };
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(3, panel.drawBatches.Count);
            UIRenderBatch[] before = panel.drawBatches.ToArray();
            for (int round = 0; round < 2; ++round)
            {
                panel.rebuildAll = true;
                TestHost.DrivenFrameLoop(1, 0.02f);
                for (int i = 0; i < 3; ++i)
                    Assert.AreSame(before[i], w[i].drawBatch, "widget " + (i + 1) + " after rebuild " + (round + 1));
            }
        }

        [Test]
        public void AWidgetIsPlacedIntoTheBatchCoveringItsDepthOrForcesARebuild()
        {
            Material a = NewMaterial();
            Material b = NewMaterial();
            UIPanel panel = Panel("panel", 0);
            Probe("low", panel.transform, a, 1);
            Probe("high", panel.transform, b, 10);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(2, panel.drawBatches.Count);
            UIRenderBatch first = panel.drawBatches[0];

            ProbeWidget matching = Probe("matching", panel.transform, a, 5);
            panel.rebuildAll = false;
            first.panelDirty = false;
            Assert.AreSame(first, panel.FindBatch(matching), "depth 5 lies in the first batch's range 1..9");
            Assert.AreSame(first, matching.drawBatch);
            Assert.IsFalse(first.panelDirty, "nothing to draw yet");
            Assert.IsFalse(panel.rebuildAll);

            ProbeWidget stranger = Probe("stranger", panel.transform, NewMaterial(), 6);
            Assert.IsNull(panel.FindBatch(stranger));
            Assert.IsTrue(panel.rebuildAll, "an unmatched material between two batches");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(3, panel.drawBatches.Count);
        }

        [Test]
        public void RenderQueuesCountAcrossPanelsByTheirModes()
        {
            Material[] m = { NewMaterial(), NewMaterial(), NewMaterial() };
            UIPanel first = Panel("first", 1);
            Probe("a", first.transform, m[0], 0);
            Probe("b", first.transform, m[1], 1);
            UIPanel second = Panel("second", 2);
            for (int i = 0; i < 3; ++i)
                Probe("c" + i, second.transform, m[i], i);
            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.AreEqual(new[] { 3000, 3001 }, Queues(first));
            CollectionAssert.AreEqual(new[] { 3002, 3003, 3004 }, Queues(second));

            // A FromStart panel between them at 4000 with 2 batches pushes the next automatic one to 4002.
            UIPanel fixedStart = Panel("from start", 1);
            fixedStart.depth = 2;
            second.depth = 3;
            fixedStart.renderQueueMode = UIPanel.RenderQueueMode.FromStart;
            fixedStart.startRenderQueue = 4000;
            Probe("d", fixedStart.transform, m[0], 0);
            Probe("e", fixedStart.transform, m[1], 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.AreEqual(new[] { 3000, 3001 }, Queues(first));
            CollectionAssert.AreEqual(new[] { 4000, 4001 }, Queues(fixedStart));
            CollectionAssert.AreEqual(new[] { 4002, 4003, 4004 }, Queues(second));

            // One queue for all batches, and the counter moves by one.
            fixedStart.renderQueueMode = UIPanel.RenderQueueMode.SameForAll;
            TestHost.DrivenFrameLoop(1, 0.02f);
            CollectionAssert.AreEqual(new[] { 4000, 4000 }, Queues(fixedStart));
            CollectionAssert.AreEqual(new[] { 4001, 4002, 4003 }, Queues(second));

            second.SetSortingOrder(5);
            foreach (UIRenderBatch batch in second.drawBatches)
                Assert.AreEqual(5, batch.sortingOrder);
        }

        [Test]
        public void RemovingAWidgetThatBoundsItsBatchAsksForAFullRebuild()
        {
            Material a = NewMaterial();
            UIPanel panel = Panel("panel", 0);
            ProbeWidget[] w = { Probe("1", panel.transform, a, 1), Probe("2", panel.transform, a, 2),
                Probe("3", panel.transform, a, 3) };
            TestHost.DrivenFrameLoop(1, 0.02f);
            UIRenderBatch batch = panel.drawBatches[0];
            bool[] bounds = { true, false, true };
            for (int i = 0; i < 3; ++i)
            {
                panel.rebuildAll = false;
                batch.panelDirty = false;
                panel.RemoveWidget(w[i]);
                Assert.AreEqual(bounds[i], panel.rebuildAll, "depth " + (i + 1));
                Assert.IsTrue(batch.panelDirty);
                Assert.IsNull(w[i].drawBatch);
                panel.AddWidget(w[i]);
            }
        }

        [Test]
        public void NextUnusedDepthAndThePhysicsBodyOfPanelsSeenByA3DInputCamera()
        {
            UIPanel low = Panel("low", -3);
            Panel("high", 7);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(8, UIPanel.nextUnusedDepth);

            HideOtherCameras();
            Camera camera = MakeCamera("ui camera", true);
            UICamera input = camera.GetComponent<UICamera>();
            UIHitMode[] modes = { UIHitMode.World3D, UIHitMode.UI3D, UIHitMode.World2D, UIHitMode.UI2D };
            bool[] body = { true, true, false, false };
            for (int i = 0; i < modes.Length; ++i)
            {
                input.hitMode = modes[i];
                UIPanel p = Add<UIPanel>("seen " + i, null);
                UIPanel nested = Add<UIPanel>("nested " + i, p.transform);
                TestHost.DrivenFrameLoop(1, 0.02f);
                Rigidbody rb = p.GetComponent<Rigidbody>();
                Assert.AreEqual(body[i], rb != null, modes[i].ToString());
                // Kinematic and without gravity: the panel stays where it is.
                TestHost.DrivenFrameLoop(3, 0.02f);
                Assert.AreEqual(Vector3.zero, p.transform.position, modes[i].ToString());
                Assert.IsNull(nested.GetComponent<Rigidbody>(), "a panel under a panel");
            }
            Assert.IsNotNull(low);
            Assert.IsFalse(low.halfPixelOffset, "not on this platform");
        }

        [Test]
        public void DisablingTheLastPanelLeavesNoBatchObject()
        {
            Material a = NewMaterial();
            Material b = NewMaterial();
            UIPanel panel = Panel("panel", 0);
            Probe("a", panel.transform, a, 0);
            ProbeWidget other = Probe("b", panel.transform, b, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            // Earlier tests may have left batches in the pool.
            int pooledBefore = UIRenderBatch.pooled.size;
            other.enabled = false;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(pooledBefore + 1, UIRenderBatch.pooled.size, "the emptied batch is pooled");
            foreach (UIPanel each in UIPanel.allPanels.ToArray())
                each.enabled = false;
            Assert.AreEqual(0, UIRenderBatch.inUse.size);
            Assert.AreEqual(0, UIRenderBatch.pooled.size);
            Assert.AreEqual(0, UITools.FindAllOfType<UIRenderBatch>().Length);
            Assert.AreEqual(-1, UIPanel.lastUpdateFrame);
        }

        [Test]
        public void SteadyFramesRefillOnlyTheChangedBatchInTheSameLists()
        {
            Material a = NewMaterial();
            Material b = NewMaterial();
            UIPanel panel = Panel("panel", 0);
            UIWidget[] cycled = new UIWidget[100];
            for (int i = 0; i < 200; ++i)
            {
                ProbeWidget w = Probe("w" + i, panel.transform, i < 100 ? a : b, i);
                w.transform.localPosition = new Vector3(i % 20, i / 20, 0);
                if (i < 100)
                    cycled[i] = w;
            }
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.AreEqual(2, panel.drawBatches.Count);
            UIRenderBatch changing = panel.drawBatches[0];
            UIRenderBatch still = panel.drawBatches[1];
            object[] lists = { changing.positions.buffer, changing.texCoords.buffer, changing.colors.buffer,
                changing.normals.buffer, changing.tangents.buffer };

            ColourCycler cycler = Add<ColourCycler>("cycler", null);
            cycler.widgets = cycled;
            int refills = 0;
            for (int frame = 0; frame < 300; ++frame)
            {
                changing.batchedWidgets = -1;
                still.batchedWidgets = -1;
                TestHost.DrivenFrameLoop(1, 0.02f);
                if (changing.batchedWidgets == 100)
                    ++refills;
                Assert.AreEqual(-1, still.batchedWidgets, "the other batch is not uploaded, frame " + frame);
            }
            Assert.AreEqual(300, refills);
            CollectionAssert.AreEqual(new[] { changing, still }, panel.drawBatches);
            object[] after = { changing.positions.buffer, changing.texCoords.buffer, changing.colors.buffer,
                changing.normals.buffer, changing.tangents.buffer };
            for (int i = 0; i < lists.Length; ++i)
                Assert.AreSame(lists[i], after[i], "list " + i + " kept its array");
            Assert.AreEqual(0, changing.positions.size, "emptied by the upload");
        }
    }

    [TestFixture]
    public class UIPanelClippingTests : UIPanelFixture
    {
        [Test]
        public void ClipRegionChangesAreStoredAboveTheThresholdAndAnnounced()
        {
            UIPanel panel = Panel("panel", 0);
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            List<UIPanel> moves = new List<UIPanel>();
            panel.onClipMove = p => moves.Add(p);
            panel.SetClipRegion(new Vector4(0.0005f, 0.0005f, 300.0005f, 200.0005f));
            Assert.AreEqual(new Vector4(0, 0, 300, 200), panel.baseClipRegion);
            CollectionAssert.IsEmpty(moves);
            Assert.AreEqual(0, panel.clipMoveTime);
            panel.SetClipRegion(new Vector4(0, 0.002f, 300, 200));
            Assert.AreEqual(0.002f, panel.baseClipRegion.y);
            CollectionAssert.AreEqual(new[] { panel }, moves);
            Assert.AreEqual(0.001f, panel.clipMoveTime, "the first move lies in the past");
            panel.SetClipRegion(new Vector4(0, 0, 300, 200));
            Assert.AreEqual(UIRealTime.GetTime() + 0.15f, panel.clipMoveTime, 1e-4f);

            // Softness 4: an anchored width of 1 becomes 4.
            GameObject target = Make("target", null);
            panel.anchorLeft.Set(target.transform, 0, 0);
            panel.anchorRight.Set(target.transform, 0, 1);
            panel.ResolveAndApplyAnchors();
            Assert.AreEqual(4, panel.baseClipRegion.z);
            panel.SetPositionAndSize(10.4f, 20.6f, 101, 57);
            Assert.AreEqual(new Vector4(10, 21, 100, 56), panel.baseClipRegion);
        }

        [Test]
        public void AnOffsetInvalidatesThePanelsBelowAndMovesTheVisibleArea()
        {
            UIPanel outer = Panel("outer", 0);
            outer.clipping = UIPanel.PanelClipping.SoftEdges;
            UIPanel inner = Add<UIPanel>("inner", outer.transform);
            UIPanel innermost = Add<UIPanel>("innermost", inner.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            inner.visibilityDirty = false;
            innermost.visibilityDirty = false;
            int moved = 0;
            outer.onClipMove = p => ++moved;
            outer.SetOffset(0, 50);
            Assert.IsTrue(inner.visibilityDirty);
            Assert.IsTrue(innermost.visibilityDirty);
            Assert.AreEqual(1, moved);
            outer.SetOffset(0.0005f, 50);
            Assert.AreEqual(1, moved);

            // Edges are inside: the region spans -150..150 and -50..150.
            Vector3[] inside = { new Vector3(-150, 150, 0), new Vector3(150, -50, 0), new Vector3(0, 0, 0) };
            Vector3[] outside = { new Vector3(-150.01f, 0, 0), new Vector3(0, 150.01f, 0) };
            foreach (Vector3 p in inside)
                Assert.IsTrue(outer.IsVisible(p), p.ToString());
            foreach (Vector3 p in outside)
                Assert.IsFalse(outer.IsVisible(p), p.ToString());
            Assert.IsTrue(outer.IsVisible(new Vector3(150, 150, 0), new Vector3(160, 150, 0),
                new Vector3(160, 160, 0), new Vector3(150, 160, 0)), "touching the corner");
            outer.alpha = 0;
            Assert.IsFalse(outer.IsVisible(Vector3.zero), "a transparent panel shows nothing");
        }

        [Test]
        public void APanelAffectsTheWidgetsOfItselfAndOfClippingPanelsAboveIt()
        {
            UIPanel outer = Panel("outer", 0);
            UIPanel inner = Add<UIPanel>("inner", outer.transform);
            UIWidget top = Add<UIWidget>("top", outer.transform);
            UIWidget own = Add<UIWidget>("own", inner.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreSame(outer, top.panel);
            Assert.AreSame(inner, own.panel);
            Assert.IsTrue(inner.Affects(own));
            Assert.IsFalse(inner.Affects(top), "no clipping on the way up");
            outer.clipping = UIPanel.PanelClipping.SoftEdges;
            Assert.IsTrue(inner.Affects(top), "through the clipping panel above");
            Assert.IsFalse(outer.Affects(own), "a panel below is not reached");
            Assert.IsFalse(inner.Affects(null));
            own.enabled = false;
            Assert.IsFalse(inner.Affects(own), "a widget without a panel");
        }

        [Test]
        public void ConstrainingPushesContentInsideThePaddedArea()
        {
            UIPanel panel = Panel("panel", 0);
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            Vector3 push = panel.CalculateConstrainOffset(new Vector2(-150, -20), new Vector2(-100, 20));
            Assert.AreEqual(new Vector3(4, 0, 0), push, "the softness pads the left edge");
            panel.padBySoftness = false;
            Assert.AreEqual(Vector3.zero, panel.CalculateConstrainOffset(new Vector2(-150, -20), new Vector2(-100, 20)));
            panel.padBySoftness = true;

            GameObject content = Make("content", panel.transform);
            UIWidget w = Add<UIWidget>("w", content.transform);
            w.SetSize(50, 40);
            Bounds inside = new Bounds(Vector3.zero, new Vector3(50, 40, 0));
            Assert.IsFalse(panel.ConstrainTargetToBounds(content.transform, ref inside, true));
            Assert.AreEqual(Vector3.zero, content.transform.localPosition);
            content.transform.localPosition = new Vector3(-140, 0, 0);
            Assert.IsTrue(panel.ConstrainTargetToBounds(content.transform, true));
            Assert.AreEqual(new Vector3(-121, 0, 0), content.transform.localPosition, "left edge at -146");

            // Not at once: a spring in real time heads for the same place.
            content.transform.localPosition = new Vector3(-140, 0, 0);
            Assert.IsTrue(panel.ConstrainTargetToBounds(content.transform, false));
            UISpringPosition spring = content.GetComponent<UISpringPosition>();
            Assert.AreEqual(new Vector3(-121, 0, 0), spring.target);
            Assert.AreEqual(13, spring.strength);
            Assert.IsTrue(spring.useRealTime);
            Assert.IsFalse(spring.worldSpace);
            Assert.IsTrue(panel.ConstrainTargetToBounds(content.transform, true));
            Assert.IsFalse(spring.enabled, "an immediate move stops the spring");
        }

        [Test]
        public void WithoutClippingTheAreaIsTheScreenAndTheWindowFollowsTheRoot()
        {
            TestGraphics.ResizeMainSurface(480, 240);
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            UIPanel panel = Add<UIPanel>("panel", root.transform);
            UIWidget w = Add<UIWidget>("w", panel.transform);
            w.hideWhenOffScreen = true;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new Vector2(480, 240), panel.GetViewSize());
            Assert.AreEqual(new Vector2(480 * 320 / 240.0f, 320), panel.GetWindowSize());
            Assert.AreEqual(new Vector4(0, 0, 240, 120), panel.batchClipRange, "half the screen");
            Assert.AreEqual(Vector3.zero, panel.GetBatchOffset());

            // A widget hidden off screen is tested against the screen-sized area around the panel.
            Assert.IsTrue(panel.IsVisible(w));
            w.transform.localPosition = new Vector3(300, 0, 0);
            Assert.IsFalse(panel.IsVisible(w));
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsFalse(w.visibleByPanel);

            // While the region moved lately and culling is off, every widget counts as visible.
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.cullWhileScrolling = false;
            panel.SetOffset(1, 0);
            panel.SetOffset(2, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(w.visibleByPanel);
        }
    }
}
