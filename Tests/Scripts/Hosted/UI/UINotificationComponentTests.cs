using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIEventListBinderTests : UIControlFixture
    {
        [Test]
        public void EachNotificationRunsOnlyItsList()
        {
            GameObject go = Make("binder", null);
            UIEventListBinder binder = go.AddComponent<UIEventListBinder>();
            List<UIEventCallback>[] lists =
            {
                binder.onHoverOver, binder.onHoverOut, binder.onPress, binder.onRelease, binder.onSelect, binder.onDeselect,
                binder.onClick, binder.onDoubleClick, binder.onNotify8, binder.onNotify9, binder.onNotify10,
                binder.onNotify11, binder.onDrag,
            };
            List<int> ran = new List<int>();
            for (int i = 0; i < lists.Length; ++i)
            {
                int index = i;
                UIEventCallback.Add(lists[i], () => ran.Add(index));
            }
            object[][] notifications =
            {
                new object[] { "NotifyHover", true }, new object[] { "NotifyHover", false },
                new object[] { "NotifyPress", true }, new object[] { "NotifyPress", false },
                new object[] { "NotifySelect", true }, new object[] { "NotifySelect", false },
                new object[] { "NotifyClick", null }, new object[] { "NotifyDoubleClick", null },
                new object[] { "NotifyDragOver", go }, new object[] { "NotifyDragOut", go }, new object[] { "NotifyDrop", go },
                new object[] { "NotifyKey", KeyCode.Tab }, new object[] { "NotifyDrag", new Vector2(1, 2) },
            };
            for (int i = 0; i < notifications.Length; ++i)
            {
                ran.Clear();
                Send(go, (string)notifications[i][0], notifications[i][1]);
                CollectionAssert.AreEqual(new[] { i }, ran, (string)notifications[i][0]);
            }
            ran.Clear();
            Send(go, "NotifyScroll", 1f);
            CollectionAssert.IsEmpty(ran, "scrolling feeds no list");
        }

        [Test]
        public void ANotificationWhileAnyBinderRunsIsDropped()
        {
            UIEventListBinder a = Make("a", null).AddComponent<UIEventListBinder>();
            UIEventListBinder b = Make("b", null).AddComponent<UIEventListBinder>();
            List<string> ran = new List<string>();
            UIEventCallback.Add(a.onClick, () =>
            {
                ran.Add("a");
                b.gameObject.SendMessage("NotifyClick");
            });
            UIEventCallback.Add(b.onClick, () =>
            {
                ran.Add("b");
                a.gameObject.SendMessage("NotifyClick");
            });
            Send(a.gameObject, "NotifyClick", null);
            CollectionAssert.AreEqual(new[] { "a" }, ran);
            Send(b.gameObject, "NotifyClick", null);
            CollectionAssert.AreEqual(new[] { "a", "b" }, ran);
            Assert.IsNull(UIEventListBinder.current);
        }
    }

    [TestFixture]
    public class UIMessageForwarderTests : UIControlFixture
    {
        [Test]
        public void OnlyFlaggedMessagesReachTheTargetWithTheirArguments()
        {
            GameObject go = Make("forwarder", null);
            UIMessageForwarder forwarder = go.AddComponent<UIMessageForwarder>();
            forwarder.forwardDrag = true;
            forwarder.forwardClick = true;
            TestHost.BeginLogCapture();
            Send(go, "NotifyDrag", new Vector2(3, 4));
            Assert.IsEmpty(TestHost.EndLogCapture(), "no target: nothing, quietly");

            GameObject target = Make("target", null);
            NotificationRecorder heard = target.AddComponent<NotificationRecorder>();
            forwarder.target = target;
            Send(go, "NotifyDrag", new Vector2(3, 4));
            Send(go, "NotifyPress", true);
            Send(go, "NotifyClick", null);
            Send(go, "NotifyExtra", null);
            CollectionAssert.AreEqual(new[] { "drag (3, 4)", "click" }, heard.heard);
            forwarder.forwardClick = false;
            forwarder.forwardExtra = true;
            forwarder.forwardScroll = true;
            Send(go, "NotifyClick", null);
            Send(go, "NotifyExtra", null);
            Send(go, "NotifyScroll", 0.5f);
            CollectionAssert.AreEqual(new[] { "drag (3, 4)", "click", "extra", "scroll 0.5" }, heard.heard);
        }
    }

    public class NotificationRecorder : MonoBehaviour
    {
        public readonly List<string> heard = new List<string>();

        public void NotifyDrag(Vector2 delta)
        {
            heard.Add("drag " + delta);
        }

        public void NotifyPress(bool pressed)
        {
            heard.Add("press " + pressed);
        }

        public void NotifyClick()
        {
            heard.Add("click");
        }

        public void NotifyExtra()
        {
            heard.Add("extra");
        }

        public void NotifyScroll(float delta)
        {
            heard.Add("scroll " + delta);
        }
    }

    [TestFixture]
    public class UISpriteStateButtonTests : UIControlFixture
    {
        [Test]
        public void HoverPressReleaseAndDisableShowTheirSprites()
        {
            GameObject atlasObject = Make("atlas", null);
            UISpriteAtlas atlas = atlasObject.AddComponent<UISpriteAtlas>();
            Texture2D texture = new Texture2D(64, 16, TextureFormat.RGBA32, false);
            Material material = new Material(Shader.Find("Diffuse"));
            material.mainTexture = texture;
            atlas.SetMaterial(material);
            string[] names = { "idle", "lit", "down", "off" };
            for (int i = 0; i < names.Length; ++i)
                atlas.GetSpriteList().Add(new UISpriteData { name = names[i], x = i * 8, width = 8 + 2 * i, height = 8 });
            GameObject go = Make("button", null);
            UISpriteWidget sprite = go.AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "idle";
            go.AddComponent<BoxCollider>();
            go.SetActive(false);
            UISpriteStateButton button = go.AddComponent<UISpriteStateButton>();
            button.spriteHover = "lit";
            button.spritePressed = "down";
            button.spriteDisabled = "off";
            go.SetActive(true);
            Assert.AreEqual("idle", button.spriteIdle, "filled from the shown sprite");

            List<string> shown = new List<string>();
            Send(go, "NotifyHover", true);
            shown.Add(sprite.spriteName);
            Send(go, "NotifyPress", true);
            shown.Add(sprite.spriteName);
            Send(go, "NotifyPress", false);
            shown.Add(sprite.spriteName);
            button.isEnabled = false;
            shown.Add(sprite.spriteName);
            CollectionAssert.AreEqual(new[] { "lit", "down", "idle", "off" }, shown);
            Assert.IsFalse(go.GetComponent<BoxCollider>().enabled);
            Assert.AreEqual(14, sprite.width, "pixel-perfect: 8 + 2 x 3");

            Send(go, "NotifyHover", true);
            Assert.AreEqual("off", sprite.spriteName, "disabled ignores hover");
            button.spriteIdle = "missing";
            button.isEnabled = true;
            Assert.AreEqual("off", sprite.spriteName, "a name the atlas lacks is not shown");
            NerraEngine.Object.DestroyImmediate(material);
            NerraEngine.Object.DestroyImmediate(texture);
        }
    }

    [TestFixture]
    public class UIKeyShortcutTests : UIControlFixture
    {
        [TearDown]
        public void ReleaseKeys()
        {
            TestInput.Reset();
        }

        static void Key(KeyCode key, bool down)
        {
            TestInput.SetKey((int)key, down);
            TestHost.DrivenFrameLoop(1, Frame);
        }

        [Test]
        public void AShiftShortcutPressesAndClicksOnlyWhileShiftIsHeld()
        {
            GameObject go = Make("shortcut", null);
            NotificationRecorder heard = go.AddComponent<NotificationRecorder>();
            UIKeyShortcut shortcut = go.AddComponent<UIKeyShortcut>();
            shortcut.keyCode = (int)KeyCode.S;
            shortcut.modifier = UIKeyShortcut.Modifier.Shift;
            TestHost.DrivenFrameLoop(1, Frame);
            Key(KeyCode.S, true);
            Key(KeyCode.S, false);
            CollectionAssert.IsEmpty(heard.heard, "no shift held");

            Key(KeyCode.RightShift, true);
            Key(KeyCode.S, true);
            CollectionAssert.AreEqual(new[] { "press True" }, heard.heard);
            Assert.AreSame(UICamera.controllerPointer, UICamera.currentPointer);
            Assert.AreEqual(UIInputScheme.Mouse, UICamera.currentScheme);
            Assert.IsNull(UICamera.controllerPointer.currentObject, "cleared after the frame");
            Key(KeyCode.S, false);
            CollectionAssert.AreEqual(new[] { "press True", "press False", "click" }, heard.heard);
            Assert.IsNull(UICamera.selectedObject, "pressing does not select");

            heard.heard.Clear();
            UICamera.textInputFocused = true;
            Key(KeyCode.S, true);
            Key(KeyCode.S, false);
            CollectionAssert.IsEmpty(heard.heard, "nothing while a text input has the keys");
        }

        [Test]
        public void ASelectShortcutOnAFieldThatSubmittedTheKeyWaitsForTheNextKeyUp()
        {
            UseInputCamera();
            GameObject go = Make("field", null);
            UITextInput input = go.AddComponent<UITextInput>();
            UIKeyShortcut shortcut = go.AddComponent<UIKeyShortcut>();
            shortcut.keyCode = (int)KeyCode.Return;
            shortcut.action = UIKeyShortcut.Action.Select;
            TestHost.DrivenFrameLoop(1, Frame);

            UICamera.currentKey = KeyCode.Return;
            input.Submit();
            Key(KeyCode.Return, true);
            Key(KeyCode.Return, false);
            Assert.IsNull(UICamera.selectedObject, "the submitting key does not select");
            Key(KeyCode.Return, true);
            Key(KeyCode.Return, false);
            Assert.AreSame(go, UICamera.selectedObject, "the next key up does");
            Assert.IsTrue(UICamera.textInputFocused, "a selected field takes the keys");
        }
    }

    [TestFixture]
    public class UISoundTriggerTests : UIControlFixture
    {
        const int Block = 64;

        AudioClip tone;
        GameObject ears;

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(Block));
        }

        [SetUp]
        public void MakeTone()
        {
            tone = AudioClip.Create("trigger tone", 128, 1, 44100, false, false);
            float[] level = new float[128];
            for (int n = 0; n < level.Length; ++n)
                level[n] = 0.5f;
            tone.SetData(level, 0);
            if (UITools.FindAllOfType<AudioListener>().Length == 0)
            {
                ears = Make("ears", null);
                ears.AddComponent<Camera>().enabled = false;
                ears.AddComponent<AudioListener>();
            }
            Heard();
        }

        [TearDown]
        public void DropTone()
        {
            NerraEngine.Object.DestroyImmediate(tone);
        }

        static bool Heard()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
            float peak = 0;
            foreach (float s in TestAudio.Mix(8))
                peak = Math.Max(peak, Math.Abs(s));
            return peak > 0;
        }

        UISoundTrigger MakeTrigger(UISoundTrigger.Trigger when)
        {
            GameObject go = Make("sounding", null);
            UISoundTrigger made = go.AddComponent<UISoundTrigger>();
            made.audioClip = tone;
            made.trigger = when;
            return made;
        }

        [Test]
        public void PointerOutPlaysEveryTimeAndPointerOverOncePerEntry()
        {
            UISoundTrigger outSound = MakeTrigger(UISoundTrigger.Trigger.OnPointerOut);
            GameObject go = outSound.gameObject;
            Send(go, "NotifyHover", false);
            Assert.IsTrue(Heard(), "out");
            Send(go, "NotifyHover", false);
            Assert.IsTrue(Heard(), "out again");
            Send(go, "NotifyHover", true);
            Assert.IsFalse(Heard(), "over is not out");

            outSound.trigger = UISoundTrigger.Trigger.OnPointerOver;
            Send(go, "NotifyHover", true);
            Assert.IsTrue(Heard(), "entry");
            Send(go, "NotifyHover", true);
            Assert.IsFalse(Heard(), "a repeat is not an entry");
            Send(go, "NotifyHover", false);
            Send(go, "NotifyHover", true);
            Assert.IsTrue(Heard(), "the next entry");
        }

        [Test]
        public void ADisabledButtonSilencesItsTrigger()
        {
            UISoundTrigger click = MakeTrigger(UISoundTrigger.Trigger.OnClick);
            GameObject go = click.gameObject;
            BoxCollider box = go.AddComponent<BoxCollider>();
            go.AddComponent<UIWidget>();
            UIPushButton button = go.AddComponent<UIPushButton>();
            Send(go, "NotifyClick", null);
            Assert.IsTrue(Heard());
            button.isEnabled = false;
            Assert.IsFalse(box.enabled);
            Send(go, "NotifyClick", null);
            Assert.IsFalse(Heard());
        }

        [Test]
        public void SelectionPlaysAsHoverOnlyForAController()
        {
            UISoundTrigger over = MakeTrigger(UISoundTrigger.Trigger.OnPointerOver);
            UseInputCamera();
            GameObject go = over.gameObject;
            UICamera.SetSelection(go, UIInputScheme.Touch);
            EndFrame();
            Assert.IsFalse(Heard());
            UICamera.SetSelection(null, UIInputScheme.Touch);
            EndFrame();
            UICamera.SetSelection(go, UIInputScheme.Controller);
            EndFrame();
            Assert.IsTrue(Heard());
            over.trigger = UISoundTrigger.Trigger.Custom;
            over.Play();
            Assert.IsTrue(Heard(), "custom plays when asked");
        }
    }
}
