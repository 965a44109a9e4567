using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // Logs every mouse message its game object receives, with the object's name.
    public class MouseMessageProbe : MonoBehaviour
    {
        public static readonly List<string> log = new List<string>();

        void Note(string message) { log.Add(gameObject.name + " " + message); }
        void OnMouseDown() { Note("OnMouseDown"); }
        void OnMouseUpAsButton() { Note("OnMouseUpAsButton"); }
        void OnMouseUp() { Note("OnMouseUp"); }
        void OnMouseDrag() { Note("OnMouseDrag"); }
        void OnMouseOver() { Note("OnMouseOver"); }
        void OnMouseExit() { Note("OnMouseExit"); }
        void OnMouseEnter() { Note("OnMouseEnter"); }
    }

    // Counts hovers without allocating.
    public class MouseHoverCounter : MonoBehaviour
    {
        public static int overs;

        void OnMouseOver() { ++overs; }
    }

    // The player loop's mouse step: touches fed through the shell become the emulated mouse, whose messages go to
    // the colliders under it, seen by a camera far from the sample level's objects.
    [TestFixture]
    public class MouseEventTests
    {
        readonly List<GameObject> made = new List<GameObject>();
        readonly List<Camera> disabled = new List<Camera>();
        double clock = 100;

        GameObject Make(string name, Vector3 position)
        {
            GameObject gameObject = new GameObject(name);
            made.Add(gameObject);
            gameObject.transform.position = position;
            return gameObject;
        }

        GameObject Cube(string name, Vector3 position)
        {
            GameObject cube = Make(name, position);
            cube.AddComponent<BoxCollider>();
            cube.AddComponent<MouseMessageProbe>();
            return cube;
        }

        [SetUp]
        public void OnlyOurCamera()
        {
            Camera[] all = new Camera[Camera.allCamerasCount];
            Camera.GetAllCameras(all);
            foreach (Camera camera in all)
            {
                camera.enabled = false;
                disabled.Add(camera);
            }
            GameObject eye = Make("Mouse camera", new Vector3(-400, 0, -10));
            eye.AddComponent<Camera>();
            MouseMessageProbe.log.Clear();
        }

        [TearDown]
        public void Restore()
        {
            // Lift any finger still down so later tests start without a press.
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, kX, kY, clock += 0.02, 1);
            TestHost.DrivenFrameLoop(2, 0.02f);
            TestHost.ShellTouchFrame();
            foreach (GameObject gameObject in made)
                if (gameObject != null)
                    Object.DestroyImmediate(gameObject);
            made.Clear();
            foreach (Camera camera in disabled)
                if (camera != null)
                    camera.enabled = true;
            disabled.Clear();
        }

        // The host's camera draws a 128 x 128 pixel corner; its centre is pixel (64, 64).
        const float kX = 32, kY = 448;

        // One frame with a touch event of finger 0 at a view point (320 x 480 points, origin top left, over
        // 640 x 960 pixels whose origin is bottom left).
        List<string> Frame(TouchPhase phase, float x, float y)
        {
            MouseMessageProbe.log.Clear();
            TestHost.ShellTouchEvent(0, (int)phase, x, y, clock += 0.02, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            return new List<string>(MouseMessageProbe.log);
        }

        List<string> Frame()
        {
            MouseMessageProbe.log.Clear();
            TestHost.DrivenFrameLoop(1, 0.02f);
            return new List<string>(MouseMessageProbe.log);
        }

        [Test]
        public void APressDragAndReleaseOnACubeSendsTheSevenMessagesInOrder()
        {
            Cube("Target", new Vector3(-400, 0, 0));
            CollectionAssert.AreEqual(new[] { "Target OnMouseDown", "Target OnMouseEnter", "Target OnMouseOver" },
                Frame(TouchPhase.Began, kX, kY));
            CollectionAssert.AreEqual(new[] { "Target OnMouseDrag", "Target OnMouseOver" },
                Frame(TouchPhase.Stationary, kX, kY));
            List<string> release = Frame(TouchPhase.Ended, kX, kY);
            Assert.GreaterOrEqual(release.Count, 2);
            CollectionAssert.AreEqual(new[] { "Target OnMouseUpAsButton", "Target OnMouseUp" }, release.GetRange(0, 2));
        }

        [Test]
        public void LiftingOverEmptySpaceSendsOnlyTheUpAndMovingToAnotherCubeExitsAndEnters()
        {
            Cube("Left", new Vector3(-402, 0, 0));
            Cube("Right", new Vector3(-398, 0, 0));
            Vector3 left = made[1].transform.position;
            Camera camera = made[0].GetComponent<Camera>();
            Vector3 leftPoint = camera.WorldToScreenPoint(left);
            Vector3 rightPoint = camera.WorldToScreenPoint(new Vector3(-398, 0, 0));
            // Screen pixels (origin bottom left) back to view points (origin top left).
            float lx = leftPoint.x / 2, ly = (960 - leftPoint.y) / 2;
            float rx = rightPoint.x / 2, ry = (960 - rightPoint.y) / 2;

            Frame(TouchPhase.Began, lx, ly);
            CollectionAssert.AreEqual(new[] { "Left OnMouseDrag", "Left OnMouseExit", "Right OnMouseEnter", "Right OnMouseOver" },
                Frame(TouchPhase.Moved, rx, ry));
            CollectionAssert.AreEqual(new[] { "Left OnMouseUp", "Right OnMouseOver" }, Frame(TouchPhase.Ended, rx, ry));

            // Far above both: only the up goes to the pressed cube.
            Frame(TouchPhase.Began, lx, ly);
            Frame(TouchPhase.Moved, lx, 10);
            List<string> up = Frame(TouchPhase.Ended, lx, 10);
            CollectionAssert.AreEqual(new[] { "Left OnMouseUp" }, up);
        }

        [Test]
        public void ACubeOnLayerTwoGetsNothingAndADestroyedTargetNothingMore()
        {
            GameObject ignored = Cube("Ignored", new Vector3(-400, 0, 0));
            ignored.layer = 2;
            CollectionAssert.IsEmpty(Frame(TouchPhase.Began, kX, kY));
            CollectionAssert.IsEmpty(Frame(TouchPhase.Ended, kX, kY));

            ignored.layer = 0;
            Frame(TouchPhase.Began, kX, kY);
            Object.DestroyImmediate(ignored);
            CollectionAssert.IsEmpty(Frame(TouchPhase.Ended, kX, kY));
        }

        [Test]
        public void AColliderOnABodysChildSendsToTheBodysObject()
        {
            GameObject holder = Make("Holder", new Vector3(-400, 0, 0));
            Rigidbody body = holder.AddComponent<Rigidbody>();
            body.isKinematic = true;
            holder.AddComponent<MouseMessageProbe>();
            GameObject part = Cube("Part", new Vector3(-400, 0, 0));
            part.transform.parent = holder.transform;
            CollectionAssert.AreEqual(new[] { "Holder OnMouseDown", "Holder OnMouseEnter", "Holder OnMouseOver" },
                Frame(TouchPhase.Began, kX, kY));
        }

        Camera Eye() { return made[0].GetComponent<Camera>(); }

        static readonly string[] kPressed = { "OnMouseDown", "OnMouseEnter", "OnMouseOver" };

        static List<string> Named(string name, params string[] messages)
        {
            List<string> lines = new List<string>();
            foreach (string message in messages)
                lines.Add(name + " " + message);
            return lines;
        }

        GameObject Flat(string name, Vector3 position)
        {
            GameObject flat = Make(name, position);
            flat.AddComponent<BoxCollider2D>();
            flat.AddComponent<MouseMessageProbe>();
            return flat;
        }

        [Test]
        public void A2DColliderGetsItsMessagesThroughThe2DSlotAfterThe3DSlot()
        {
            Flat("Flat", new Vector3(-400, 0, 0));
            Cube("Solid", new Vector3(-400, 0, 2));
            List<string> expected = Named("Solid", kPressed);
            expected.AddRange(Named("Flat", kPressed));
            CollectionAssert.AreEqual(expected, Frame(TouchPhase.Began, kX, kY));
            List<string> release = Frame(TouchPhase.Ended, kX, kY);
            CollectionAssert.IsSubsetOf(Named("Flat", "OnMouseUpAsButton", "OnMouseUp"), release);
        }

        // A second camera over the same pixels, later in the list and looking away from the objects: one that
        // clears (skybox or solid colour) empties the 3D and 2D slots it found nothing for, one that does not
        // keeps the first camera's hits.
        [TestCase(CameraClearFlags.Skybox, false)]
        [TestCase(CameraClearFlags.SolidColor, false)]
        [TestCase(CameraClearFlags.Depth, true)]
        [TestCase(CameraClearFlags.Nothing, true)]
        public void ALaterCameraThatHitsNothingEmptiesTheSlotsOnlyWhenItClears(CameraClearFlags flags, bool kept)
        {
            Cube("Solid", new Vector3(-400, 0, 2));
            Flat("Flat", new Vector3(-400, 0, 0));
            GameObject away = Make("Away camera", new Vector3(-400, 0, -10));
            away.transform.rotation = Quaternion.Euler(0, 180, 0);
            Camera later = away.AddComponent<Camera>();
            later.depth = Eye().depth + 1;
            later.clearFlags = flags;
            List<string> expected = new List<string>();
            if (kept)
            {
                expected.AddRange(Named("Solid", kPressed));
                expected.AddRange(Named("Flat", kPressed));
            }
            CollectionAssert.AreEqual(expected, Frame(TouchPhase.Began, kX, kY));
        }

        // Looking along x the ray's z is nearly 0: the cast has no limit and reaches a cube far past the far
        // plane; looking along z it ends just past the far plane.
        [TestCase(90f, true)]
        [TestCase(0f, false)]
        public void ARayWithNearlyNoDepthIsCastWithoutALimit(float yaw, bool hit)
        {
            Camera eye = Eye();
            eye.transform.rotation = Quaternion.Euler(0, yaw, 0);
            eye.farClipPlane = 100;
            GameObject far = Cube("Far", eye.transform.position + eye.transform.forward * 3000);
            far.transform.localScale = new Vector3(50, 50, 50);
            CollectionAssert.AreEqual(hit ? Named("Far", kPressed) : new List<string>(), Frame(TouchPhase.Began, kX, kY));
        }

        [Test]
        public void ACameraWithEventMaskZeroSendsNothingToColliders()
        {
            Cube("Solid", new Vector3(-400, 0, 2));
            Flat("Flat", new Vector3(-400, 0, 0));
            Eye().eventMask = 0;
            CollectionAssert.IsEmpty(Frame(TouchPhase.Began, kX, kY));
            CollectionAssert.IsEmpty(Frame(TouchPhase.Ended, kX, kY));
        }

        [Test]
        public void WithoutMouseEventsInTheBuildSettingsTheFrameSendsNothing()
        {
            Cube("Solid", new Vector3(-400, 0, 0));
            bool before = TestHost.UseOnMouseEvents(false);
            try
            {
                Assert.IsTrue(before, "the host's build settings use mouse events");
                CollectionAssert.IsEmpty(Frame(TouchPhase.Began, kX, kY));
                CollectionAssert.IsEmpty(Frame(TouchPhase.Ended, kX, kY));
            }
            finally
            {
                TestHost.UseOnMouseEvents(before);
            }
            CollectionAssert.AreEqual(Named("Solid", kPressed), Frame(TouchPhase.Began, kX, kY));
        }

        static System.Action<int, int> Dispatcher()
        {
            return (System.Action<int, int>)System.Delegate.CreateDelegate(typeof(System.Action<int, int>),
                typeof(Camera).Assembly.GetType("NerraEngine.SendMouseEvents").GetMethod("DoSendMouseEvents",
                    System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static));
        }

        [Test]
        public void AMouseTheGUIUsedExitsThePreviousTargetAndDragsThenReleasesAPendingPress()
        {
            Cube("Pressed", new Vector3(-400, 0, 0));
            Frame(TouchPhase.Began, kX, kY);
            System.Action<int, int> dispatch = Dispatcher();
            // Held: the press gets its drag, the hover ends.
            MouseMessageProbe.log.Clear();
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Stationary, kX, kY, clock += 0.02, 1);
            dispatch(1, 1);
            CollectionAssert.AreEqual(new[] { "Pressed OnMouseDrag", "Pressed OnMouseExit" }, MouseMessageProbe.log);
            // Released while the GUI has the mouse: only the up, not as a button.
            MouseMessageProbe.log.Clear();
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, kX, kY, clock += 0.02, 1);
            TestHost.DrivenFrameLoop(1, 0.02f);
            MouseMessageProbe.log.Clear();
            TestHost.ShellTouchFrame();
            Frame(TouchPhase.Began, kX, kY);
            MouseMessageProbe.log.Clear();
            TestHost.ShellTouchEvent(0, (int)TouchPhase.Ended, kX, kY, clock += 0.02, 1);
            dispatch(1, 1);
            CollectionAssert.AreEqual(new[] { "Pressed OnMouseUp", "Pressed OnMouseExit" }, MouseMessageProbe.log);
        }

        [Test]
        public void ASteadyHoverAllocatesNoManagedMemory()
        {
            GameObject still = Make("Still", new Vector3(-400, 0, 0));
            still.AddComponent<BoxCollider>();
            still.AddComponent<MouseHoverCounter>();
            Frame(TouchPhase.Began, kX, kY);
            Frame(TouchPhase.Stationary, kX, kY);
            // The engine's own call, without the rest of the frame; the probe's log is cleared and has room.
            System.Action<int, int> dispatch = Dispatcher();
            dispatch(0, 1);
            MouseHoverCounter.overs = 0;
            long before = System.GC.GetTotalMemory(false);
            for (int i = 0; i < 100; ++i)
                dispatch(0, 1);
            long after = System.GC.GetTotalMemory(false);
            Assert.AreEqual(100, MouseHoverCounter.overs);
            Assert.AreEqual(before, after);
        }
    }
}
