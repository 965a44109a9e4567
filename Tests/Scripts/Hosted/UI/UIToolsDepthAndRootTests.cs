using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIToolsDepthTests : UIControlFixture
    {
        [Test]
        public void AddedWidgetsTakeTheNextFreeDepth()
        {
            GameObject parent = Make("parent", null);
            parent.AddComponent<UIPanel>();
            Assert.AreEqual(0, UITools.NextFreeDepth(parent));
            UIWidget first = UITools.AddWidget<UIWidget>(parent);
            UIWidget second = UITools.AddWidget<UIWidget>(parent);
            Assert.AreEqual(0, first.depth);
            Assert.AreEqual(1, second.depth);
            Assert.AreEqual(100, first.width);
            Assert.AreEqual(100, first.height);
            Assert.AreEqual(Layer, second.gameObject.layer);
            Assert.AreSame(parent.transform, second.transform.parent);

            second.gameObject.AddComponent<BoxCollider>();
            Assert.AreEqual(2, UITools.NextFreeDepth(parent, false));
            Assert.AreEqual(1, UITools.NextFreeDepth(parent, true), "a widget with a collider can be left out");
        }

        [Test]
        public void ASpriteChildIsSlicedOnlyForABorderedSprite()
        {
            GameObject parent = Make("parent", null);
            parent.AddComponent<UIPanel>();
            UISpriteAtlas atlas = Make("atlas", null).AddComponent<UISpriteAtlas>();
            atlas.GetSpriteList().Add(new UISpriteData { name = "framed", width = 16, height = 16, borderLeft = 2 });
            atlas.GetSpriteList().Add(new UISpriteData { name = "plain", width = 16, height = 16 });
            Assert.AreEqual(UIImageWidget.DrawMode.Sliced, UITools.CreateSpriteChild(parent, atlas, "framed").drawMode);
            Assert.AreEqual(UIImageWidget.DrawMode.Stretched, UITools.CreateSpriteChild(parent, atlas, "plain").drawMode);
            UISpriteWidget missing = UITools.CreateSpriteChild(parent, atlas, "missing");
            Assert.AreEqual(UIImageWidget.DrawMode.Stretched, missing.drawMode);
            Assert.AreEqual("missing", missing.spriteName);
            Assert.AreEqual(2, missing.depth);
        }

        [Test]
        public void HitTestDepthsCountThePanelAndSkipDisabledWidgets()
        {
            GameObject holder = Make("holder", null);
            UIPanel panel = holder.AddComponent<UIPanel>();
            panel.depth = 3;
            GameObject group = Make("group", holder.transform);
            Assert.AreEqual(0, UITools.HitTestDepth(group), "no widgets");
            UIWidget a = Make("a", group.transform).AddComponent<UIWidget>();
            UIWidget b = Make("b", group.transform).AddComponent<UIWidget>();
            a.depth = 7;
            b.depth = 4;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(3004, UITools.HitTestDepth(group));
            Assert.AreEqual(3007, UITools.HitTestDepth(a.gameObject));
            a.enabled = false;
            b.enabled = false;
            Assert.AreEqual(int.MaxValue, UITools.HitTestDepth(group));
        }

        [Test]
        public void RenumberingKeepsSharedDepthsShared()
        {
            GameObject holder = Make("holder", null);
            holder.AddComponent<UIPanel>();
            int[] depths = { 5, 5, 9, 20 };
            UIWidget[] widgets = new UIWidget[depths.Length];
            for (int i = 0; i < depths.Length; ++i)
            {
                widgets[i] = Make("w" + i, holder.transform).AddComponent<UIWidget>();
                widgets[i].depth = depths[i];
            }
            TestHost.DrivenFrameLoop(1, Frame);
            UITools.RenumberWidgetDepths(holder);
            int[] renumbered = new int[depths.Length];
            for (int i = 0; i < depths.Length; ++i)
                renumbered[i] = widgets[i].depth;
            CollectionAssert.AreEqual(new[] { 0, 0, 1, 2 }, renumbered);
        }

        [Test]
        public void RaisingPutsTheWidgetsAboveTheRestOfTheirPanel()
        {
            GameObject holder = Make("holder", null);
            holder.AddComponent<UIPanel>();
            UIWidget low = Make("low", holder.transform).AddComponent<UIWidget>();
            GameObject raised = Make("raised", holder.transform);
            UIWidget raisedWidget = raised.AddComponent<UIWidget>();
            UIWidget raisedChild = Make("raised child", raised.transform).AddComponent<UIWidget>();
            UIWidget high = Make("high", holder.transform).AddComponent<UIWidget>();
            low.depth = 0;
            raisedWidget.depth = 1;
            raisedChild.depth = 2;
            high.depth = 3;
            TestHost.DrivenFrameLoop(1, Frame);
            UITools.RaiseDepth(raised);
            Assert.Less(low.depth, high.depth);
            Assert.Less(high.depth, raisedWidget.depth, "raised above the rest");
            Assert.Less(raisedWidget.depth, raisedChild.depth);
            UITools.LowerDepth(raised);
            Assert.Less(raisedChild.depth, low.depth, "lowered below the rest");
        }

        [Test]
        public void ShiftingAPanelObjectChangesOnlyPanels()
        {
            GameObject outer = Make("outer", null);
            UIPanel outerPanel = outer.AddComponent<UIPanel>();
            UIPanel innerPanel = Make("inner", outer.transform).AddComponent<UIPanel>();
            innerPanel.depth = 2;
            UIWidget widget = Make("w", outer.transform).AddComponent<UIWidget>();
            widget.depth = 4;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(1, UITools.ShiftDepth(outer, 10));
            Assert.AreEqual(10, outerPanel.depth);
            Assert.AreEqual(12, innerPanel.depth);
            Assert.AreEqual(4, widget.depth);
            Assert.AreEqual(2, UITools.ShiftDepth(widget.gameObject, 10));
            Assert.AreEqual(14, widget.depth);
            Assert.AreEqual(0, UITools.ShiftDepth(Make("loose", null), 10));
            Assert.AreEqual(0, UITools.ShiftDepth(null, 10));
        }

        UIWidget HalfDrawnWidget(string name)
        {
            GameObject go = Make(name, null);
            go.AddComponent<UIPanel>();
            UIWidget widget = go.AddComponent<UIWidget>();
            widget.pivot = UIPivot.BottomLeft;
            widget.SetSize(80, 40);
            widget.drawRegion = new Vector4(0, 0, 0.5f, 1);
            return widget;
        }

        [Test]
        public void A3DBoxCoversWhatIsDrawnAndA2DBoxTheWholeWidget()
        {
            UIWidget solid = HalfDrawnWidget("solid");
            UITools.AttachWidgetCollider(solid.gameObject);
            BoxCollider box = solid.GetComponent<BoxCollider>();
            Assert.IsNotNull(box, "3D without a 2D input camera");
            Assert.AreEqual(new Vector3(20, 20, 0), box.center);
            Assert.AreEqual(new Vector3(40, 40, 0), box.size);
            Assert.IsTrue(solid.fitColliderToSize);

            Camera flatView = MakeCamera("flat view", true);
            flatView.GetComponent<UICamera>().hitMode = UIHitMode.UI2D;
            UIWidget flat = HalfDrawnWidget("flat");
            UITools.AttachWidgetCollider(flat.gameObject);
            BoxCollider2D flatBox = flat.GetComponent<BoxCollider2D>();
            Assert.IsNotNull(flatBox, "2D for a 2D input camera");
            Assert.IsNull(flat.GetComponent<BoxCollider>());
            Assert.AreEqual(new Vector2(40, 20), flatBox.center);
            Assert.AreEqual(new Vector2(80, 40), flatBox.size);
        }

        [Test]
        public void AnotherKindOfColliderIsLeftAlone()
        {
            UIWidget widget = HalfDrawnWidget("round");
            SphereCollider sphere = widget.gameObject.AddComponent<SphereCollider>();
            Assert.IsNotNull(sphere);
            UITools.AttachWidgetCollider(widget.gameObject);
            Assert.AreEqual(1, widget.GetComponents<Collider>().Length);
            Assert.IsNull(widget.GetComponent<BoxCollider>());
            Assert.IsNull(widget.GetComponent<BoxCollider2D>());
            Assert.IsFalse(widget.fitColliderToSize);
        }
    }

    [TestFixture]
    public class UIToolsRootTests : UIControlFixture
    {
        const int RootLayer = 26;

        [SetUp]
        public void OnlyOurCameras()
        {
            HideOtherCameras();
        }

        static int RootCount()
        {
            return UITools.FindAllOfType<UIScaleRoot>().Length;
        }

        static Camera RootCamera(UIPanel panel)
        {
            return panel.GetComponentInChildren<Camera>();
        }

        [Test]
        public void ASecondCallFindsTheFirstRoot()
        {
            int roots = RootCount();
            UIPanel first = UITools.CreateUIRoot(false, RootLayer);
            UIPanel second = UITools.CreateUIRoot(false, RootLayer);
            Assert.AreSame(first, second);
            Assert.AreEqual(roots + 1, RootCount());
            Assert.AreEqual(1, first.GetComponentsInChildren<Camera>().Length, "one camera");
            Camera camera = RootCamera(first);
            Assert.IsTrue(camera.orthographic);
            Assert.AreEqual(1, camera.orthographicSize);
            Assert.AreEqual(-10, camera.nearClipPlane);
            Assert.AreEqual(10, camera.farClipPlane);
            Assert.AreEqual(1 << RootLayer, camera.cullingMask);
            Assert.IsNotNull(camera.GetComponent<UICamera>());
            Assert.AreEqual("UI Root", first.gameObject.name);
            Assert.AreEqual(UIScaleRoot.ScalingStyle.Flexible, first.GetComponent<UIScaleRoot>().scalingStyle);
            Assert.AreEqual(RootLayer, first.gameObject.layer);

            UIPanel deep = UITools.CreateUIRoot(true, RootLayer);
            Assert.AreNotSame(first, deep, "the other kind makes a second root");
            Assert.AreEqual(roots + 2, RootCount());
            Camera perspective = RootCamera(deep);
            Assert.IsFalse(perspective.orthographic);
            Assert.AreEqual(0.1f, perspective.nearClipPlane, 1e-6f);
            Assert.AreEqual(4, perspective.farClipPlane);
            Assert.AreEqual(new Vector3(0, 0, -700), perspective.transform.localPosition);
            Assert.AreEqual(12, deep.gameObject.name.Length);
            Assert.AreEqual(UIScaleRoot.ScalingStyle.Constrained, deep.GetComponent<UIScaleRoot>().scalingStyle);
            Assert.AreEqual(0, camera.cullingMask & (1 << RootLayer), "the first camera no longer draws the layer");
        }

        // The default layer is the UI layer, for the search as for the new root.
        [Test]
        public void TwoCallsOnTheDefaultLayerMakeOneRootAndOneCamera()
        {
            int roots = RootCount();
            UIPanel first = UITools.CreateUIRoot(false);
            int layer = first.gameObject.layer;
            Assert.AreNotEqual(0, layer, "the UI layer");
            Camera camera = RootCamera(first);
            UIPanel second = UITools.CreateUIRoot(false);
            Assert.AreSame(first, second);
            Assert.AreEqual(roots + 1, RootCount());
            Assert.AreEqual(1, first.GetComponentsInChildren<UICamera>().Length, "one input camera");
            Assert.AreEqual(1 << layer, camera.cullingMask, "the first camera still draws the layer");
        }

        [Test]
        public void TheCameraClearsDepthAfterACameraThatClearsAndComesAboveIt()
        {
            Camera main = Make("main", null).AddComponent<Camera>();
            main.clearFlags = CameraClearFlags.Skybox;
            main.depth = 4;
            main.cullingMask = -1;
            UIPanel panel = UITools.CreateUIRoot(false, RootLayer);
            Camera camera = RootCamera(panel);
            Assert.AreEqual(CameraClearFlags.Depth, camera.clearFlags);
            Assert.AreEqual(5, camera.depth);
            Assert.AreEqual(~(1 << RootLayer), main.cullingMask, "the UI layer is drawn by the UI camera only");
        }

        [Test]
        public void WithoutAnyCameraTheUICameraClearsAndHasDepthZero()
        {
            Camera[] cameras = UITools.FindAllOfType<Camera>();
            foreach (Camera other in cameras)
                other.gameObject.SetActive(false);
            try
            {
                Assert.AreEqual(0, UITools.FindAllOfType<Camera>().Length);
                UIPanel panel = UITools.CreateUIRoot(false, RootLayer);
                Camera camera = RootCamera(panel);
                Assert.AreEqual(0, camera.depth);
                Assert.AreEqual(CameraClearFlags.Color, camera.clearFlags);
            }
            finally
            {
                foreach (Camera other in cameras)
                    other.gameObject.SetActive(true);
            }
        }

        [Test]
        public void ContentIsMovedUnderThePanelOrGetsItsOwn()
        {
            GameObject top = Make("content top", null);
            GameObject leaf = Make("content leaf", top.transform);
            leaf.layer = 3;
            top.transform.localPosition = new Vector3(9, 9, 9);
            UIPanel panel = UITools.CreateUIRoot(leaf.transform, false, RootLayer);
            Assert.AreSame(panel.transform, top.transform.parent);
            Assert.AreEqual(Vector3.zero, top.transform.localPosition);
            Assert.AreEqual(RootLayer, leaf.layer, "the layer of the panel below it");

            // A root whose panel sits on a child: content already under it gets a panel of its own.
            GameObject rootObject = Make("hand-made root", null);
            rootObject.layer = RootLayer + 1;
            rootObject.AddComponent<UIScaleRoot>();
            GameObject panelObject = Make("panel", rootObject.transform);
            UIPanel inner = panelObject.AddComponent<UIPanel>();
            Camera view = Make("view", rootObject.transform).AddComponent<Camera>();
            view.orthographic = true;
            view.gameObject.AddComponent<UICamera>();
            GameObject beside = Make("beside", rootObject.transform);
            UIPanel own = UITools.CreateUIRoot(beside.transform, false, RootLayer + 1);
            Assert.AreNotSame(inner, own);
            Assert.AreSame(rootObject, own.gameObject, "on the tree's top");
            Assert.AreSame(rootObject.transform, beside.transform.parent, "not moved");
        }
    }
}
