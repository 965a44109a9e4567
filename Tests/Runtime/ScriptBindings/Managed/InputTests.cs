using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Notes, in each Update, what the three key reads answer for one key.
    public class KeyReader : MonoBehaviour
    {
        public static KeyCode watched;
        public static readonly List<bool[]> readings = new List<bool[]>();

        void Update()
        {
            readings.Add(new[] { Input.GetKey(watched), Input.GetKeyDown(watched), Input.GetKeyUp(watched) });
        }
    }

    [TestFixture]
    public class InputTests
    {
        [SetUp]
        public void StartFromRest()
        {
            TestInput.Reset();
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        [TearDown]
        public void LeaveAtRest()
        {
            TestInput.Reset();
        }

        [Test]
        public void InputIsAStaticClass()
        {
            System.Type input = typeof(Input);
            Assert.IsTrue(input.IsAbstract && input.IsSealed, "static");
            Assert.IsEmpty(input.GetConstructors(System.Reflection.BindingFlags.Public |
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance));
        }

        // The three reads in the frames after the key is fed as given (true down, false up) before each.
        static List<bool[]> ReadKeyOverFrames(KeyCode key, params bool[][] feedBeforeFrame)
        {
            KeyReader.watched = key;
            GameObject reader = TestHost.AddScriptObject("KeyReader", typeof(KeyReader));
            try
            {
                TestHost.DrivenFrameLoop(1, 0.02f);
                KeyReader.readings.Clear();
                foreach (bool[] feed in feedBeforeFrame)
                {
                    foreach (bool down in feed)
                        TestInput.SetKey((int)key, down);
                    TestHost.DrivenFrameLoop(1, 0.02f);
                }
                return new List<bool[]>(KeyReader.readings);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(reader);
            }
        }

        [Test]
        public void AKeyPressedAndReleasedInOneFrameIsHeldDownAndUpInThatFrameOnly()
        {
            List<bool[]> frames = ReadKeyOverFrames(KeyCode.B, new[] { true, false }, new bool[0]);
            Assert.AreEqual(new[] { true, true, true }, frames[0]);
            Assert.AreEqual(new[] { false, false, false }, frames[1]);
        }

        [Test]
        public void AHeldKeyGoesDownOnceAndUpOnce()
        {
            List<bool[]> frames = ReadKeyOverFrames(KeyCode.LeftShift, new[] { true }, new bool[0], new[] { false },
                new bool[0]);
            Assert.AreEqual(new[] { true, true, false }, frames[0]);
            Assert.AreEqual(new[] { true, false, false }, frames[1]);
            Assert.AreEqual(new[] { false, false, true }, frames[2]);
            Assert.AreEqual(new[] { false, false, false }, frames[3]);
        }

        [TestCase(570)]
        [TestCase(-1)]
        [TestCase(int.MaxValue)]
        public void AKeyCodeOutsideTheTableRaises(int code)
        {
            KeyCode key = (KeyCode)code;
            foreach (TestDelegate read in new TestDelegate[] {
                () => Input.GetKey(key), () => Input.GetKeyDown(key), () => Input.GetKeyUp(key) })
            {
                NerraException raised = Assert.Throws<NerraException>(read);
                Assert.AreEqual("Invalid KeyCode enum.", raised.Message);
            }
        }

        [Test]
        public void KeyCodeZeroAndTheLastCodeAreRead()
        {
            Assert.IsFalse(Input.GetKey(KeyCode.None));
            Assert.IsFalse(Input.GetKeyDown(KeyCode.None));
            Assert.IsFalse(Input.GetKeyUp(KeyCode.None));
            TestInput.SetKey((int)KeyCode.Joystick11Button19, true);
            Assert.IsTrue(Input.GetKey(KeyCode.Joystick11Button19));
            Assert.AreEqual(569, (int)KeyCode.Joystick11Button19);
        }

        [Test]
        public void KeysAreFoundByName()
        {
            TestInput.SetKey((int)KeyCode.Space, true);
            Assert.IsTrue(Input.GetKeyDown("space"));
            Assert.IsFalse(Input.GetKeyDown("left ctrl"));
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsFalse(Input.GetKeyDown("space"));

            foreach (string unknown in new[] { "Space", "no such key", "" })
            {
                NerraException raised = Assert.Throws<NerraException>(() => Input.GetKeyDown(unknown));
                Assert.AreEqual("Input Key named: " + unknown + " is unknown", raised.Message);
            }
            // The name is an argument of the message, never its format.
            NerraException formatted = Assert.Throws<NerraException>(() => Input.GetKeyDown("%s%n%d"));
            Assert.AreEqual("Input Key named: %s%n%d is unknown", formatted.Message);
        }

        [Test]
        public void AnAxisAnswersTheValueFarthestFromZeroOfAllAxesOfItsName()
        {
            Assert.IsTrue(TestInput.SetAxisValue("Horizontal", 0, 0.3f));
            Assert.IsTrue(TestInput.SetAxisValue("Horizontal", 1, -0.7f));
            Assert.AreEqual(-0.7f, Input.GetAxis("Horizontal"));
            // On a tie the first axis wins.
            TestInput.SetAxisValue("Horizontal", 0, -0.5f);
            TestInput.SetAxisValue("Horizontal", 1, 0.5f);
            Assert.AreEqual(-0.5f, Input.GetAxis("Horizontal"));
        }

        [Test]
        public void UnknownAxesAndButtonsAreQuietlyAtRest()
        {
            TestHost.BeginLogCapture();
            Assert.AreEqual(0.0f, Input.GetAxis("No Such Axis"));
            Assert.IsFalse(Input.GetButtonDown("No Such Button"));
            Assert.IsFalse(Input.GetButtonUp("No Such Button"));
            Assert.IsEmpty(TestHost.EndLogCapture());
        }

        [Test]
        public void AButtonGoesDownAndUpOnItsAlternativeKey()
        {
            // "Horizontal" moves right on "right" and, as its alternative, on "d".
            TestInput.SetKey((int)KeyCode.D, true);
            Assert.IsTrue(Input.GetButtonDown("Horizontal"));
            Assert.IsFalse(Input.GetButtonUp("Horizontal"));
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsFalse(Input.GetButtonDown("Horizontal"));
            Assert.That(Input.GetAxis("Horizontal"), Is.GreaterThan(0.0f));
            TestInput.SetKey((int)KeyCode.D, false);
            Assert.IsTrue(Input.GetButtonUp("Horizontal"));
        }

        [Test]
        public void MouseButtonsFollowTheirKeysAndOtherIndicesAreNeverDown()
        {
            TestInput.SetKey((int)KeyCode.Mouse0, true);
            Assert.IsTrue(Input.GetMouseButton(0));
            Assert.IsTrue(Input.GetMouseButtonDown(0));
            Assert.IsFalse(Input.GetMouseButton(1));
            TestInput.SetKey(569, true); // button 246, the last one
            Assert.IsTrue(Input.GetMouseButton(246));
            foreach (int outside in new[] { 247, 300, -1, int.MaxValue, int.MinValue })
            {
                Assert.IsFalse(Input.GetMouseButton(outside), "button " + outside);
                Assert.IsFalse(Input.GetMouseButtonDown(outside), "button " + outside);
                Assert.IsFalse(Input.GetMouseButtonUp(outside), "button " + outside);
            }
            TestHost.DrivenFrameLoop(1, 0.02f);
            TestInput.SetKey((int)KeyCode.Mouse0, false);
            Assert.IsFalse(Input.GetMouseButton(0));
            Assert.IsTrue(Input.GetMouseButtonUp(0));
        }

        [Test]
        public void TheMousePositionHasNoDepth()
        {
            TestInput.SetMousePosition(12.5f, 40.0f);
            Vector3 position = Input.mousePosition;
            Assert.AreEqual(12.5f, position.x);
            Assert.AreEqual(40.0f, position.y);
            Assert.AreEqual(0.0f, position.z);
        }

        [Test]
        public void TypedAndComposedTextComeBackAsSet()
        {
            TestInput.SetInputString("abc\u00e9");
            Assert.AreEqual("abc\u00e9", Input.inputString);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual("", Input.inputString);

            TestInput.SetCompositionString("\u304b\u306a");
            Assert.AreEqual("\u304b\u306a", Input.compositionString);
            Vector2 cursor;
            cursor.x = 3.0f;
            cursor.y = -4.5f;
            Input.compositionCursorPos = cursor;
            Vector2 stored = TestInput.GetCompositionCursorPos();
            Assert.AreEqual(3.0f, stored.x);
            Assert.AreEqual(-4.5f, stored.y);
            Input.imeCompositionMode = 2;
            Assert.AreEqual(2, TestInput.GetIMECompositionMode());
            Input.imeCompositionMode = 0;
        }

        [Test]
        public void ATouchIndexOutsideTheCountRaises()
        {
            foreach (int index in new[] { Input.touchCount, -1 })
            {
                NerraException raised = Assert.Throws<NerraException>(() => Input.GetTouch(index));
                Assert.AreEqual("Index out of bounds.", raised.Message);
            }
            Assert.AreEqual(Input.touchCount, Input.touches.Length);
        }
    }
}
