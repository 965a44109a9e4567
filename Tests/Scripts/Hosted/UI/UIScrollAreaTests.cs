using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Scroll areas on a 400 x 400 screen seen by an orthographic camera at the origin whose one pixel is one
    // unit: At (x, y) is the screen point over world point (x, y). The view is a clipping panel of region
    // (0, 0, 100, 100) without softness; its content is plain widgets below it.
    public abstract class UIScrollFixture : UIControlFixture
    {
        protected Camera eye;

        [SetUp]
        public void MakeEye()
        {
            TestGraphics.ResizeMainSurface(400, 400);
            HideOtherCameras();
            eye = MakeCamera("eye", true);
            eye.orthographicSize = eye.pixelHeight * 0.5f;
            eye.transform.position = new Vector3(0, 0, -10);
        }

        protected Vector2 At(float x, float y)
        {
            return new Vector2(eye.pixelWidth * 0.5f + x, eye.pixelHeight * 0.5f + y);
        }

        protected UIScrollArea View(string name, UIScrollArea.Movement axes)
        {
            GameObject go = Make(name, null);
            UIPanel panel = go.AddComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 100, 100);
            UIScrollArea view = go.AddComponent<UIScrollArea>();
            view.axes = axes;
            return view;
        }

        protected UIWidget Content(Transform parent, float x, float y, int width, int height)
        {
            UIWidget w = Add<UIWidget>("item", parent);
            w.transform.localPosition = new Vector3(x, y, 0);
            w.SetSize(width, height);
            return w;
        }

        // A press at the screen point, over the world point under it.
        protected MouseOrTouch Press(GameObject go, Vector2 screen)
        {
            MouseOrTouch pointer = PointAt(go, go);
            pointer.position = screen;
            pointer.totalDelta = Vector2.zero;
            UICamera.currentCamera = eye;
            UICamera.lastHitPoint = new Vector3(screen.x - eye.pixelWidth * 0.5f, screen.y - eye.pixelHeight * 0.5f, 0);
            Send(go, "NotifyPress", true);
            return pointer;
        }

        protected static void DragTo(GameObject go, MouseOrTouch pointer, Vector2 screen)
        {
            Vector2 delta = screen - pointer.position;
            pointer.totalDelta += delta;
            pointer.position = screen;
            Send(go, "NotifyDrag", delta);
        }

        protected static void Release(GameObject go)
        {
            Send(go, "NotifyPress", false);
        }
    }

    [TestFixture]
    public class UIScrollAreaTests : UIScrollFixture
    {
        // A vertical view over content 300 high whose top meets the clip region's top (y 50).
        UIScrollArea TallView(UIScrollArea.DragStyle style)
        {
            UIScrollArea view = View("view", UIScrollArea.Movement.Vertical);
            view.dragStyle = style;
            view.deferDragStart = false;
            Content(view.transform, 0, -100, 100, 300);
            return view;
        }

        [Test]
        public void AReleaseOutsideTheBoundsSpringsBackOrJumpsBackByTheDragStyle()
        {
            UIScrollArea view = TallView(UIScrollArea.DragStyle.MomentumAndSpring);
            MouseOrTouch pointer = Press(view.gameObject, At(0, 0));
            // Dragging down pulls the content's top 20 below the clip region's top.
            DragTo(view.gameObject, pointer, At(0, -20));
            Assert.AreEqual(-20, view.transform.localPosition.y, 1e-3f);
            Assert.AreEqual(20, view.panel.clipOffset.y, 1e-3f, "the clip offset moves the other way");
            Release(view.gameObject);
            UIPanelMover mover = view.GetComponent<UIPanelMover>();
            Assert.IsNotNull(mover, "the release starts the panel mover");
            Assert.IsTrue(mover.enabled);
            Assert.AreEqual(8, mover.stiffness);
            Assert.AreEqual(new Vector3(0, 0, 0), mover.targetPosition);
            Assert.AreEqual(-20, view.transform.localPosition.y, 1e-3f, "nothing moves before a frame");
            Frames(3);
            Assert.IsFalse(mover.enabled, "the mover arrived");
            Assert.AreEqual(0, view.transform.localPosition.y, 1e-2f);
            Assert.AreEqual(0, view.panel.clipOffset.y, 1e-2f);

            UIScrollArea still = View("still", UIScrollArea.Movement.Vertical);
            still.dragStyle = UIScrollArea.DragStyle.None;
            still.deferDragStart = false;
            Content(still.transform, 0, -100, 100, 300);
            pointer = Press(still.gameObject, At(0, 0));
            DragTo(still.gameObject, pointer, At(0, -20));
            Release(still.gameObject);
            Assert.AreEqual(0, still.transform.localPosition.y, 1e-4f, "back inside at once");
            Assert.AreEqual(0, still.panel.clipOffset.y, 1e-4f);
            Assert.IsNull(still.GetComponent<UIPanelMover>(), "no spring without momentum and spring");
        }

        [Test]
        public void ElasticOverdragMovesAtHalfSpeedAndHalvesTheMomentum()
        {
            UIScrollArea view = TallView(UIScrollArea.DragStyle.MomentumAndSpring);
            MouseOrTouch pointer = Press(view.gameObject, At(0, 0));
            DragTo(view.gameObject, pointer, At(0, -10));
            Assert.AreEqual(-10, view.transform.localPosition.y, 1e-3f, "inside the bounds: full speed");
            Vector3 before = view.momentum;
            Assert.AreEqual(-10 * 0.35f * 0.67f, before.y, 1e-4f);
            DragTo(view.gameObject, pointer, At(0, -20));
            Assert.AreEqual(-15, view.transform.localPosition.y, 1e-3f, "outside: half speed");
            Assert.AreEqual((before.y - 10 * 0.35f * 0.67f) * 0.5f, view.momentum.y, 1e-4f);
        }

        [Test]
        public void AWheelTurnTheOtherWayCancelsTheAccumulatedScroll()
        {
            UIScrollArea view = TallView(UIScrollArea.DragStyle.MomentumAndSpring);
            Send(view.gameObject, "NotifyScroll", 1f);
            Send(view.gameObject, "NotifyScroll", 1f);
            Assert.AreEqual(0.5f, view.accumulatedScroll, 1e-5f);
            Send(view.gameObject, "NotifyScroll", -1f);
            Assert.AreEqual(-0.25f, view.accumulatedScroll, 1e-5f);

            // Scrolling down moves the content up and leaves it inside its bounds.
            Frames(0.5f);
            Assert.Greater(view.transform.localPosition.y, 0);
        }

        static UIScrollIndicator Indicator(GameObject go, UIProgressControl.Direction direction)
        {
            UIScrollIndicator bar = go.AddComponent<UIScrollIndicator>();
            bar.direction = direction;
            return bar;
        }

        [Test]
        public void TheBarsReadWhereTheContentLiesAgainstTheView()
        {
            UIScrollArea view = TallView(UIScrollArea.DragStyle.MomentumAndSpring);
            UIScrollIndicator vertical = Indicator(Make("v bar", null), UIProgressControl.Direction.TopToBottom);
            view.verticalBar = vertical;
            view.enabled = false;
            view.enabled = true;
            view.SyncScrollIndicators(true);
            Assert.AreEqual(0, vertical.value, 1e-4f, "at its start");
            Assert.AreEqual(1 / 3f, vertical.handleSize, 1e-4f, "the view shows a third");

            // Scrolled to the end through the bar: the content's bottom meets the view's.
            vertical.value = 1;
            Assert.AreEqual(200, view.transform.localPosition.y, 1e-3f);
            Assert.AreEqual(-200, view.panel.clipOffset.y, 1e-3f);

            // Content smaller than the view, x -30..20 and y -30..20 in a view of -50..50.
            UIScrollArea small = View("small", UIScrollArea.Movement.Unrestricted);
            Content(small.transform, -5, -5, 50, 50);
            UIScrollIndicator across = Indicator(Make("h bar", null), UIProgressControl.Direction.LeftToRight);
            UIScrollIndicator down = Indicator(Make("d bar", null), UIProgressControl.Direction.TopToBottom);
            small.horizontalBar = across;
            small.verticalBar = down;
            small.SyncScrollIndicators(true);
            Assert.AreEqual(0.4f, across.value, 1e-4f, "20 of the 50 spare pixels lie left of the content");
            Assert.AreEqual(0.6f, down.value, 1e-4f, "30 of them above it");
            Assert.AreEqual(1, across.handleSize, 1e-4f);
            Assert.AreEqual(1, down.handleSize, 1e-4f);
        }

        [Test]
        public void FittingContentIgnoresTheFingerAndKeepsItsBarsHidden()
        {
            string[] names = { "fits", "overflows" };
            int[] heights = { 80, 300 };
            for (int i = 0; i < 2; ++i)
            {
                UIScrollArea view = View(names[i], UIScrollArea.Movement.Vertical);
                view.dragOnlyIfOverflowing = true;
                view.deferDragStart = false;
                view.dragStyle = UIScrollArea.DragStyle.Momentum;
                view.constrainToPanel = false;
                Content(view.transform, 0, 50 - heights[i] / 2f, 100, heights[i]);
                UIScrollIndicator bar = Indicator(Make("bar " + i, null), UIProgressControl.Direction.TopToBottom);
                bar.foreground = Add<UIWidget>("bar front " + i, bar.transform);
                view.verticalBar = bar;
                view.enabled = false;
                view.enabled = true;
                bool overflows = i == 1;

                MouseOrTouch pointer = Press(view.gameObject, At(0, 0));
                DragTo(view.gameObject, pointer, At(0, 30));
                Assert.AreEqual(overflows ? 30 : 0, view.transform.localPosition.y, 1e-3f, names[i]);
                Release(view.gameObject);
                Frames(0.1f);
                if (overflows)
                    Assert.Greater(bar.alpha, 0.5f, names[i]);
                else
                    Assert.AreEqual(0, bar.alpha, names[i] + ": the bar stays hidden");
            }
        }

        [Test]
        public void AClipRegionOfNoSizeTakesTheScreenAsTheHalfSize()
        {
            UIScrollArea view = View("view", UIScrollArea.Movement.Horizontal);
            view.panel.clipRegion = new Vector4(0, 0, 0, 0);
            view.dragOnlyIfOverflowing = true;
            UIWidget wide = Content(view.transform, 0, 0, 500, 10);
            view.MarkBoundsDirty();
            Assert.IsFalse(view.needsScrolling, "500 wide fits within -400..400");
            wide.SetSize(900, 10);
            view.MarkBoundsDirty();
            Assert.IsTrue(view.needsScrolling, "900 wide does not");
        }

        [Test]
        public void AnAreaWithoutAPanelTakesInputWithoutFailing()
        {
            UIScrollArea lone = Add<UIScrollArea>("lone", null);
            lone.verticalBar = Add<UIScrollIndicator>("bar", null);
            lone.dragOnlyIfOverflowing = true;
            lone.enabled = false;
            lone.enabled = true;
            MouseOrTouch pointer = Press(lone.gameObject, At(0, 0));
            DragTo(lone.gameObject, pointer, At(0, 30));
            Send(lone.gameObject, "NotifyScroll", 1f);
            Release(lone.gameObject);
            lone.MoveByLocalOffset(new Vector3(0, 5, 0));
            Frames(Frame);
            Assert.IsFalse(lone.needsScrolling);
            Assert.AreEqual(5, lone.transform.localPosition.y);
        }

        [Test]
        public void APressUnderTheControllerSchemeDoesNothing()
        {
            UIScrollArea view = TallView(UIScrollArea.DragStyle.MomentumAndSpring);
            view.momentum = new Vector3(0, 3, 0);
            UICamera.currentScheme = UIInputScheme.Controller;
            MouseOrTouch pointer = Press(view.gameObject, At(0, 0));
            DragTo(view.gameObject, pointer, At(0, 30));
            Assert.AreEqual(new Vector3(0, 3, 0), view.momentum, "a press would have stopped it");
            Assert.AreEqual(0, view.transform.localPosition.y);
            Assert.IsFalse(view.dragInProgress);
        }

        [Test]
        public void AForwarderScrollsItsViewAndFollowsItsItemToAnother()
        {
            UIScrollArea first = TallView(UIScrollArea.DragStyle.Momentum);
            UIScrollArea second = View("second", UIScrollArea.Movement.Vertical);
            second.deferDragStart = false;
            second.dragStyle = UIScrollArea.DragStyle.Momentum;
            Content(second.transform, 0, -100, 100, 300);
            UIWidget item = Content(first.transform, 0, 0, 20, 20);
            item.gameObject.AddComponent<UIScrollAreaForwarder>();
            Frames(Frame);

            MouseOrTouch pointer = Press(item.gameObject, At(0, 0));
            DragTo(item.gameObject, pointer, At(0, 40));
            Release(item.gameObject);
            Assert.AreEqual(40, first.transform.localPosition.y, 1e-3f, "the item's drag scrolled its view");

            item.transform.parent = second.transform;
            pointer = Press(item.gameObject, At(0, 0));
            Release(item.gameObject);
            pointer = Press(item.gameObject, At(0, 0));
            DragTo(item.gameObject, pointer, At(0, 30));
            Release(item.gameObject);
            Assert.AreEqual(30, second.transform.localPosition.y, 1e-3f, "the new view scrolls");
        }
    }

    [TestFixture]
    public class UIScrollIndicatorTests : UIControlFixture
    {
        UIScrollIndicator Bar(float handle, float value)
        {
            UIScrollIndicator bar = Add<UIScrollIndicator>("bar", null);
            UIWidget front = Add<UIWidget>("front", bar.transform);
            front.SetSize(100, 10);
            bar.foreground = front;
            bar.handleSize = handle;
            bar.value = value;
            bar.Refresh();
            return bar;
        }

        [Test]
        public void TheRegionSlidesByTheValueAndIsAsLargeAsTheHandle()
        {
            Assert.AreEqual(new Vector4(0, 0, 1, 1), Bar(1, 0.3f).foreground.drawRegion, "a full handle");
            Vector4 end = Bar(0.25f, 1).foreground.drawRegion;
            Assert.AreEqual(0.75f, end.x, 1e-5f);
            Assert.AreEqual(1, end.z, 1e-5f);
            Vector4 middle = Bar(0.5f, 0.5f).foreground.drawRegion;
            Assert.AreEqual(0.25f, middle.x, 1e-5f);
            Assert.AreEqual(0.75f, middle.z, 1e-5f);

            UIScrollIndicator down = Bar(0.25f, 0);
            down.direction = UIProgressControl.Direction.TopToBottom;
            Vector4 top = down.foreground.drawRegion;
            Assert.AreEqual(0.75f, top.y, 1e-5f, "TopToBottom starts at the top");
            Assert.AreEqual(1, top.w, 1e-5f);
        }

        [Test]
        public void APointMapsToTheValueCentredOnItUnlessTheHandleFillsTheBar()
        {
            // Half a handle of 0.2 is 10 of the 100 pixels: the range is -40..40.
            UIScrollIndicator bar = Bar(0.2f, 0.5f);
            Assert.AreEqual(0.75f, bar.LocalPointToValue(new Vector2(20, 0)), 1e-5f);
            Assert.AreEqual(0, bar.LocalPointToValue(new Vector2(-40, 0)), 1e-5f);
            UIScrollIndicator full = Bar(1, 0.3f);
            Assert.AreEqual(0.3f, full.LocalPointToValue(new Vector2(20, 0)), 1e-5f, "lo = hi keeps the value");
        }

        [Test]
        public void AnOlderVerticalBarBecomesTopToBottom()
        {
            GameObject go = Make("old", null);
            go.SetActive(false);
            UIScrollIndicator bar = go.AddComponent<UIScrollIndicator>();
            bar.legacyScrollDirection = 1;
            bar.legacyScrollValue = 0.4f;
            go.SetActive(true);
            Frames(Frame);
            Assert.AreEqual(UIProgressControl.Direction.TopToBottom, bar.direction);
            Assert.AreEqual(0.4f, bar.value, 1e-5f);
            Assert.AreEqual(2, bar.legacyScrollDirection);
        }

        [Test]
        public void TheHandleSizeAnnouncesOnlyWhileTheBarIsActive()
        {
            UIScrollIndicator bar = Bar(1, 0);
            int announced = 0;
            UIEventCallback.Add(bar.onChange, () => ++announced);
            bar.enabled = false;
            bar.handleSize = 0.5f;
            Assert.AreEqual(0, announced);
            Assert.AreEqual(0.5f, bar.handleSize);
            bar.enabled = true;
            bar.handleSize = 0.5f;
            Assert.AreEqual(0, announced, "an unchanged size says nothing");
            bar.handleSize = 2;
            Assert.AreEqual(1, announced);
            Assert.AreEqual(1, bar.handleSize, "clamped");
        }
    }

    [TestFixture]
    public class UIPanelMoverTests : UIControlFixture
    {
        [Test]
        public void ANearTargetSnapsAndArrivesInTheFirstStep()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            panel.transform.localPosition = new Vector3(0.05f, 0.05f, 0);
            UIPanelMover mover = UIPanelMover.MoveTo(panel.gameObject, Vector3.zero, 10);
            List<UIPanelMover> seen = new List<UIPanelMover>();
            mover.onArrived = () => seen.Add(UIPanelMover.current);
            Frames(Frame);
            Assert.AreEqual(new[] { mover }, seen.ToArray(), "onArrived ran once with current set");
            Assert.IsNull(UIPanelMover.current);
            Assert.IsFalse(mover.enabled);
            Assert.AreEqual(Vector3.zero, panel.transform.localPosition);
            Frames(Frame * 2);
            Assert.AreEqual(1, seen.Count);

            Assert.AreSame(mover, UIPanelMover.MoveTo(panel.gameObject, Vector3.one, 5), "the mover is reused");
            Assert.IsNull(mover.onArrived, "and its callback dropped");
            Assert.IsTrue(mover.enabled);
        }

        [Test]
        public void TheClipOffsetMovesAgainstTheStep()
        {
            // Stiffness 1000 covers the whole way in one millisecond.
            UIPanel panel = Add<UIPanel>("panel", null);
            panel.clipping = UIPanel.PanelClipping.ConstrainOnly;
            panel.SetOffset(1, 1);
            UIPanelMover mover = UIPanelMover.MoveTo(panel.gameObject, new Vector3(5, -3, 0), 1000);
            Frames(Frame);
            Assert.AreEqual(new Vector3(5, -3, 0), panel.transform.localPosition);
            Assert.AreEqual(-4, panel.clipOffset.x, 1e-4f);
            Assert.AreEqual(4, panel.clipOffset.y, 1e-4f);
            Assert.IsFalse(mover.enabled);
        }

        [Test]
        public void AMoverOfAScrollAreaKeepsItsBarInStep()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 100, 100);
            UIScrollArea view = panel.gameObject.AddComponent<UIScrollArea>();
            view.axes = UIScrollArea.Movement.Vertical;
            UIWidget content = Add<UIWidget>("content", panel.transform);
            content.transform.localPosition = new Vector3(0, -100, 0);
            content.SetSize(100, 300);
            UIScrollIndicator bar = Add<UIScrollIndicator>("bar", null);
            bar.direction = UIProgressControl.Direction.TopToBottom;
            view.verticalBar = bar;
            Frames(Frame);
            Assert.AreEqual(0, bar.value, 1e-4f, "the panel synced the new bar");
            UIPanelMover.MoveTo(panel.gameObject, new Vector3(0, 200, 0), 1000);
            Frames(Frame * 2);
            Assert.AreEqual(200, panel.transform.localPosition.y, 1e-4f);
            Assert.AreEqual(1, bar.value, 1e-4f, "scrolled to the end");
        }
    }
}
