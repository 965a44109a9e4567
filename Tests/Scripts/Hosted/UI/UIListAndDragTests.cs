using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIColumnLayoutTests : UIControlFixture
    {
        // Children centred on their origins, of the given widths and heights.
        UIColumnLayout Table(int columns, params int[] sizes)
        {
            UIColumnLayout table = Add<UIColumnLayout>("table", null);
            table.columnCount = columns;
            for (int i = 0; i < sizes.Length / 2; ++i)
                Add<UIWidget>("cell " + i, table.transform).SetSize(sizes[2 * i], sizes[2 * i + 1]);
            return table;
        }

        static Vector2 At(UIColumnLayout table, int i)
        {
            Vector3 p = table.transform.GetChild(i).localPosition;
            return new Vector2(p.x, p.y);
        }

        [Test]
        public void ColumnsAreAsWideAsTheirWidestCellAndRowsGoDownOrUp()
        {
            UIColumnLayout table = Table(2, 10, 10, 20, 10, 30, 10);
            table.Relayout();
            // Column 0 holds the 10 and 30 wide cells: 30 wide; child 1 starts at 30.
            Assert.AreEqual(new Vector2(5, -5), At(table, 0));
            Assert.AreEqual(new Vector2(40, -5), At(table, 1));
            Assert.AreEqual(new Vector2(15, -15), At(table, 2));
            table.rowDirection = UIColumnLayout.Direction.Up;
            table.Relayout();
            Assert.AreEqual(new Vector2(5, 5), At(table, 0));
            Assert.AreEqual(new Vector2(15, 15), At(table, 2));

            UIColumnLayout row = Table(0, 10, 10, 20, 10, 30, 10);
            row.Relayout();
            Assert.AreEqual(new Vector2(5, -5), At(row, 0));
            Assert.AreEqual(new Vector2(20, -5), At(row, 1));
            Assert.AreEqual(new Vector2(45, -5), At(row, 2), "column count 0: one row");
        }

        [Test]
        public void ACentredCellPivotAndPaddingPlaceEachChildInItsCell()
        {
            UIColumnLayout table = Table(2, 10, 10, 20, 20, 30, 10);
            table.cellPivot = UIPivot.Center;
            table.cellPadding = new Vector2(2, 3);
            table.Relayout();
            // x: 5 - (lerp(0, 10 - 30, 0.5) - 2) = 17; the second column starts at 30 + 2 x 2 = 34.
            // y: row 0 is 20 tall: -5 + (lerp(10 - 20, 0, 0.5) - 3) = -13; row 1 starts at 20 + 2 x 3 = 26.
            Assert.AreEqual(new Vector2(17, -13), At(table, 0));
            Assert.AreEqual(new Vector2(46, -13), At(table, 1));
            Assert.AreEqual(new Vector2(17, -34), At(table, 2));
        }

        [Test]
        public void RequestsInOneFrameLayOutOnceInTheLateUpdate()
        {
            UIColumnLayout table = Table(2, 10, 10);
            int layouts = 0;
            table.onLayoutDone = () => ++layouts;
            Frames(Frame);
            Assert.AreEqual(1, layouts, "the start");
            Assert.IsFalse(table.enabled);
            table.relayoutRequested = true;
            table.relayoutRequested = true;
            table.relayoutRequested = true;
            Assert.AreEqual(1, layouts, "nothing before the late update");
            Frames(Frame * 2);
            Assert.AreEqual(2, layouts);
            Assert.IsFalse(table.enabled);
        }
    }

    // A horizontal view whose clip region (200, 0, 100, 100) is centred on the middle of five children 100
    // apart, at 0 to 400.
    [TestFixture]
    public class UIRecyclingListTests : UIScrollFixture
    {
        UIScrollArea view;
        UIRecyclingList list;
        readonly List<string> shown = new List<string>();

        [SetUp]
        public void MakeList()
        {
            view = View("view", UIScrollArea.Movement.Horizontal);
            view.panel.clipRegion = new Vector4(200, 0, 100, 100);
            list = Add<UIRecyclingList>("list", view.transform);
            list.hideOutside = false;
            for (int i = 0; i < 5; ++i)
                Content(list.transform, 40 * (4 - i), 0, 100, 100).name = "item " + i;
            shown.Clear();
            list.onItemShown = (go, index, real) => shown.Add(go.name + ":" + index + ":" + real);
        }

        Transform Item(int i)
        {
            return list.transform.GetChild(i);
        }

        [Test]
        public void ChildrenThatPassTheLeftEndMoveToTheRightAndTakeTheirIndex()
        {
            Frames(Frame);
            Assert.AreEqual(new Vector3(400, 0, 0), Item(0).localPosition, "ordered by x: the first child is the last");
            Assert.AreEqual(new Vector3(0, 0, 0), Item(4).localPosition);
            Assert.AreEqual(5, shown.Count, "the first pass fills every child");
            shown.Clear();

            view.MoveByLocalOffset(new Vector3(-300, 0, 0));
            Assert.AreEqual(new Vector3(500, 0, 0), Item(4).localPosition);
            Assert.AreEqual(new Vector3(600, 0, 0), Item(3).localPosition);
            Assert.AreEqual(new Vector3(700, 0, 0), Item(2).localPosition);
            Assert.AreEqual(new Vector3(400, 0, 0), Item(0).localPosition, "inside the window: stays");
            Assert.AreEqual("5", Item(4).name);
            Assert.AreEqual("7", Item(2).name);
            CollectionAssert.AreEquivalent(new[] { "item 4:0:5", "item 3:1:6", "item 2:2:7" }, shown);
            Assert.IsTrue(view.constrainToPanel);
        }

        [Test]
        public void BoundedIndicesRefuseTheMoveAndFreeTheView()
        {
            list.firstIndex = 0;
            list.lastIndex = 4;
            Frames(Frame);
            view.MoveByLocalOffset(new Vector3(-300, 0, 0));
            Assert.AreEqual(new Vector3(0, 0, 0), Item(4).localPosition);
            Assert.AreEqual("item 4", Item(4).name);
            Assert.IsFalse(view.constrainToPanel, "the view may move past the content");
        }

        [Test]
        public void ChildrenOutsideTheWindowHideUnlessPressed()
        {
            list.hideOutside = true;
            Frames(Frame);
            UICamera.mousePointers[0].pressedObject = Item(1).gameObject;
            try
            {
                // The window is 450 - 100 .. 550 + 100 after the move.
                view.MoveByLocalOffset(new Vector3(-300, 0, 0));
                Assert.IsTrue(Item(0).gameObject.activeSelf, "400 is inside: active");
                Assert.IsTrue(Item(1).gameObject.activeSelf, "300 is outside but pressed");
                Assert.IsTrue(Item(4).gameObject.activeSelf, "500");
                Assert.IsFalse(Item(2).gameObject.activeSelf, "700 is outside");
            }
            finally
            {
                UICamera.mousePointers[0].pressedObject = null;
            }
        }

        [Test]
        public void ADestroyedListLeavesThePanelsSlot()
        {
            Frames(Frame);
            NerraEngine.Object.DestroyImmediate(list);
            Assert.IsNull(view.panel.onClipMove, "its handler left with it");
            view.MoveByLocalOffset(new Vector3(-300, 0, 0));
            Assert.AreEqual("item 4", view.transform.GetChild(0).GetChild(4).name, "nothing wrapped");

            // A handler someone else set later stays.
            UIRecyclingList second = view.transform.GetChild(0).gameObject.AddComponent<UIRecyclingList>();
            Frames(Frame);
            int calls = 0;
            view.panel.onClipMove = p => ++calls;
            NerraEngine.Object.DestroyImmediate(second);
            view.MoveByLocalOffset(new Vector3(-10, 0, 0));
            Assert.AreEqual(1, calls);
        }
    }

    // Items under a grid, dragged by notifications on the current pointer (touch id 1).
    [TestFixture]
    public class UIDraggableItemTests : UIControlFixture
    {
        UIGridLayout grid;

        UIDraggableItem Item(string name)
        {
            if (grid == null)
                grid = Add<UIGridLayout>("grid", null);
            UIDraggableItem item = Add<UIDraggableItem>(name, grid.transform);
            return item;
        }

        MouseOrTouch Touch(GameObject go, int id, Vector2 total)
        {
            MouseOrTouch pointer = PointAt(go, go);
            pointer.totalDelta = total;
            UICamera.currentPointerId = id;
            return pointer;
        }

        static readonly object[] Starts =
        {
            new object[] { UIDraggableItem.Restriction.Horizontal, 3f, 5f, false },
            new object[] { UIDraggableItem.Restriction.Horizontal, 5f, 5f, true },
            new object[] { UIDraggableItem.Restriction.Horizontal, 5f, 3f, true },
            new object[] { UIDraggableItem.Restriction.Vertical, 3f, 5f, true },
            new object[] { UIDraggableItem.Restriction.Vertical, 5f, 5f, true },
            new object[] { UIDraggableItem.Restriction.Vertical, 5f, 3f, false },
            new object[] { UIDraggableItem.Restriction.Vertical, float.NaN, 3f, true },
            new object[] { UIDraggableItem.Restriction.PressAndHold, 5f, 5f, false },
        };

        [TestCaseSource("Starts")]
        public void TheRestrictionDecidesWhichFirstMovesStartADrag(UIDraggableItem.Restriction restriction, float x,
            float y, bool starts)
        {
            UIDraggableItem item = Item("item");
            item.restriction = restriction;
            Frames(Frame);
            Touch(item.gameObject, 1, new Vector2(x, y));
            Send(item.gameObject, "NotifyDragStart", null);
            Assert.AreEqual(starts, item.dragging);
        }

        void Drag(UIDraggableItem item, Vector2 delta, GameObject over)
        {
            Touch(item.gameObject, 1, delta);
            Send(item.gameObject, "NotifyPress", true);
            Send(item.gameObject, "NotifyDragStart", null);
            Send(item.gameObject, "NotifyDrag", delta);
            UICamera.hoveredObject = over;
            Send(item.gameObject, "NotifyDragEnd", null);
            Send(item.gameObject, "NotifyPress", false);
        }

        [Test]
        public void ADropGoesIntoAContainerAtZeroDepthOrBackIntoItsGrid()
        {
            UIDraggableItem first = Item("a");
            UIDraggableItem second = Item("b");
            UIDropContainer box = Add<UIDropContainer>("box", null);
            GameObject floor = Make("floor", null);
            second.gameObject.AddComponent<BoxCollider>();
            Frames(Frame);
            Assert.AreEqual(new Vector3(200, 0, 0), second.transform.localPosition);

            second.transform.localPosition = new Vector3(200, 0, 5);
            Touch(second.gameObject, 1, new Vector2(6, 0));
            Send(second.gameObject, "NotifyDragStart", null);
            Assert.IsFalse(second.GetComponent<Collider>().enabled, "the collider is off during the drag");
            Assert.AreEqual(0, second.transform.localPosition.z);
            Send(second.gameObject, "NotifyDrag", new Vector2(30, 40));
            Assert.AreEqual(new Vector3(230, 40, 0), second.transform.localPosition, "a scale of 1 without a root");
            UICamera.hoveredObject = box.gameObject;
            Send(second.gameObject, "NotifyDragEnd", null);
            Assert.AreSame(box.transform, second.transform.parent);
            Assert.AreEqual(0, second.transform.localPosition.z);
            Assert.IsTrue(second.GetComponent<Collider>().enabled);

            Drag(first, new Vector2(70, -20), floor);
            Assert.AreSame(grid.transform, first.transform.parent, "back under its grid");
            Assert.AreEqual(new Vector3(70, -20, 0), first.transform.localPosition, "where it was released");
            Frames(Frame);
            Assert.AreEqual(new Vector3(0, 0, 0), first.transform.localPosition, "arranged into its slot");
        }

        [Test]
        public void ADraggedCloneTakesTheNormalColourAndIsDestroyedOnRelease()
        {
            UIDraggableItem source = Item("source");
            source.cloneOnDrag = true;
            source.gameObject.AddComponent<UIWidget>();
            UIStateColor tint = source.gameObject.AddComponent<UIStateColor>();
            Frames(Frame);
            tint.baseColor = new Color(0.2f, 0.4f, 0.6f, 1);
            tint.state = UIStateColor.State.Pressed;
            Vector3 home = source.transform.localPosition;

            MouseOrTouch pointer = Touch(source.gameObject, 1, new Vector2(5, 0));
            Send(source.gameObject, "NotifyDragStart", null);
            GameObject clone = pointer.draggedObject;
            Assert.IsNotNull(clone);
            Assert.AreNotSame(source.gameObject, clone);
            UIDraggableItem copy = clone.GetComponent<UIDraggableItem>();
            Assert.IsTrue(copy.dragging);
            Assert.IsFalse(source.dragging);
            AssertColor(new Color(0.2f, 0.4f, 0.6f, 1), clone.GetComponent<UIStateColor>().baseColor, 1e-4f, "normal colour");
            Send(clone, "NotifyDrag", new Vector2(50, 0));
            Send(clone, "NotifyDragEnd", null);
            Frames(Frame);
            Assert.IsTrue(clone == null, "destroyed on release");
            Assert.AreEqual(home, source.transform.localPosition);
            Assert.AreSame(grid.transform, source.transform.parent);
        }

        [Test]
        public void TheScrollForwarderIsOffDuringTheDragAndBackAfterTheReleaseFrame()
        {
            UIDraggableItem item = Item("item");
            UIScrollAreaForwarder forwarder = item.gameObject.AddComponent<UIScrollAreaForwarder>();
            UIColumnLayout table = Add<UIColumnLayout>("table", null);
            item.transform.parent = table.transform;
            Frames(Frame);
            Touch(item.gameObject, 1, new Vector2(5, 0));
            Send(item.gameObject, "NotifyDragStart", null);
            Assert.IsFalse(forwarder.enabled);
            Assert.IsTrue(table.enabled, "the table is asked to lay out again");
            Frames(Frame);
            Assert.IsFalse(table.enabled);
            Send(item.gameObject, "NotifyDragEnd", null);
            Assert.IsFalse(forwarder.enabled, "not within the release");
            Frames(Frame);
            Assert.IsTrue(forwarder.enabled);

            // A forwarder destroyed before the frame ends is left alone.
            Touch(item.gameObject, 1, new Vector2(5, 0));
            Send(item.gameObject, "NotifyDragStart", null);
            Send(item.gameObject, "NotifyDragEnd", null);
            NerraEngine.Object.DestroyImmediate(forwarder);
            Frames(Frame);
            Assert.IsFalse(item.dragging);
        }

        [Test]
        public void ASecondTouchNeitherMovesNorEndsTheDrag()
        {
            UIDraggableItem item = Item("item");
            Frames(Frame);
            Touch(item.gameObject, 1, new Vector2(5, 0));
            Send(item.gameObject, "NotifyDragStart", null);
            Vector3 at = item.transform.localPosition;
            Touch(item.gameObject, 2, new Vector2(5, 0));
            Send(item.gameObject, "NotifyDrag", new Vector2(30, 0));
            Send(item.gameObject, "NotifyDragEnd", null);
            Assert.AreEqual(at, item.transform.localPosition);
            Assert.IsTrue(item.dragging);
        }

        [Test]
        public void TheLastEnabledDragLayerLiftsTheItem()
        {
            UIDraggableItem item = Item("item");
            Frames(Frame);
            Touch(item.gameObject, 1, new Vector2(5, 0));
            Send(item.gameObject, "NotifyDragStart", null);
            Assert.AreSame(grid.transform, item.transform.parent, "no layer: it stays");
            item.StopDragging(null);

            UIDragLayerRoot early = Add<UIDragLayerRoot>("early", null);
            UIDragLayerRoot late = Add<UIDragLayerRoot>("late", null);
            Assert.AreSame(late.transform, UIDragLayerRoot.root);
            Touch(item.gameObject, 1, new Vector2(5, 0));
            Send(item.gameObject, "NotifyDragStart", null);
            Assert.AreSame(late.transform, item.transform.parent);
            item.StopDragging(null);
            late.enabled = false;
            Assert.IsNull(UIDragLayerRoot.root, "the earlier layer does not come back");
            early.enabled = false;
        }

        [Test]
        public void HoldingStartsTheDragInTheFirstFramePastTheDelay()
        {
            UIDraggableItem item = Item("item");
            item.restriction = UIDraggableItem.Restriction.PressAndHold;
            item.pressAndHoldDelay = 0.075f;
            Frames(Frame);
            Touch(item.gameObject, 1, new Vector2(20, 0));
            Send(item.gameObject, "NotifyPress", true);
            Send(item.gameObject, "NotifyDragStart", null);
            Assert.IsFalse(item.dragging, "moving does not start it");
            Frames(Frame);
            Assert.IsFalse(item.dragging, "0.05 s held");
            Frames(Frame);
            Assert.IsTrue(item.dragging, "0.1 s held");
        }
    }

    // Movers and resizers on a camera whose one pixel is half a unit.
    [TestFixture]
    public class UIDragMoverTests : UIScrollFixture
    {
        [SetUp]
        public void HalfUnitPixels()
        {
            eye.orthographicSize = eye.pixelHeight * 0.25f;
        }

        UIDragMover Mover(Transform target)
        {
            UIDragMover mover = Add<UIDragMover>("handle", null);
            mover.target = target;
            return mover;
        }

        void Press(UIDragMover mover)
        {
            MouseOrTouch pointer = PointAt(mover.gameObject, mover.gameObject);
            pointer.position = At(0, 0);
            UICamera.currentCamera = eye;
            UICamera.lastHitPoint = Vector3.zero;
            Send(mover.gameObject, "NotifyPress", true);
            Send(mover.gameObject, "NotifyDrag", Vector2.zero);
        }

        void DragBy(UIDragMover mover, float x, float y)
        {
            MouseOrTouch pointer = UICamera.currentPointer;
            pointer.position += new Vector2(x, y);
            Send(mover.gameObject, "NotifyDrag", new Vector2(x, y));
        }

        [Test]
        public void InsideAPanelTheTargetStaysOnWholeUnitsWithoutLosingDistance()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget content = Add<UIWidget>("content", panel.transform);
            UIDragMover mover = Mover(content.transform);
            mover.panelRegion = panel;
            mover.dragStyle = UIDragMover.DragStyle.None;
            Press(mover);
            Assert.AreEqual(Vector3.zero, content.transform.localPosition, "the first step only records");
            float[] expected = { 2, 3, 4, 6 };
            for (int i = 0; i < expected.Length; ++i)
            {
                DragBy(mover, 3, 3);
                Vector3 p = content.transform.localPosition;
                Assert.AreEqual(expected[i], p.x, "x after step " + i);
                Assert.AreEqual(expected[i], p.y, "y after step " + i);
            }
        }

        [Test]
        public void ConfinedContentPassesTheEdgeWithASpringAndStopsWithout()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 200, 200);
            UIWidget content = Add<UIWidget>("content", panel.transform);
            content.SetSize(100, 100);
            UIDragMover mover = Mover(content.transform);
            mover.constrainToPanel = true;
            Press(mover);
            DragBy(mover, 160, 0);
            Assert.AreEqual(80, content.transform.localPosition.x, "past the edge at 50");
            Send(mover.gameObject, "NotifyPress", false);
            UISpringPosition spring = content.GetComponent<UISpringPosition>();
            Assert.IsNotNull(spring, "the release springs back");
            Assert.AreEqual(13, spring.strength);
            Assert.AreEqual(50, spring.target.x, 1e-3f);
            Frames(2);
            Assert.AreEqual(50, content.transform.localPosition.x, 0.01f);

            mover.dragStyle = UIDragMover.DragStyle.None;
            Press(mover);
            DragBy(mover, -60, 0);
            Send(mover.gameObject, "NotifyPress", false);
            Frames(0.5f);
            Assert.AreEqual(20, content.transform.localPosition.x, "no momentum: it stays where released");
        }

        [Test]
        public void ATargetWithoutAPanelTurnsConfinementOff()
        {
            UIDragMover mover = Mover(Make("free", null).transform);
            mover.constrainToPanel = true;
            Press(mover);
            Assert.IsFalse(mover.constrainToPanel);
        }

        [Test]
        public void TheWheelAddsAgainstItsMomentumSetting()
        {
            UIDragMover mover = Mover(Make("free", null).transform);
            mover.scrollWheelMomentum = new Vector3(0, 10, 0);
            mover.NotifyScroll(1);
            Assert.AreEqual(new Vector3(0, -0.5f, 0), mover.currentScroll);
        }

        [Test]
        public void AResizerFromItsDragStartKeepsTheOppositeCorner()
        {
            UIWidget window = Add<UIWidget>("window", null);
            window.SetSize(200, 100);
            UIDragResizer handle = Add<UIDragResizer>("corner", null);
            handle.target = window;
            // The current ray runs from the current camera through the current pointer: an orthographic camera
            // looking along +z makes it the ray along z through the pointer's world point.
            Camera eye = Add<Camera>("resizer eye", null);
            eye.orthographic = true;
            eye.orthographicSize = 200;
            eye.transform.position = new Vector3(0, 0, -10);
            UICamera.currentCamera = eye;
            UICamera.currentPointer = new MouseOrTouch();
            System.Action<float, float> rayThrough = (x, y) =>
            {
                Vector3 screen = eye.WorldToScreenPoint(new Vector3(x, y, 0));
                UICamera.currentPointer.position = new Vector2(screen.x, screen.y);
            };
            rayThrough(100, -50);
            Send(handle.gameObject, "NotifyDragStart", null);
            rayThrough(150, -80);
            Send(handle.gameObject, "NotifyDrag", new Vector2(50, -30));
            Assert.AreEqual(250, window.width);
            Assert.AreEqual(130, window.height);
            Vector3 topLeft = window.worldCornerPoints[1];
            Assert.AreEqual(-100, topLeft.x, 1e-3f);
            Assert.AreEqual(50, topLeft.y, 1e-3f);
            rayThrough(100, -50);
            Send(handle.gameObject, "NotifyDrag", new Vector2(-50, 30));
            Assert.AreEqual(200, window.width);
            Assert.AreEqual(100, window.height);
            Send(handle.gameObject, "NotifyDragEnd", null);
        }
    }
}
