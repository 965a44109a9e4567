using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Bridges
{
    // Panels on the shell's 640 x 960 surface seen by an orthographic input camera at the origin whose one unit
    // is one pixel, dragged by fingers through the toolkit's input camera. Each view is a clipping panel without
    // softness under a holder, with a touch area behind it that hands its touches to the view's drag panel.
    [TestFixture]
    public class PanelVariantTests : UISceneFixture
    {
        float timeScale;

        [SetUp]
        public void FingersOnTheSurface()
        {
            timeScale = Time.timeScale;
            Time.timeScale = 1;
            ShellSurface.Use();
            HideOtherCameras();
            Camera eye = MakeCamera("eye", true);
            eye.orthographicSize = ShellSurface.Height / 2f;
            eye.transform.position = new Vector3(0, 0, -10);
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            Clock.Settle();
            // Past any click of an earlier test.
            Clock.RunFor(0.5f);
        }

        [TearDown]
        public void FingersOff()
        {
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            ShellSurface.Restore();
            Time.timeScale = timeScale;
        }

        // A vertical view of the clip region under a holder at (x, 0), its touch area behind it.
        T View<T>(string name, float x, Vector4 clip) where T : UIScrollArea
        {
            Transform holder = Make(name + " holder", null).transform;
            holder.localPosition = new Vector3(x, 0, 0);
            GameObject go = Make(name, holder);
            UIPanel panel = go.AddComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = clip;
            T view = go.AddComponent<T>();
            view.axes = UIScrollArea.Movement.Vertical;
            GameObject area = Make(name + " touch area", holder);
            area.transform.localPosition = new Vector3(clip.x, clip.y, 1);
            area.AddComponent<BoxCollider>().size = new Vector3(clip.z, clip.w, 1);
            area.AddComponent<UIScrollAreaForwarder>().scrollView = view;
            return view;
        }

        static GameObject TouchArea(UIScrollArea view)
        {
            return view.transform.parent.Find(view.name + " touch area").gameObject;
        }

        // Five rows of 200 x 100 from the clip region's top (150) down: 500 of content in a view of 300.
        void Rows(UIScrollArea view)
        {
            for (int i = 0; i < 5; ++i)
            {
                UIWidget row = Add<UIWidget>("row " + i, view.transform);
                row.transform.localPosition = new Vector3(0, 100 - 100 * i, 0);
                row.SetSize(200, 100);
            }
        }

        // The view's place and clip offset after every frame of a finger's drag by dy (four moves, then the
        // release) and of the two seconds after it.
        static List<Vector2> DragAndWatch(UIScrollArea view, float dy)
        {
            List<Vector2> seen = new List<Vector2>();
            GameObject area = TouchArea(view);
            GameTouches.Press(area);
            seen.Add(Place(view));
            for (int i = 0; i < GameTouches.DragSteps; ++i)
            {
                GameTouches.MoveBy(0, dy / GameTouches.DragSteps);
                seen.Add(Place(view));
            }
            GameTouches.Release();
            seen.Add(Place(view));
            for (int i = 0; i < 40; ++i)
            {
                Clock.Step();
                seen.Add(Place(view));
            }
            return seen;
        }

        static Vector2 Place(UIScrollArea view)
        {
            return new Vector2(view.transform.localPosition.y, view.panel.clipOffset.y);
        }

        [Test]
        public void WithoutAListTheLinkedPanelDragsAsThePlainOne()
        {
            UIScrollArea plain = View<UIScrollArea>("plain", -160, new Vector4(0, 0, 200, 300));
            LinkedDragPanel linked = View<LinkedDragPanel>("linked", 160, new Vector4(0, 0, 200, 300));
            Rows(plain);
            Rows(linked);
            Clock.Step();
            Assert.AreEqual(plain.bounds.center, linked.bounds.center, "the base bounds");
            Assert.AreEqual(plain.bounds.size, linked.bounds.size);

            // Up into the content, then past its top: momentum, elastic over-drag and the spring back.
            foreach (float dy in new[] { 160f, -400f })
            {
                List<Vector2> expected = DragAndWatch(plain, dy);
                List<Vector2> actual = DragAndWatch(linked, dy);
                CollectionAssert.AreEqual(expected, actual, "a drag of " + dy);
                Assert.AreNotEqual(0, expected[GameTouches.DragSteps].x, "the drag of " + dy + " moved the content");
            }
        }

        // A vertical recycling list of count rows 280 x 60 (spacing 10) in a view of 300 x 400, followed by the
        // linked panel on its object.
        RecyclingList List(string name, float x, int count, bool keepAtTop)
        {
            LinkedDragPanel panel = View<LinkedDragPanel>(name, x, new Vector4(0, 0, 300, 400));
            RecyclingList list = panel.gameObject.AddComponent<RecyclingList>();
            list.Axis = 0;
            list.SpacingY = 10;
            list.KeepAtTop = keepAtTop;
            Transform root = panel.transform.parent;
            list.SetSource(new SampleListSource(count, SampleListDemo.Row(null, root, 280, 60),
                SampleListDemo.Row(null, root, 280, 60)));
            panel.linkedList = list;
            return list;
        }

        static float Top(RecyclingList list)
        {
            return list.transform.localPosition.y;
        }

        [Test]
        public void AShortListKeptAtItsTopIgnoresAnUpwardDrag()
        {
            // Three rows: 200 of content in a view of 400.
            RecyclingList kept = List("kept", -160, 3, true);
            RecyclingList free = List("free", 160, 3, false);
            Clock.Step();
            Assert.AreSame(kept.GetComponent<LinkedDragPanel>(), kept.Scroller, "the list's scroller is the panel");
            Assert.AreEqual(200, kept.MeasuredHeight, 1e-3f);
            Assert.IsFalse(Make("defaults", null).AddComponent<RecyclingList>().KeepAtTop, "off by default");

            List<Vector2> keptSeen = DragAndWatch(kept.Scroller, 120);
            foreach (Vector2 place in keptSeen)
                Assert.AreEqual(0, place.x, "kept at its top");
            List<Vector2> freeSeen = DragAndWatch(free.Scroller, 120);
            Assert.Greater(freeSeen[GameTouches.DragSteps].x, 10, "without the flag the list follows the finger");
            Assert.AreEqual(0, Top(free), 0.5f, "and springs back to its top");

            // Downwards the kept list follows, as the plain list does (the short content stays inside the view).
            List<Vector2> down = DragAndWatch(kept.Scroller, -120);
            List<Vector2> plainDown = DragAndWatch(free.Scroller, -120);
            Assert.Less(down[GameTouches.DragSteps].x, -10);
            CollectionAssert.AreEqual(plainDown, down);
        }

        static void ScrollTo(RecyclingList list, float y)
        {
            list.transform.localPosition = new Vector3(0, y, 0);
            list.Panel.SetOffset(list.Panel.clipOffset.x, -y);
        }

        struct MoveCase
        {
            public int rows;
            public bool keepAtTop;
            public float from;
            public float by;
            public float to;

            public MoveCase(int rows, bool keepAtTop, float from, float by, float to)
            {
                this.rows = rows;
                this.keepAtTop = keepAtTop;
                this.from = from;
                this.by = by;
                this.to = to;
            }
        }

        [Test]
        public void TheRelativeMoveFollowsTheShortContentAndKeepAtTopRules()
        {
            MoveCase[] cases = {
                // Short content (3 rows, 200 of 400): above 0 the move loses the distance already scrolled.
                new MoveCase(3, false, 0, 10, 10),
                new MoveCase(3, false, 30, 10, 10),
                new MoveCase(3, false, -30, 10, -20),
                new MoveCase(3, false, -30, 50, -10),
                // Kept at the top: a move that stays upwards after that is dropped, one that turns down is made.
                new MoveCase(3, true, 0, 10, 0),
                new MoveCase(3, true, 0, -10, -10),
                new MoveCase(3, true, 30, 10, 10),
                new MoveCase(3, true, 30, 40, 30),
                // Below its top the gap is negative: kept or not, the move is made.
                new MoveCase(3, true, -30, 10, -20),
                // Long content (20 rows): neither rule.
                new MoveCase(20, false, 30, 10, 40),
                new MoveCase(20, true, 0, 10, 10),
                new MoveCase(20, true, 30, 10, 40),
            };
            for (int i = 0; i < cases.Length; ++i)
            {
                MoveCase c = cases[i];
                string what = c.rows + " rows, keep " + c.keepAtTop + ", from " + c.from + " by " + c.by;
                RecyclingList list = List("list " + i, 0, c.rows, c.keepAtTop);
                ScrollTo(list, c.from);
                Assert.AreEqual(0, list.GetFirstEntry().StartY, what + ": the first entry's offset");
                LinkedDragPanel panel = (LinkedDragPanel)list.Scroller;
                panel.MoveByLocalOffset(new Vector3(0, c.by, 0));
                Assert.AreEqual(c.to, Top(list), 1e-4f, what);
                Assert.AreEqual(-c.to, list.Panel.clipOffset.y, 1e-4f, what + ": the clip offset the other way");
                NerraEngine.Object.DestroyImmediate(list.transform.parent.gameObject);
            }
        }

        [Test]
        public void TheLinkedPanelTakesTheListsBoundsAndMovesOnlyWhatOverflowsItsClip()
        {
            RecyclingList shortList = List("short", -160, 3, false);
            RecyclingList longList = List("long", 160, 20, false);
            Clock.Step();
            LinkedDragPanel shortPanel = (LinkedDragPanel)shortList.Scroller;
            LinkedDragPanel longPanel = (LinkedDragPanel)longList.Scroller;
            Assert.AreEqual(shortList.ContentBounds, shortPanel.bounds, "a copy of the list's bounds");
            Assert.AreEqual(longList.ContentBounds, longPanel.bounds);
            Assert.AreEqual(1390, longPanel.bounds.size.y, 1e-3f, "20 rows of 60 and 19 spacings");

            Assert.IsTrue(shortPanel.needsScrolling, "the fitting-content setting off: always");
            shortPanel.dragOnlyIfOverflowing = true;
            longPanel.dragOnlyIfOverflowing = true;
            Assert.IsFalse(shortPanel.needsScrolling, "200 fits the clip height of 400");
            Assert.IsTrue(longPanel.needsScrolling);
            longPanel.axes = UIScrollArea.Movement.Horizontal;
            Assert.IsFalse(longPanel.needsScrolling, "across, the content is as wide as the clip");
            longPanel.axes = UIScrollArea.Movement.Vertical;

            // A finger cannot move the short list.
            foreach (Vector2 place in DragAndWatch(shortPanel, -120))
                Assert.AreEqual(0, place.x);
            List<Vector2> seen = DragAndWatch(longPanel, 120);
            Assert.Greater(seen[GameTouches.DragSteps].x, 40);
        }

        struct ConstrainCase
        {
            public UIPanel.PanelClipping clipping;
            public Vector2 softness;
            public Vector2 min;
            public Vector2 max;
            public Vector3 offset;

            public ConstrainCase(UIPanel.PanelClipping clipping, Vector2 softness, Vector2 min, Vector2 max, Vector3 offset)
            {
                this.clipping = clipping;
                this.softness = softness;
                this.min = min;
                this.max = max;
                this.offset = offset;
            }
        }

        [Test]
        public void TheRectConstrainedPanelKeepsContentInsideItsOwnRectangle()
        {
            RectConstrainedPanel panel = Add<RectConstrainedPanel>("rect panel", null);
            Assert.AreEqual(Vector4.zero, panel.GetConstraintRect(), "zero until set");
            panel.SetConstraintRect(0, 0, 200, 100);
            Assert.AreEqual(new Vector4(0, 0, 200, 100), panel.GetConstraintRect());
            // The clip range is elsewhere and plays no part.
            panel.clipRegion = new Vector4(1000, -500, 20, 30);
            Vector2 none = Vector2.zero;
            ConstrainCase[] cases = {
                new ConstrainCase(UIPanel.PanelClipping.ConstrainOnly, none, new Vector2(90, -20), new Vector2(130, 20), new Vector3(-30, 0, 0)),
                new ConstrainCase(UIPanel.PanelClipping.SoftEdges, new Vector2(10, 10), new Vector2(90, -20), new Vector2(130, 20), new Vector3(-40, 0, 0)),
                new ConstrainCase(UIPanel.PanelClipping.None, new Vector2(10, 10), new Vector2(90, -20), new Vector2(130, 20), new Vector3(-30, 0, 0)),
                new ConstrainCase(UIPanel.PanelClipping.SoftEdges, new Vector2(0, 30), new Vector2(-20, -30), new Vector2(20, 10), new Vector3(0, 10, 0)),
                new ConstrainCase(UIPanel.PanelClipping.ConstrainOnly, none, new Vector2(-130, -70), new Vector2(-90, -40), new Vector3(30, 20, 0)),
                // Wider than the area: the area is first widened on both sides.
                new ConstrainCase(UIPanel.PanelClipping.ConstrainOnly, none, new Vector2(-50, -10), new Vector2(250, 10), new Vector3(-50, 0, 0)),
            };
            foreach (ConstrainCase c in cases)
            {
                panel.clipping = c.clipping;
                panel.clipSoftness = c.softness;
                Assert.AreEqual(c.offset, panel.CalculateConstrainOffset(c.min, c.max),
                    c.clipping + " softness " + c.softness + " content " + c.min + ".." + c.max);
            }
        }

        [Test]
        public void ADraggedItemStaysInsideTheRectangleNotTheClipRange()
        {
            RectConstrainedPanel panel = Add<RectConstrainedPanel>("rect panel", null);
            panel.clipping = UIPanel.PanelClipping.ConstrainOnly;
            panel.clipRegion = new Vector4(0, 0, 600, 600);
            panel.SetConstraintRect(0, 0, 200, 100);
            UIWidget item = Add<UIWidget>("item", panel.transform);
            item.SetSize(40, 40);
            item.gameObject.AddComponent<BoxCollider>().size = new Vector3(40, 40, 1);
            UIDragMover mover = item.gameObject.AddComponent<UIDragMover>();
            mover.target = item.transform;
            mover.panelRegion = panel;
            mover.constrainToPanel = true;
            mover.dragStyle = UIDragMover.DragStyle.None;
            Clock.Step();

            GameTouches.Drag(item.gameObject, 300, 200);
            Assert.AreEqual(new Vector3(80, 30, 0), item.transform.localPosition, "the rectangle's top right corner");
            GameTouches.Drag(item.gameObject, -400, -400);
            Assert.AreEqual(new Vector3(-80, -30, 0), item.transform.localPosition, "its bottom left");
        }

        // Placed in a scene, the settings travel through serialization: a clone carries them.
        [Test]
        public void ACloneKeepsTheRectangleTheKeepAtTopFlagAndItsOwnLinkedList()
        {
            RectConstrainedPanel panel = Add<RectConstrainedPanel>("rect panel", null);
            panel.SetConstraintRect(5, -6, 70, 80);
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(panel.gameObject);
            try
            {
                Assert.AreEqual(new Vector4(5, -6, 70, 80), copy.GetComponent<RectConstrainedPanel>().GetConstraintRect());
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(copy);
            }

            RecyclingList list = List("list", 0, 3, true);
            GameObject view = list.gameObject;
            GameObject clone = (GameObject)NerraEngine.Object.Instantiate(view);
            try
            {
                RecyclingList cloned = clone.GetComponent<RecyclingList>();
                Assert.IsTrue(cloned.KeepAtTop);
                Assert.AreSame(cloned, clone.GetComponent<LinkedDragPanel>().linkedList, "the clone's own list");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(clone);
            }
        }

        [Test]
        public void TheTagsAreTheirBasesUnderTypesOfTheirOwn()
        {
            GameObject go = Make("tagged", null);
            go.AddComponent<UIPanel>();
            DragPanelTag drag = go.AddComponent<DragPanelTag>();
            PanelSpringTag spring = go.AddComponent<PanelSpringTag>();
            Assert.AreSame(drag, go.GetComponent<UIScrollArea>());
            Assert.AreSame(spring, go.GetComponent<UIPanelMover>());
            Assert.AreSame(go.GetComponent<UIPanel>(), drag.panel, "the base's awake ran");
            Assert.AreEqual(UIPanel.PanelClipping.ConstrainOnly, drag.panel.clipping);
            Assert.IsNull(Make("plain", null).AddComponent<UIScrollArea>().GetComponent<DragPanelTag>());
        }
    }
}
