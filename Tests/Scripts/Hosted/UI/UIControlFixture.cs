using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Controls driven as the input camera drives them: the event statics set first, then the notification
    // through UICamera.Notify, with the game paused so that only real time moves the UI.
    public abstract class UIControlFixture : UISceneFixture
    {
        protected const float Frame = 0.05f;

        float timeScale;

        [SetUp]
        public void PauseAndClearInput()
        {
            timeScale = Time.timeScale;
            Time.timeScale = 0;
            ClearInput();
        }

        [TearDown]
        public void RestoreTimeAndInput()
        {
            Time.timeScale = timeScale;
            // The deselection waits for the end of a frame on an input camera, while the test's is there.
            UICamera.SetSelection(null, UIInputScheme.Touch);
            if (UICamera.cameras.size > 0)
                TestHost.DrivenFrameLoop(1, Frame);
            ClearInput();
        }

        // A selection changes at the end of the frame, on an input camera: one of the test's that reads no
        // pointers, so that the frames leave the event statics alone.
        protected UICamera UseInputCamera()
        {
            UICamera input = MakeCamera("input camera", true).GetComponent<UICamera>();
            input.enableTouch = false;
            input.enableMouse = false;
            return input;
        }

        protected static void EndFrame()
        {
            TestHost.DrivenFrameLoop(1, Frame);
        }

        static void ClearInput()
        {
            UICamera.currentPointer = null;
            UICamera.currentScheme = UIInputScheme.Touch;
            UICamera.hoveredObject = null;
            UICamera.currentCamera = null;
            UICamera.currentKey = KeyCode.None;
            UICamera.currentPointerId = -1;
            UICamera.touchPointers.Clear();
            UICamera.textInputFocused = false;
            UIPushButton.current = null;
            UIProgressControl.current = null;
        }

        // A pointer over the object (or elsewhere), pressed on it.
        protected static MouseOrTouch PointAt(GameObject over, GameObject pressed)
        {
            MouseOrTouch pointer = new MouseOrTouch { currentObject = over, pressedObject = pressed };
            UICamera.currentPointer = pointer;
            return pointer;
        }

        protected static void Send(GameObject go, string message, object argument)
        {
            UICamera.Notify(go, message, argument);
        }

        protected static void Frames(float seconds)
        {
            TestHost.DrivenFrameLoop(Mathf.RoundToInt(seconds / Frame), Frame);
        }

        protected static void AssertColor(Color expected, Color actual, float tolerance, string message)
        {
            Assert.AreEqual(expected.r, actual.r, tolerance, message + " (r)");
            Assert.AreEqual(expected.g, actual.g, tolerance, message + " (g)");
            Assert.AreEqual(expected.b, actual.b, tolerance, message + " (b)");
            Assert.AreEqual(expected.a, actual.a, tolerance, message + " (a)");
        }
    }
}
