using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIGridLayoutTests : UIControlFixture
    {
        UIGridLayout Grid(int children)
        {
            UIGridLayout grid = Add<UIGridLayout>("grid", null);
            for (int i = 0; i < children; ++i)
                Make("child " + i, grid.transform);
            return grid;
        }

        static Vector3 At(UIGridLayout grid, int i)
        {
            return grid.transform.GetChild(i).localPosition;
        }

        static readonly object[] Layouts =
        {
            new object[] { UIGridLayout.Arrangement.Horizontal, UIPivot.TopLeft,
                new[] { 0f, 0, 200, 0, 400, 0, 0, -200, 200, -200, 400, -200, 0, -400 } },
            new object[] { UIGridLayout.Arrangement.Horizontal, UIPivot.Center,
                new[] { -200f, 200, 0, 200, 200, 200, -200, 0, 0, 0, 200, 0, -200, -200 } },
            new object[] { UIGridLayout.Arrangement.Vertical, UIPivot.TopLeft,
                new[] { 0f, 0, 0, -200, 0, -400, 200, 0, 200, -200, 200, -400, 400, 0 } },
        };

        [TestCaseSource("Layouts")]
        public void SevenChildrenThreeToALine(UIGridLayout.Arrangement arrangement, UIPivot pivot, float[] expected)
        {
            UIGridLayout grid = Grid(7);
            grid.itemsPerLine = 3;
            grid.arrangement = arrangement;
            grid.pivot = pivot;
            grid.Arrange();
            for (int i = 0; i < 7; ++i)
                Assert.AreEqual(new Vector3(expected[2 * i], expected[2 * i + 1], 0), At(grid, i), "child " + i);
        }

        [Test]
        public void CellSnapKeepsTheOrderAndOnlySnapsHalvesToEven()
        {
            UIGridLayout grid = Grid(3);
            grid.arrangement = UIGridLayout.Arrangement.CellSnap;
            grid.sorting = UIGridLayout.Sorting.Horizontal;
            grid.transform.GetChild(0).localPosition = new Vector3(300, -300, 4);
            grid.transform.GetChild(1).localPosition = new Vector3(100, 90, 0);
            grid.transform.GetChild(2).localPosition = new Vector3(-310, 500, 0);
            grid.Arrange();
            Assert.AreEqual(new Vector3(400, -400, 4), At(grid, 0), "1.5 and -1.5 round to 2 and -2, z kept");
            Assert.AreEqual(new Vector3(0, 0, 0), At(grid, 1), "0.5 rounds to 0");
            Assert.AreEqual(new Vector3(-400, 400, 0), At(grid, 2));
            Assert.AreEqual(grid.transform.GetChild(0), grid.CollectChildren()[0], "not sorted");
        }

        [Test]
        public void GlidingSpringsOnlyTheChildrenOutsideTheirCellsOnRealTime()
        {
            UIGridLayout grid = Grid(3);
            Frames(Frame);
            Assert.IsFalse(grid.enabled, "the first layout ran and the grid rests");
            Assert.AreEqual(new Vector3(400, 0, 0), At(grid, 2));
            grid.transform.GetChild(2).localPosition = new Vector3(50, 50, 0);
            grid.glideIntoPlace = true;
            grid.arrangeRequested = true;
            Frames(Frame);
            Assert.IsNull(grid.transform.GetChild(0).GetComponent<UISpringPosition>(), "already in its cell");
            Assert.IsNull(grid.transform.GetChild(1).GetComponent<UISpringPosition>());
            UISpringPosition spring = grid.transform.GetChild(2).GetComponent<UISpringPosition>();
            Assert.IsNotNull(spring);
            Assert.IsTrue(spring.useRealTime);
            Assert.IsTrue(spring.updateScrollPane);
            Assert.AreEqual(15, spring.strength);
            Frames(2);
            Assert.AreEqual(400, At(grid, 2).x, 1e-3f, "arrived with the game paused");
            Assert.AreEqual(0, At(grid, 2).y, 1e-3f);
        }

        [Test]
        public void RequestsLayOutOncePerFrameAndForeignChildrenAreRefused()
        {
            UIGridLayout grid = Grid(2);
            int arranged = 0;
            grid.onArranged = () => ++arranged;
            Frames(Frame);
            Assert.AreEqual(1, arranged, "the start");
            grid.arrangeRequested = true;
            grid.arrangeRequested = true;
            Frames(Frame * 2);
            Assert.AreEqual(2, arranged, "two requests, one layout");

            Transform stranger = Make("stranger", null).transform;
            stranger.localPosition = new Vector3(7, 7, 0);
            grid.transform.GetChild(1).localPosition = new Vector3(9, 9, 0);
            Assert.IsFalse(grid.RemoveChild(stranger));
            Assert.AreEqual(new Vector3(9, 9, 0), At(grid, 1), "nothing moved");
            Assert.AreEqual(new Vector3(7, 7, 0), stranger.localPosition);
            Assert.IsTrue(grid.RemoveChild(grid.transform.GetChild(0)));
            Assert.AreEqual(Vector3.zero, At(grid, 1), "the rest close up");
        }

        [Test]
        public void ClampingMovesTheGridIntoItsPanelAtOnce()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 400, 400);
            UIGridLayout grid = Add<UIGridLayout>("grid", panel.transform);
            for (int i = 0; i < 2; ++i)
                Add<UIWidget>("cell " + i, grid.transform).SetSize(100, 100);
            grid.transform.localPosition = new Vector3(300, 0, 0);
            grid.clampToPanel = true;
            grid.Arrange();
            // Cells at x 0 and 200, 100 wide: -50..250 from the grid, which must end by 200.
            Assert.AreEqual(-50, grid.transform.localPosition.x, 1e-3f);
            Assert.IsNull(grid.GetComponent<UISpringPosition>(), "no spring");
        }
    }

    // A horizontal view 100 wide at the origin whose content holds three children at x 0, 100 and 200.
    [TestFixture]
    public class UIScrollSnapTests : UIScrollFixture
    {
        UIScrollArea view;
        UIScrollSnap snap;
        readonly List<GameObject> centred = new List<GameObject>();

        void MakeView(bool grid)
        {
            view = View("view", UIScrollArea.Movement.Horizontal);
            view.transform.localPosition = new Vector3(0, 7, 0);
            GameObject content = Make("content", view.transform);
            for (int i = 0; i < 3; ++i)
            {
                UIWidget item = Content(content.transform, 100 * i, 0, 80, 80);
                item.name = "item " + i;
            }
            if (grid)
            {
                UIGridLayout layout = content.AddComponent<UIGridLayout>();
                layout.slotWidth = 100;
                layout.sorting = UIGridLayout.Sorting.Horizontal;
            }
            snap = content.AddComponent<UIScrollSnap>();
            centred.Clear();
            snap.onCenter = go => centred.Add(go);
            Frames(Frame);
            centred.Clear();
        }

        Transform Item(int i)
        {
            return snap.transform.GetChild(i);
        }

        float TargetX()
        {
            return view.GetComponent<UIPanelMover>().targetPosition.x;
        }

        [Test]
        public void AFlickCentresTheChildItsPredictedStopIsNearest()
        {
            MakeView(false);
            // The pick lies 35 x 0.06 x (1 - 0.991^1000) / -ln 0.991 x 0.01 = 2.32 x the momentum behind the centre.
            view.momentum = new Vector3(-86, 0, 0);
            snap.Recenter();
            Assert.AreEqual(Item(2).gameObject, snap.centeredObject);
            Assert.AreEqual(-200, TargetX(), 1e-3f);
            Assert.AreEqual(7, view.GetComponent<UIPanelMover>().targetPosition.y, "a horizontal view keeps its y");
            Assert.AreEqual(8, view.GetComponent<UIPanelMover>().stiffness);
            Assert.AreEqual(new[] { Item(2).gameObject }, centred.ToArray());

            Item(2).gameObject.SetActive(false);
            snap.Recenter();
            Assert.AreEqual(Item(1).gameObject, snap.centeredObject, "an inactive child is never chosen");
        }

        static readonly object[] Pages =
        {
            new object[] { 0, -60f, 1 },
            new object[] { 0, -40f, 0 },
            new object[] { 2, -60f, 2 },
            new object[] { 0, 60f, 0 },
            new object[] { 1, 60f, 0 },
        };

        [TestCaseSource("Pages")]
        public void ASlowDragPastTheThresholdPagesInTheGridsOrder(int from, float drag, int to)
        {
            MakeView(true);
            snap.nextPageThreshold = 50;
            // The view sits on item "from", so that item is the nearest.
            view.transform.localPosition = new Vector3(-100 * from, 7, 0);
            view.panel.SetOffset(100 * from, 0);
            snap.CenterOn(Item(from));
            PointAt(view.gameObject, view.gameObject).totalDelta = new Vector2(drag, 0);
            snap.Recenter();
            Assert.AreEqual(Item(to).gameObject, snap.centeredObject);
            Assert.AreEqual(-100 * to, TargetX(), 1e-3f);
        }

        [Test]
        public void PagingWithoutASortedGridWarnsAndTakesTheNearest()
        {
            MakeView(true);
            snap.GetComponent<UIGridLayout>().sorting = UIGridLayout.Sorting.None;
            snap.nextPageThreshold = 50;
            snap.CenterOn(Item(0));
            PointAt(view.gameObject, view.gameObject).totalDelta = new Vector2(-60, 0);
            TestHost.BeginLogCapture();
            snap.Recenter();
            string[] log = TestHost.EndLogCapture();
            string[] own = System.Array.FindAll(log, line => line.Contains("grid"));
            Assert.AreEqual(1, own.Length, string.Join("\n", log));
            Assert.AreEqual(Item(0).gameObject, snap.centeredObject);
        }

        [Test]
        public void ContentWithoutChildrenCentresNothing()
        {
            UIScrollArea empty = View("empty", UIScrollArea.Movement.Horizontal);
            UIScrollSnap bare = Add<UIScrollSnap>("content", empty.transform);
            int calls = 0;
            bare.onCenter = go => ++calls;
            Frames(Frame);
            bare.Recenter();
            Assert.AreEqual(0, calls);
            Assert.IsNull(empty.GetComponent<UIPanelMover>());
            Assert.AreSame(bare, empty.centering, "the snap hooked itself in");
        }

        [Test]
        public void AClickCentresItsItemUnlessTheSnapIsDisabled()
        {
            MakeView(false);
            Item(1).gameObject.AddComponent<UISnapOnClick>();
            snap.enabled = false;
            Send(Item(1).gameObject, "NotifyClick", null);
            Assert.AreEqual(0, TargetX(), "a disabled snap does nothing");
            snap.enabled = true;
            Send(Item(1).gameObject, "NotifyClick", null);
            Assert.AreEqual(-100, TargetX(), 1e-3f);

            // Inside a clipping panel without a snap or a view both axes move, at strength 6.
            UIPanel plain = Add<UIPanel>("plain", null);
            plain.clipping = UIPanel.PanelClipping.SoftEdges;
            Transform item = Make("item", plain.transform).transform;
            item.localPosition = new Vector3(30, -40, 0);
            item.gameObject.AddComponent<UISnapOnClick>();
            Send(item.gameObject, "NotifyClick", null);
            UIPanelMover mover = plain.GetComponent<UIPanelMover>();
            Assert.AreEqual(new Vector3(-30, 40, 0), mover.targetPosition);
            Assert.AreEqual(6, mover.stiffness);
        }
    }

    // A camera of 400 x 400 pixels over content 2000 wide and high.
    [TestFixture]
    public class UICameraDraggerTests : UIScrollFixture
    {
        [Test]
        public void WithoutAContentRootTheDraggerLogsAndStops()
        {
            TestHost.BeginLogCapture();
            UICameraDragger dragger = eye.gameObject.AddComponent<UICameraDragger>();
            Frames(Frame);
            string[] log = TestHost.EndLogCapture();
            string[] own = System.Array.FindAll(log, line => line.Contains("camera dragger"));
            Assert.AreEqual(1, own.Length, string.Join("\n", log));
            StringAssert.StartsWith("eye", own[0], "the object's path leads");
            Assert.IsFalse(dragger.enabled);
        }

        UICameraDragger Dragger(UIScrollArea.DragStyle style)
        {
            GameObject root = Make("map", null);
            Content(root.transform, 0, 0, 2000, 2000);
            UICameraDragger dragger = eye.gameObject.AddComponent<UICameraDragger>();
            dragger.contentRoot = root.transform;
            dragger.dragStyle = style;
            dragger.dragScale = new Vector2(1, 2);
            Frames(Frame);
            return dragger;
        }

        [Test]
        public void TheFirstDragOnlyStartsAndLaterOnesMoveAgainstTheFinger()
        {
            UICameraDragger dragger = Dragger(UIScrollArea.DragStyle.None);
            PointAt(eye.gameObject, eye.gameObject);
            dragger.Press(true);
            dragger.Drag(new Vector2(30, 30));
            Assert.AreEqual(new Vector3(0, 0, -10), eye.transform.position, "the deferred first drag");
            dragger.Drag(new Vector2(10, -5));
            Assert.AreEqual(new Vector3(-10, 10, -10), eye.transform.position, "inside the bounds: never constrained");
        }

        [Test]
        public void AForwarderOnAnInactiveObjectForwardsNothing()
        {
            UICameraDragger dragger = Dragger(UIScrollArea.DragStyle.None);
            dragger.deferDragStart = false;
            GameObject handle = Make("handle", null);
            UIDragCameraForwarder forwarder = handle.AddComponent<UIDragCameraForwarder>();
            forwarder.target = dragger;
            handle.SetActive(false);
            forwarder.NotifyPress(true);
            forwarder.NotifyDrag(new Vector2(10, 0));
            Assert.AreEqual(new Vector3(0, 0, -10), eye.transform.position);
            handle.SetActive(true);
            forwarder.NotifyPress(true);
            forwarder.NotifyDrag(new Vector2(10, 0));
            Assert.AreEqual(new Vector3(-10, 0, -10), eye.transform.position);
        }
    }
}
