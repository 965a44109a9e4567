using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Notes every input notification its object receives, by the object's name, with the key behind it.
    public class InputRecorder : MonoBehaviour
    {
        public static readonly List<string> heard = new List<string>();
        public static readonly List<KeyCode> keys = new List<KeyCode>();

        void Note(string what)
        {
            heard.Add(name + " " + what);
            keys.Add(UICamera.currentKey);
        }

        static string Name(GameObject go)
        {
            return go != null ? go.name : "none";
        }

        public void NotifyHover(bool over) { Note("hover " + over); }
        public void NotifyPress(bool pressed) { Note("press " + pressed); }
        public void NotifySelect(bool selected) { Note("select " + selected); }
        public void NotifyClick() { Note("click"); }
        public void NotifyDoubleClick() { Note("double"); }
        public void NotifyDragStart() { Note("drag start"); }
        public void NotifyDrag(Vector2 delta) { Note("drag " + Mathf.Round(delta.x) + "," + Mathf.Round(delta.y)); }
        public void NotifyDragOver(GameObject dragged) { Note("drag over " + Name(dragged)); }
        public void NotifyDragOut(GameObject dragged) { Note("drag out " + Name(dragged)); }
        public void NotifyDragEnd() { Note("drag end"); }
        public void NotifyDrop(GameObject dragged) { Note("drop " + Name(dragged)); }
        public void NotifyKey(KeyCode key) { Note("key " + key); }
        public void NotifyScroll(float delta) { Note("scroll " + delta); }
        public void NotifyTooltip(bool show) { Note("tooltip " + show); }
        public void OnScreenResize() { Note("screen"); }
    }

    // An orthographic input camera over a 640 x 960 surface whose world units are its pixels (the origin at
    // the screen's centre), and two boxes side by side: A over pixels x 60..260, B over 260..460, both
    // y 380..580. Touches go through the shell's touch handling, the mouse and keys through the engine input.
    public abstract class UICameraSceneFixture : UIControlFixture
    {
        protected const int Width = 640;
        protected const int Height = 960;

        protected Camera eye;
        protected UICamera input;
        protected GameObject a;
        protected GameObject b;
        double touchClock = 100;
        Vector2 windowBefore;

        [SetUp]
        public void MakeInputScene()
        {
            TestInput.Reset();
            TestGraphics.ResizeMainSurface(Width, Height);
            windowBefore = TestHost.SetCameraWindowSize(Width, Height);
            HideOtherCameras();
            eye = MakeCamera("eye", true);
            eye.transform.position = new Vector3(0, 0, -10);
            eye.orthographicSize = Height / 2f;
            input = eye.GetComponent<UICamera>();
            a = Box("A", 160, 480, 200, 200, 0);
            b = Box("B", 360, 480, 200, 200, 0);
            foreach (MouseOrTouch pointer in UICamera.mousePointers)
                Forget(pointer);
            Forget(UICamera.controllerPointer);
            UICamera.mouseHoverTarget = null;
            // Past any click and axis step of an earlier test.
            Frames(0.5f);
            InputRecorder.heard.Clear();
            InputRecorder.keys.Clear();
        }

        [TearDown]
        public void ReleaseInput()
        {
            for (int finger = 0; finger < 2; ++finger)
                TestHost.ShellTouchEvent(finger, (int)TouchPhase.Ended, 0, 0, touchClock, 1);
            TestHost.ShellTouchFrame();
            TestInput.Reset();
            UICamera.touchPointers.Clear();
            TestHost.SetCameraWindowSize((int)windowBefore.x, (int)windowBefore.y);
        }

        static void Forget(MouseOrTouch pointer)
        {
            pointer.lastObject = null;
            pointer.currentObject = null;
            pointer.pressedObject = null;
            pointer.draggedObject = null;
            pointer.lastClickTime = 0;
            pointer.dragActive = false;
            pointer.pressActive = false;
        }

        // A box collider over pixels centred on (x, y), at depth z in front of the camera.
        protected GameObject Box(string name, float x, float y, float width, float height, float z)
        {
            GameObject go = Make(name, null);
            go.transform.position = World(x, y, z);
            go.AddComponent<BoxCollider>().size = new Vector3(width, height, 1);
            go.AddComponent<InputRecorder>();
            return go;
        }

        protected static Vector3 World(float x, float y, float z)
        {
            return new Vector3(x - Width / 2f, y - Height / 2f, z);
        }

        protected void UseMouse()
        {
            input.enableMouse = true;
        }

        // One frame with the finger's event; the point in pixels from the bottom left.
        protected void Touch(int finger, TouchPhase phase, float x, float y, int taps = 1)
        {
            touchClock += Frame;
            TestHost.ShellTouchEvent(finger, (int)phase, x / 2, (Height - y) / 2, touchClock, taps);
            EndFrame();
            TestHost.ShellTouchFrame();
        }

        protected void Tap(float x, float y, int taps = 1)
        {
            Touch(0, TouchPhase.Began, x, y, taps);
            Touch(0, TouchPhase.Ended, x, y, taps);
        }

        // One frame with the mouse at the point and its left button held or not.
        protected static void Mouse(float x, float y, bool held)
        {
            TestInput.SetMousePosition(x, y);
            TestInput.SetKey((int)KeyCode.Mouse0, held);
            EndFrame();
        }

        protected static void Key(KeyCode key, bool down)
        {
            TestInput.SetKey((int)key, down);
        }

        protected static string Heard()
        {
            return string.Join(" | ", InputRecorder.heard.ToArray());
        }

        protected static void AssertHeard(string message, params string[] expected)
        {
            CollectionAssert.AreEqual(expected, InputRecorder.heard, message + ": " + Heard());
        }
    }

    [TestFixture]
    public class UICameraPointerTests : UICameraSceneFixture
    {
        // Mouse steps: a press (D), a held move (M), a release (U), a press and release in one frame (T),
        // a rest without the button (R), each at a point.
        struct Step
        {
            public char kind;
            public float x;
            public float y;

            public Step(char kind, float x, float y)
            {
                this.kind = kind;
                this.x = x;
                this.y = y;
            }
        }

        void Run(Step[] steps)
        {
            foreach (Step step in steps)
            {
                switch (step.kind)
                {
                case 'D':
                case 'M':
                    Mouse(step.x, step.y, true);
                    break;
                case 'U':
                case 'R':
                    Mouse(step.x, step.y, false);
                    break;
                case 'T':
                    TestInput.SetMousePosition(step.x, step.y);
                    Key(KeyCode.Mouse0, true);
                    Key(KeyCode.Mouse0, false);
                    EndFrame();
                    break;
                }
            }
        }

        static Step S(char kind, float x, float y)
        {
            return new Step(kind, x, y);
        }

        [Test]
        public void TheMouseOrderTables()
        {
            object[][] cases =
            {
                new object[]
                {
                    "3 pixels: no drag, a click",
                    new[] { S('D', 160, 480), S('M', 163, 480), S('U', 163, 480) },
                    new[] { "A press True", "A select True", "A press False", "A hover True", "A click" },
                },
                new object[]
                {
                    "6 pixels: a drag that still clicks",
                    new[] { S('D', 160, 480), S('M', 166, 480), S('U', 166, 480) },
                    new[]
                    {
                        "A press True", "A select True", "A drag start", "A drag over A", "A drag 6,0",
                        "A drag out A", "A drag end", "A press False", "A hover True", "A click",
                    },
                },
                new object[]
                {
                    "12 pixels: past the click distance",
                    new[] { S('D', 160, 480), S('M', 172, 480), S('U', 172, 480) },
                    new[]
                    {
                        "A press True", "A select True", "A drag start", "A drag over A", "A drag 12,0",
                        "A drag out A", "A drag end", "A press False", "A hover True",
                    },
                },
                new object[]
                {
                    "100 pixels from A onto B: a drop",
                    new[] { S('D', 200, 480), S('M', 300, 480), S('U', 300, 480) },
                    new[]
                    {
                        "A press True", "A select True", "A drag start", "A drag over A", "A drag out A",
                        "B drag over A", "A drag 100,0", "B drag out A", "A drag end", "A press False",
                        "B hover True", "B drop A",
                    },
                },
                new object[]
                {
                    "2 pixels onto B: the click path without a click",
                    new[] { S('D', 259, 480), S('M', 261, 480), S('U', 261, 480) },
                    new[]
                    {
                        "A press True", "A select True", "A drag start", "A drag over A", "A drag out A",
                        "B drag over A", "A drag 2,0", "B drag out A", "A drag end", "A press False",
                        "B hover True",
                    },
                },
                new object[]
                {
                    "a quick tap ends selected",
                    new[] { S('T', 160, 480), S('R', 160, 480), S('R', 160, 480) },
                    new[] { "A press True", "A press False", "A hover True", "A select True", "A click" },
                },
            };
            UseMouse();
            foreach (object[] c in cases)
            {
                string name = (string)c[0];
                Step[] steps = (Step[])c[1];
                // Rest over the first point, nothing selected.
                UICamera.SetSelection(null, UIInputScheme.Touch);
                Mouse(steps[0].x, steps[0].y, false);
                Frames(0.5f);
                InputRecorder.heard.Clear();
                Run(steps);
                AssertHeard(name, (string[])c[2]);
                Assert.AreSame(a, UICamera.selectedObject, name + ": A ends selected");
            }
        }

        [Test]
        public void APlainTapSelectsAtTheEndOfThePressFrame()
        {
            UseMouse();
            Run(new[] { S('R', 360, 480), S('D', 360, 480), S('U', 360, 480), S('R', 160, 480) });
            Assert.AreSame(b, UICamera.selectedObject);
            // Past the double-click time of the mouse pointer's click on B.
            Frames(0.5f);
            InputRecorder.heard.Clear();
            Mouse(160, 480, true);
            AssertHeard("the press frame", "A press True", "B select False", "A select True");
            Mouse(160, 480, false);
            AssertHeard("the release", "A press True", "B select False", "A select True", "A press False",
                "A hover True", "A click");
            Assert.AreEqual(UIInputScheme.Mouse, UICamera.currentScheme);
        }

        [Test]
        public void HoverMovesFromAToBInOneFrame()
        {
            UseMouse();
            Mouse(160, 480, false);
            InputRecorder.heard.Clear();
            Mouse(360, 480, false);
            AssertHeard("hover", "A hover False", "B hover True");
            Assert.AreSame(b, UICamera.mouseHoverTarget);
        }

        [Test]
        public void TooltipsWaitForRestShowAtOnceWithShiftAndHideOnMovingAway()
        {
            UseMouse();
            input.tooltipDelay = 0.3f;
            Mouse(360, 480, false);
            Frames(0.2f);
            CollectionAssert.DoesNotContain(InputRecorder.heard, "B tooltip True", "not yet");
            Frames(0.2f);
            CollectionAssert.Contains(InputRecorder.heard, "B tooltip True", Heard());
            Assert.AreSame(b, input.tooltipTarget);
            InputRecorder.heard.Clear();
            Mouse(160, 480, false);
            AssertHeard("moving away", "B tooltip False", "B hover False", "A hover True");
            Assert.IsNull(input.tooltipTarget);

            // A press cancels the pending tooltip; a held shift shows it at once.
            InputRecorder.heard.Clear();
            Mouse(160, 480, true);
            Mouse(160, 480, false);
            Frames(0.5f);
            CollectionAssert.DoesNotContain(InputRecorder.heard, "A tooltip True", Heard());
            Mouse(360, 480, false);
            Key(KeyCode.LeftShift, true);
            EndFrame();
            Key(KeyCode.LeftShift, false);
            CollectionAssert.Contains(InputRecorder.heard, "B tooltip True", "shift: " + Heard());

            // The scroll wheel goes to the hovered object.
            InputRecorder.heard.Clear();
            UICamera.axisQuery = axis => axis == "Mouse ScrollWheel" ? 0.5f : 0;
            try
            {
                EndFrame();
            }
            finally
            {
                UICamera.axisQuery = Input.GetAxis;
            }
            AssertHeard("scroll", "B scroll 0.5");
        }

        [Test]
        public void ClicksUnderAThirdOfASecondApartAreADoubleClick()
        {
            UseMouse();
            foreach (int frames in new[] { 6, 8 })
            {
                Mouse(160, 480, false);
                Frames(0.5f);
                InputRecorder.heard.Clear();
                Mouse(160, 480, true);
                Mouse(160, 480, false);
                for (int i = 2; i < frames; ++i)
                    Mouse(160, 480, false);
                Mouse(160, 480, true);
                Mouse(160, 480, false);
                int doubles = InputRecorder.heard.FindAll(h => h == "A double").Count;
                int clicks = InputRecorder.heard.FindAll(h => h == "A click").Count;
                Assert.AreEqual(2, clicks, frames + " frames: " + Heard());
                Assert.AreEqual(frames == 6 ? 1 : 0, doubles, frames + " frames apart: " + Heard());
            }
        }

        [Test]
        public void TheTouchOrderTables()
        {
            Assert.IsFalse(input.enableMouse, "the device's platform: touches only");
            Assert.IsTrue(input.enableTouch);

            Touch(0, TouchPhase.Began, 160, 480);
            Touch(0, TouchPhase.Moved, 160, 510);
            Touch(0, TouchPhase.Ended, 160, 510);
            AssertHeard("30 pixels", "A press True", "A select True", "A press False", "A click");
            Assert.AreEqual(0, UICamera.activeTouchCount, "the record goes with the touch");

            InputRecorder.heard.Clear();
            Touch(0, TouchPhase.Began, 160, 480);
            Touch(0, TouchPhase.Moved, 160, 530);
            Touch(0, TouchPhase.Ended, 160, 530);
            AssertHeard("50 pixels", "A press True", "A drag start", "A drag over A", "A drag 0,50", "A drag out A",
                "A drag end", "A press False");

            // The second of two taps is a double click, although the record is made anew for it.
            Frames(0.5f);
            InputRecorder.heard.Clear();
            Tap(160, 480, 1);
            Tap(160, 480, 2);
            AssertHeard("a second tap", "A press True", "A press False", "A click", "A press True", "A press False",
                "A click", "A double");
            Assert.AreEqual(UIInputScheme.Touch, UICamera.currentScheme);
        }

        [Test]
        public void TwoFingersPressTwoObjects()
        {
            Touch(0, TouchPhase.Began, 160, 480);
            Touch(1, TouchPhase.Began, 360, 480);
            Assert.AreEqual(2, UICamera.activeTouchCount);
            Assert.IsTrue(UICamera.IsPressed(a) && UICamera.IsPressed(b));
            Assert.AreEqual(2, UICamera.pressedCount);
            Touch(1, TouchPhase.Ended, 360, 480);
            Touch(0, TouchPhase.Ended, 160, 480);
            CollectionAssert.IsSubsetOf(new[] { "A press True", "B press True", "B click", "A click" },
                InputRecorder.heard, Heard());
            Assert.IsTrue(InputRecorder.heard.IndexOf("B click") < InputRecorder.heard.IndexOf("A click"));
            Assert.AreEqual(0, UICamera.activeTouchCount);

            // One finger at a time without multi-touch: always pointer 1.
            input.multiTouch = false;
            InputRecorder.heard.Clear();
            Touch(1, TouchPhase.Began, 360, 480);
            Assert.IsTrue(UICamera.touchPointers.ContainsKey(1));
            Assert.AreSame(b, UICamera.touchPointers[1].pressedObject);
            Touch(1, TouchPhase.Ended, 360, 480);
            CollectionAssert.Contains(InputRecorder.heard, "B click");
        }

        [Test]
        public void ATouchFirstSeenMovingIsAPressAndReleaseAllPointersSendsNoClick()
        {
            // The record forgotten while the finger stays down: its next move is seen first.
            Touch(0, TouchPhase.Began, 160, 480);
            UICamera.touchPointers.Clear();
            Touch(0, TouchPhase.Moved, 170, 480);
            AssertHeard("first seen moving", "A press True", "A select True", "A press True");
            input.ReleaseAllPointers();
            AssertHeard("released", "A press True", "A select True", "A press True", "A press False");
            Assert.AreEqual(0, UICamera.activeTouchCount);
        }
    }

    [TestFixture]
    public class UICameraRaycastTests : UICameraSceneFixture
    {
        UIPanel panel;

        UIWidget Widget(string name, float x, float y, int depth, Transform parent)
        {
            GameObject go = Make(name, parent);
            go.transform.position = World(x, y, 0);
            UIWidget widget = go.AddComponent<UIWidget>();
            widget.SetSize(100, 100);
            widget.depth = depth;
            go.AddComponent<BoxCollider>().size = new Vector3(100, 100, 1);
            return widget;
        }

        bool CastAt(float x, float y)
        {
            return UICamera.Raycast(new Vector3(x, y, 0));
        }

        [SetUp]
        public void MakePanel()
        {
            a.SetActive(false);
            b.SetActive(false);
            panel = Add<UIPanel>("panel", null);
        }

        [Test]
        public void TheDeepestVisibleWidgetWinsWhateverThePhysicsOrder()
        {
            UIWidget low = Widget("low", 500, 200, 5, panel.transform);
            UIWidget high = Widget("high", 500, 200, 12, panel.transform);
            EndFrame();
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(high.gameObject, UICamera.hoveredObject, "depth 12 over 5");
            Assert.AreSame(eye, UICamera.currentCamera);
            high.depth = 3;
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(low.gameObject, UICamera.hoveredObject, "5 over 3");

            high.depth = 12;
            high.alpha = 0;
            EndFrame();
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(low.gameObject, UICamera.hoveredObject, "a faded widget is skipped");

            // Clipped away: the deeper widget in a panel whose region lies elsewhere.
            high.alpha = 1;
            UIPanel clip = Add<UIPanel>("clip", panel.transform);
            clip.clipping = UIPanel.PanelClipping.SoftEdges;
            clip.clipRegion = new Vector4(-400, 0, 50, 50);
            high.transform.parent = clip.transform;
            EndFrame();
            Assert.IsFalse(UICamera.IsVisibleInPanels(World(500, 200, 0), high.gameObject));
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(low.gameObject, UICamera.hoveredObject, "a clipped widget is skipped");

            // A hit test that answers false drops the widget.
            high.transform.parent = panel.transform;
            low.hitTest = point => false;
            high.alpha = 0;
            EndFrame();
            UICamera.hoveredObject = null;
            Assert.IsFalse(CastAt(500, 200), "both filtered out");
            Assert.IsNull(UICamera.hoveredObject, "a miss leaves the hovered object");
        }

        [Test]
        public void TheHigherCameraAnswersWhenItFindsAnything()
        {
            eye.depth = 10;
            Camera back = MakeCamera("back", true);
            back.transform.position = new Vector3(0, 0, -10);
            back.orthographicSize = Height / 2f;
            back.depth = 0;
            back.cullingMask = 1 << (Layer - 1);
            // Sorted when enabled.
            input.enabled = false;
            input.enabled = true;
            GameObject front = Box("front", 500, 200, 100, 100, 0);
            GameObject behind = Box("behind", 500, 200, 100, 100, 5);
            behind.layer = Layer - 1;
            EndFrame();
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(front, UICamera.hoveredObject);
            Assert.AreSame(eye, UICamera.currentCamera);
            front.SetActive(false);
            EndFrame();
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(behind, UICamera.hoveredObject, "asked only when the first finds nothing");
            Assert.AreSame(back, UICamera.currentCamera);
        }

        [Test]
        public void TheViewportEdgeBelongsToTheViewAndTheRayHasItsLength()
        {
            GameObject edge = Box("edge", 620, 480, 60, 60, 0);
            GameObject far = Box("far", 300, 100, 100, 100, 150);
            EndFrame();
            Assert.IsTrue(CastAt(Width, 480), "viewport x 1");
            Assert.AreSame(edge, UICamera.hoveredObject);
            UICamera.hoveredObject = null;
            Assert.IsFalse(CastAt(Width + 1, 480), "outside the view");
            Assert.IsFalse(CastAt(float.NaN, 480));
            Assert.IsTrue(CastAt(300, 100));
            Assert.AreSame(far, UICamera.hoveredObject, "160 units away within the clip planes");
            input.rayLength = 100;
            UICamera.hoveredObject = null;
            Assert.IsFalse(CastAt(300, 100), "beyond a ray of 100");
            input.rayLength = -1;
            input.eventLayers = 0;
            Assert.IsFalse(CastAt(300, 100), "no event layers");
        }

        [Test]
        public void TheFlatModesFindCollidersOnThePlaneByDepth()
        {
            input.hitMode = UIHitMode.UI2D;
            UIWidget low = Widget("low 2D", 500, 200, 5, panel.transform);
            UIWidget high = Widget("high 2D", 500, 200, 12, panel.transform);
            foreach (UIWidget widget in new[] { high, low })
            {
                NerraEngine.Object.DestroyImmediate(widget.GetComponent<BoxCollider>());
                widget.gameObject.AddComponent<BoxCollider2D>().size = new Vector2(100, 100);
            }
            EndFrame();
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(high.gameObject, UICamera.hoveredObject, "depth 12 over 5");
            Assert.AreEqual(World(500, 200, 0).x, UICamera.lastHitPoint.x, 0.01f);
            input.hitMode = UIHitMode.World2D;
            Assert.IsTrue(CastAt(500, 200));
            Assert.IsTrue(UICamera.hoveredObject == high.gameObject || UICamera.hoveredObject == low.gameObject);
            UICamera.hoveredObject = null;
            Assert.IsFalse(CastAt(100, 800), "nothing there");
            Assert.IsNull(UICamera.hoveredObject);
        }

        [Test]
        public void AWorldHitGoesToTheRigidbodyAboveUnlessAPanelIsBetween()
        {
            input.hitMode = UIHitMode.World3D;
            GameObject body = Make("body", null);
            body.AddComponent<Rigidbody>().isKinematic = true;
            GameObject part = Box("part", 500, 200, 100, 100, 0);
            part.transform.parent = body.transform;
            EndFrame();
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(body, UICamera.hoveredObject);
            Assert.AreSame(part.GetComponent<Collider>(), UICamera.lastHit.collider);
            Assert.AreEqual(0, UICamera.lastHitPoint.z, 0.6f);
            input.colliderTargets = true;
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(part, UICamera.hoveredObject, "collider targets");
            input.colliderTargets = false;
            part.AddComponent<UIPanel>();
            Assert.IsTrue(CastAt(500, 200));
            Assert.AreSame(part, UICamera.hoveredObject, "a panel stops the search");
            Assert.IsNull(UICamera.FindRigidbody(part.transform));
        }
    }

    [TestFixture]
    public class UICameraKeyTests : UICameraSceneFixture
    {
        new const float Frame = 0.1f;

        [SetUp]
        public void SelectA()
        {
            input.enableKeyboard = true;
            input.enableController = true;
            UICamera.SetSelection(a, UIInputScheme.Controller);
            EndFrame();
            Assert.AreSame(a, UICamera.selectedObject);
            InputRecorder.heard.Clear();
            InputRecorder.keys.Clear();
        }

        static void AxisFrame(string axis, float value)
        {
            Assert.IsTrue(TestInput.SetAxisValue(axis, 0, value));
            TestHost.DrivenFrameLoop(1, Frame);
        }

        [Test]
        public void AHeldAxisStepsAtOnceAndEveryQuarterSecond()
        {
            for (int i = 0; i < 10; ++i)
                AxisFrame("Vertical", 1);
            // Frames 0.1 s apart: steps in frames 0, 3, 6 and 9.
            AssertHeard("one second at 1.0", "A key UpArrow", "A key UpArrow", "A key UpArrow", "A key UpArrow");
            Assert.AreEqual(UIInputScheme.Controller, UICamera.currentScheme);

            InputRecorder.heard.Clear();
            for (int i = 0; i < 6; ++i)
                AxisFrame("Vertical", 0.75f);
            AssertHeard("0.75 is not beyond the threshold");

            // Both axes pushed: the vertical step closes the gate for the horizontal one.
            TestInput.SetAxisValue("Horizontal", 0, -1);
            AxisFrame("Vertical", -1);
            AssertHeard("both axes", "A key DownArrow");
            TestInput.SetAxisValue("Horizontal", 0, 0);
            AxisFrame("Vertical", 0);
        }

        [Test]
        public void LettersAndArrowsThatAgreeSendOneKey()
        {
            Key(KeyCode.W, true);
            Key(KeyCode.UpArrow, true);
            EndFrame();
            AssertHeard("w and up", "A key UpArrow");
            Key(KeyCode.W, false);
            Key(KeyCode.UpArrow, false);
            Key(KeyCode.D, true);
            EndFrame();
            Key(KeyCode.D, false);
            AssertHeard("d", "A key UpArrow", "A key RightArrow");

            // A focused text field takes the letters; the arrows still navigate.
            GameObject field = Box("F", 500, 100, 50, 50, 0);
            field.AddComponent<UITextInput>();
            UICamera.SetSelection(field, UIInputScheme.Touch);
            EndFrame();
            Assert.IsTrue(UICamera.textInputFocused, "the selection carries a text input");
            InputRecorder.heard.Clear();
            Key(KeyCode.S, true);
            EndFrame();
            Key(KeyCode.S, false);
            Key(KeyCode.DownArrow, true);
            EndFrame();
            Key(KeyCode.DownArrow, false);
            Key(KeyCode.Tab, true);
            EndFrame();
            Key(KeyCode.Tab, false);
            AssertHeard("with a field", "F key DownArrow", "F key Tab");
        }

        [Test]
        public void ReturnPressesAndClicksTheSelectionWithItsKey()
        {
            Key(KeyCode.Return, true);
            EndFrame();
            Key(KeyCode.Return, false);
            EndFrame();
            AssertHeard("return", "A press True", "A press False", "A click");
            CollectionAssert.AreEqual(new[] { KeyCode.Return, KeyCode.Return, KeyCode.Return }, InputRecorder.keys);
            Assert.AreEqual(KeyCode.None, UICamera.currentKey, "outside key events");
            Assert.AreSame(a, UICamera.selectedObject);
        }

        [Test]
        public void EscapeReachesTheSelectionThenDeselectsAtTheEndOfTheFrame()
        {
            input.enableMouse = true;
            Key(KeyCode.Escape, true);
            EndFrame();
            Key(KeyCode.Escape, false);
            AssertHeard("escape", "A key Escape", "A select False");
            Assert.IsNull(UICamera.selectedObject);
            Assert.IsFalse(UICamera.textInputFocused);

            // The alternative cancel key is reported as escape too.
            UICamera.SetSelection(b, UIInputScheme.Controller);
            EndFrame();
            InputRecorder.heard.Clear();
            input.enableMouse = false;
            Key(KeyCode.JoystickButton1, true);
            EndFrame();
            Key(KeyCode.JoystickButton1, false);
            AssertHeard("cancel alt without the mouse", "B key Escape");
            Assert.AreSame(b, UICamera.selectedObject, "kept: only the mouse setup deselects");
        }
    }

    [TestFixture]
    public class UICameraSelectionAndScreenTests : UICameraSceneFixture
    {
        [Test]
        public void TwoRequestsInAFrameGiveOneDeselectAndOneSelect()
        {
            GameObject c = Box("C", 500, 100, 50, 50, 0);
            UICamera.SetSelection(c, UIInputScheme.Touch);
            EndFrame();
            InputRecorder.heard.Clear();
            UICamera.SetSelection(a, UIInputScheme.Touch);
            UICamera.SetSelection(b, UIInputScheme.Controller);
            Assert.AreSame(c, UICamera.selectedObject, "nothing before the frame ends");
            EndFrame();
            AssertHeard("two requests", "C select False", "B select True");
            Assert.AreSame(b, UICamera.selectedObject);
            Assert.AreEqual(UIInputScheme.Touch, UICamera.currentScheme, "the first request's scheme");

            InputRecorder.heard.Clear();
            UICamera.SetSelection(b, UIInputScheme.Touch);
            EndFrame();
            AssertHeard("the selected object again");
        }

        [Test]
        public void NotificationsSkipInactiveTargetsAndReachTheObserverAfterTheTarget()
        {
            UICamera.observer = b;
            try
            {
                UICamera.Notify(a, "NotifyClick", null);
                UICamera.Notify(b, "NotifyClick", null);
                a.SetActive(false);
                UICamera.Notify(a, "NotifyClick", null);
                AssertHeard("observer", "A click", "B click", "B click");
            }
            finally
            {
                UICamera.observer = null;
            }
        }

        [Test]
        public void AScreenSizeChangeIsReportedOnceInItsFrame()
        {
            GameObject first = Add<UIScaleRoot>("first root", null).gameObject;
            GameObject second = Add<UIScaleRoot>("second root", null).gameObject;
            Make("first child", first.transform).AddComponent<InputRecorder>();
            Make("second child", second.transform).AddComponent<InputRecorder>();
            EndFrame();
            InputRecorder.heard.Clear();
            int raised = 0;
            Action count = () => { ++raised; InputRecorder.heard.Add("raised"); };
            UICamera.screenSizeChanged += count;
            try
            {
                TestGraphics.ResizeMainSurface(480, 800);
                EndFrame();
                Assert.AreEqual(1, raised);
                CollectionAssert.AreEquivalent(new[] { "first child screen", "second child screen", "raised" },
                    InputRecorder.heard, Heard());
                Assert.AreEqual("raised", InputRecorder.heard[2], "after the broadcast");
                EndFrame();
                Assert.AreEqual(1, raised, "once");
            }
            finally
            {
                UICamera.screenSizeChanged -= count;
            }
        }

        [Test]
        public void TheEventCameraIsTheFirstUsableOne()
        {
            Camera second = MakeCamera("second", true);
            second.depth = eye.depth;
            UICamera other = second.GetComponent<UICamera>();
            Assert.AreSame(input, UICamera.eventCamera, "equal depths keep the order of enabling");
            Assert.IsTrue(input.isEventCamera);
            input.gameObject.SetActive(false);
            Assert.AreSame(other, UICamera.eventCamera);
            input.gameObject.SetActive(true);
            Assert.AreSame(other, UICamera.eventCamera, "enabled again: after the other of equal depth");
            eye.depth = second.depth + 5;
            Assert.AreSame(other, UICamera.eventCamera, "not sorted again on a depth change");
            Assert.AreEqual(UIClickMode.Always, new MouseOrTouch().clickMode);
            Assert.AreEqual(40f, input.touchDragDistance);
            Assert.AreEqual(KeyCode.JoystickButton0, input.submitKeyAlt);
        }
    }

    [TestFixture]
    public class UICameraControlTests : UICameraSceneFixture
    {
        [Test]
        public void APushButtonClicksFromATap()
        {
            UIPushButton button = a.AddComponent<UIPushButton>();
            int clicks = 0;
            UIEventCallback.Add(button.onClick, () => ++clicks);
            EndFrame();
            Tap(160, 480);
            Assert.AreEqual(1, clicks);
            Tap(360, 480);
            Assert.AreEqual(1, clicks, "a tap elsewhere");
        }

        [Test]
        public void AValueSliderFollowsADrag()
        {
            GameObject go = Make("slider", null);
            go.transform.position = World(320, 200, 0);
            go.AddComponent<UIPanel>();
            UIWidget front = go.AddComponent<UIWidget>();
            front.SetSize(200, 40);
            GameObject back = Make("back", go.transform);
            back.transform.localPosition = Vector3.zero;
            UIWidget backWidget = back.AddComponent<UIWidget>();
            backWidget.SetSize(200, 40);
            back.AddComponent<BoxCollider>().size = new Vector3(200, 40, 1);
            UIValueSlider slider = go.AddComponent<UIValueSlider>();
            slider.foreground = front;
            slider.background = backWidget;
            EndFrame();
            Touch(0, TouchPhase.Began, 370, 200);
            Assert.AreEqual(0.75f, slider.value, 0.01f, "the press jumps to the point");
            Touch(0, TouchPhase.Moved, 300, 205);
            Touch(0, TouchPhase.Moved, 260, 205);
            Assert.AreEqual(0.2f, slider.value, 0.01f, "follows the drag");
            Touch(0, TouchPhase.Ended, 260, 205);
            Assert.AreEqual(0.2f, slider.value, 0.01f);
        }
    }
}
