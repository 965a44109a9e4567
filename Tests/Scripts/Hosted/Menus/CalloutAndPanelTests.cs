using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The callout overlay in frames of the harness clock at game speed 1.
    [TestFixture]
    public class CalloutOverlayTests : UISceneFixture
    {
        CalloutOverlay overlay;
        Transform panel;

        [SetUp]
        public void AnOverlay()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            Clock.Settle();
            panel = Add<UIPanel>("callout panel", null).transform;
            panel.position = new Vector3(30, 20, 0);
            overlay = Add<CalloutOverlay>("callout", panel);
            overlay.backdrop = Add<UIWidget>("backdrop", overlay.transform);
            overlay.backdrop.color = new Color(0.1f, 0.2f, 0.3f, 0.0f);
            overlay.firstLabel = Add<UITextWidget>("first", overlay.transform);
            overlay.thirdLabel = Add<UITextWidget>("third", overlay.transform);
            overlay.hintLabel = Add<UITextWidget>("hint", overlay.transform);
            overlay.secondLabel = Add<UITextWidget>("second", overlay.transform);
            overlay.firstMarker = Add<UIWidget>("first marker", overlay.transform);
            overlay.secondMarker = Add<UIWidget>("second marker", overlay.transform);
            PopInItem popIn = Add<PopInItem>(CalloutOverlay.TitlePopInName, overlay.transform);
            popIn.settings.duration = 0.2f;
            overlay.Initialize();
            overlay.Hide();
        }

        static CalloutDescription Callout(List<string> heard)
        {
            CalloutDescription c = new CalloutDescription();
            c.firstText = "one";
            c.secondText = "two";
            c.thirdText = "three";
            c.titleText = "title";
            c.onFinished = () => heard.Add("finished");
            c.firstTextPosition = new Vector3(1, 2, 0);
            c.hintPosition = new Vector3(3, 4, 0);
            c.thirdTextPosition = new Vector3(5, 6, 0);
            c.firstMarkerPosition = new Vector3(7, 8, 0);
            c.secondTextPosition = new Vector3(9, 10, 0);
            c.secondMarkerPosition = new Vector3(11, 12, 0);
            return c;
        }

        float Alpha()
        {
            return overlay.backdrop.color.a;
        }

        [Test]
        public void TheHintIsLocalisedTextOnInit()
        {
            Assert.AreEqual(LocalizedText.Get(TextId.LevelCaption), overlay.hintLabel.text);
            Assert.IsNotEmpty(overlay.hintLabel.text);
        }

        [Test]
        public void AShowPlacesTheElementsAtWorldPositionsAndAShowWithoutACalloutHidesThem()
        {
            List<string> heard = new List<string>();
            overlay.callout = Callout(heard);
            overlay.Show();
            Assert.IsTrue(overlay.gameObject.activeSelf);
            Assert.AreEqual("one", overlay.firstLabel.text);
            Assert.AreEqual("two", overlay.secondLabel.text);
            Assert.AreEqual("three", overlay.thirdLabel.text);
            Component[] elements = { overlay.firstLabel, overlay.hintLabel, overlay.thirdLabel, overlay.firstMarker,
                overlay.secondLabel, overlay.secondMarker };
            for (int i = 0; i < elements.Length; ++i)
            {
                Assert.IsTrue(elements[i].gameObject.activeSelf, elements[i].name);
                Vector3 expected = new Vector3(2 * i + 1, 2 * i + 2, 0);
                Assert.Less(Vector3.Distance(expected, elements[i].transform.position), 1e-4f, elements[i].name);
            }

            overlay.callout = null;
            overlay.Show();
            Assert.IsTrue(overlay.gameObject.activeSelf);
            foreach (Component element in elements)
                Assert.IsFalse(element.gameObject.activeSelf, element.name);
        }

        // The backdrop's alpha over the fade-in, the title popped in, the confirm asked, then the fade-out.
        [TestCase(0.5f)]
        [TestCase(-0.5f)]
        public void TheBackdropFadesOverTheAbsoluteDuration(float seconds)
        {
            List<string> heard = new List<string>();
            Action next = null;
            overlay.ShowFor(Callout(heard), seconds, go =>
            {
                heard.Add("confirm");
                next = go;
            });
            Assert.AreEqual(0.0f, Alpha(), 1e-5f);
            Clock.RunFor(0.25f);
            Assert.AreEqual(0.4f, Alpha(), 1e-4f, "half way in");
            Assert.AreEqual(0.3f, overlay.backdrop.color.b, 1e-5f, "its own colour kept");
            Assert.AreEqual("three", overlay.thirdLabel.text, "the title is not out yet");
            Clock.RunFor(0.25f);
            Assert.AreEqual(0.8f, Alpha(), 1e-5f);
            Assert.AreEqual("title", overlay.thirdLabel.text);
            Assert.IsEmpty(heard, "the title pops in first");
            Clock.RunFor(0.5f);
            Assert.That(heard, Is.EqualTo(new[] { "confirm" }));

            // Nothing moves until the continuation runs.
            Clock.RunFor(1.0f);
            Assert.AreEqual(0.8f, Alpha(), 1e-5f);
            Assert.IsTrue(overlay.gameObject.activeSelf);

            next();
            Assert.That(heard, Is.EqualTo(new[] { "confirm", "finished" }));
            Assert.AreEqual(0.8f, Alpha(), 1e-5f);
            Clock.RunFor(0.25f);
            Assert.AreEqual(0.4f, Alpha(), 1e-4f, "half way out");
            Clock.RunFor(0.25f);
            Assert.AreEqual(0.0f, Alpha(), 1e-5f);
            Assert.IsFalse(overlay.gameObject.activeSelf);
            Assert.IsNull(overlay.callout);
            Assert.IsNull(overlay.confirm);
        }

        [Test]
        public void ADurationOfZeroSetsEachFadesEndAtOnce()
        {
            List<string> heard = new List<string>();
            Action next = null;
            overlay.ShowFor(Callout(heard), 0.0f, go => next = go);
            Assert.AreEqual(0.8f, Alpha(), 1e-5f);
            Assert.AreEqual("title", overlay.thirdLabel.text);
            Clock.RunFor(0.5f);
            Assert.IsNotNull(next);
            next();
            Assert.That(heard, Is.EqualTo(new[] { "finished" }));
            Assert.AreEqual(0.0f, Alpha(), 1e-5f);
            Assert.IsFalse(overlay.gameObject.activeSelf);
        }

        [Test]
        public void WithoutAConfirmTheOverlayLeavesOnItsOwn()
        {
            List<string> heard = new List<string>();
            overlay.ShowFor(Callout(heard), 0.2f, null);
            Clock.RunFor(0.6f);
            Assert.That(heard, Is.EqualTo(new[] { "finished" }));
            Clock.RunFor(0.2f);
            Assert.IsFalse(overlay.gameObject.activeSelf);
            Assert.AreEqual(0.0f, Alpha(), 1e-5f);
        }

        // A callout shown while the last one fades out keeps the overlay: the older fade-out stops where it was.
        [Test]
        public void ANewCalloutDuringTheLastOnesFadeOutIsNotHiddenByIt()
        {
            List<string> heard = new List<string>();
            overlay.ShowFor(Callout(heard), 0.2f, null);
            Clock.RunFor(0.5f);
            Assert.That(heard, Is.EqualTo(new[] { "finished" }));
            Assert.IsTrue(overlay.gameObject.activeSelf, "the first one fading out");
            Assert.Less(Alpha(), 0.8f);
            CalloutDescription second = Callout(heard);
            second.firstText = "again";
            Action next = null;
            overlay.ShowFor(second, 0.2f, go => next = go);
            Clock.RunFor(0.6f);
            Assert.IsTrue(overlay.gameObject.activeSelf, "not hidden by the first one's fade-out");
            Assert.AreSame(second, overlay.callout);
            Assert.AreEqual("again", overlay.firstLabel.text);
            Assert.AreEqual(0.8f, Alpha(), 1e-5f, "faded in and kept");
            Assert.IsNotNull(next, "the second one asks its confirm");
            next();
            Clock.RunFor(0.4f);
            Assert.That(heard, Is.EqualTo(new[] { "finished", "finished" }));
            Assert.IsFalse(overlay.gameObject.activeSelf);
            Assert.AreEqual(0.0f, Alpha(), 1e-5f);
        }

        [Test]
        public void TheFadesStopWithTheGameSpeed()
        {
            List<string> heard = new List<string>();
            overlay.ShowFor(Callout(heard), 0.5f, null);
            Clock.RunFor(0.1f);
            float before = Alpha();
            GameSpeedManager.SetSpeed(0.0f);
            try
            {
                Clock.RunFor(1.0f);
                Assert.AreEqual(before, Alpha(), 1e-5f);
            }
            finally
            {
                GameSpeedManager.SetSpeed(1.0f);
            }
        }
    }

    [TestFixture]
    public class WidestWidthMatcherTests : UISceneFixture
    {
        Transform panel;

        [SetUp]
        public void APanel()
        {
            panel = Add<UIPanel>("matcher panel", null).transform;
        }

        UIWidget Widget(string name, int width, float x)
        {
            UIWidget w = Add<UIWidget>(name, panel);
            w.SetSize(width, 20);
            w.transform.localPosition = new Vector3(x, 0, 0);
            return w;
        }

        [TestCase("none wider", new[] { 50, 100 }, -1, 100)]
        [TestCase("one wider", new[] { 50, 150, 120 }, 1, 150)]
        [TestCase("two wider, the widest wins", new[] { 130, 180, 150 }, 1, 180)]
        public void TheOwnWidgetTakesTheWidestWidth(string name, int[] widths, int widest, int ownWidth)
        {
            UIWidget own = Widget("own", 100, 0);
            UIWidget[] list = new UIWidget[widths.Length];
            for (int i = 0; i < widths.Length; ++i)
                list[i] = Widget("listed " + i, widths[i], 300 + 10 * i);
            WidestWidthMatcher matcher = own.gameObject.AddComponent<WidestWidthMatcher>();
            matcher.widgets = list;
            TestHost.DrivenFrameLoop(3, 0.05f);
            Assert.AreEqual(ownWidth, own.width, name);
            if (widest < 0)
            {
                Assert.AreSame(own, matcher.widest);
                Assert.IsNull(own.anchorLeft.targetTransform, "nothing anchored");
                Assert.IsNull(own.anchorRight.targetTransform);
            }
            else
            {
                Assert.AreSame(list[widest], matcher.widest);
                Assert.AreSame(list[widest].transform, own.anchorLeft.targetTransform);
                Assert.AreSame(list[widest].transform, own.anchorRight.targetTransform);
                Assert.IsNull(own.anchorBottom.targetTransform, "only the sides");
            }
        }

        [Test]
        public void AWidestWidgetThatShrinksStaysUntilAnotherIsWider()
        {
            UIWidget own = Widget("own", 100, 0);
            UIWidget a = Widget("a", 150, 300);
            UIWidget b = Widget("b", 120, 400);
            WidestWidthMatcher matcher = own.gameObject.AddComponent<WidestWidthMatcher>();
            matcher.widgets = new[] { a, b };
            TestHost.DrivenFrameLoop(2, 0.05f);
            Assert.AreSame(a, matcher.widest);
            a.SetSize(130, 20);
            TestHost.DrivenFrameLoop(2, 0.05f);
            Assert.AreSame(a, matcher.widest, "still wider than b");
            Assert.AreEqual(130, own.width);
            a.SetSize(60, 20);
            TestHost.DrivenFrameLoop(2, 0.05f);
            Assert.AreSame(b, matcher.widest, "b is wider than the shrunk a");
            Assert.AreEqual(120, own.width);
            b.SetSize(40, 20);
            TestHost.DrivenFrameLoop(2, 0.05f);
            Assert.AreSame(a, matcher.widest, "the wider one again, never the own widget");
            Assert.AreEqual(60, own.width);
        }

        [Test]
        public void ANullListDisablesTheMatcherOnItsFirstFrame()
        {
            UIWidget own = Widget("own", 100, 0);
            WidestWidthMatcher matcher = own.gameObject.AddComponent<WidestWidthMatcher>();
            matcher.widgets = null;
            Assert.IsTrue(matcher.enabled);
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.IsFalse(matcher.enabled);
            Assert.AreEqual(100, own.width);
        }
    }

    // The flying popup, the flash and the move card in frames of exact binary frame times at game speed 1.
    [TestFixture]
    public class SmallMenuPanelTests : UISceneFixture
    {
        Transform panel;

        [SetUp]
        public void APanel()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            panel = Add<UIPanel>("panels panel", null).transform;
        }

        static void Frames(int count, float frame)
        {
            TestHost.DrivenFrameLoop(count, frame);
        }

        FlyingPopup Popup()
        {
            GameObject go = Make("flying", panel);
            go.AddComponent<UIWidget>().SetSize(20, 20);
            go.AddComponent<Tweener>();
            FlyingPopup popup = go.AddComponent<FlyingPopup>();
            popup.alphaCurve = AnimationCurve.Linear(0, 1, 1, 0);
            popup.easeType = 0;
            popup.duration = 0.5f;
            popup.Initialize();
            return popup;
        }

        [Test]
        public void AFlyingPopupShownAgainMidFlightRestartsFromItsStart()
        {
            FlyingPopup popup = Popup();
            Assert.IsFalse(popup.gameObject.activeSelf, "hidden by Init");
            Assert.AreEqual(0.5f, popup.tweener.duration);
            Vector3 from = new Vector3(0, 0, 0);
            Vector3 to = new Vector3(128, 64, 0);
            List<string> done = new List<string>();
            popup.FlyBetween(from, to, () => done.Add("first"));
            Assert.IsTrue(popup.gameObject.activeSelf);
            Frames(4, 0.0625f);
            Assert.AreEqual(64.0f, popup.transform.position.x, 1e-3f, "half way");
            Assert.AreEqual(0.5f, popup.widget.alpha, 1e-3f, "the curve at half way");

            popup.FlyBetween(from, to, () => done.Add("second"));
            Assert.AreEqual(from, popup.transform.position, "back at from");
            Assert.AreEqual(1.0f, popup.widget.alpha, "shown at full alpha");
            Frames(2, 0.0625f);
            Assert.AreEqual(32.0f, popup.transform.position.x, 1e-3f, "a quarter of the new flight");
            Frames(6, 0.0625f);
            Assert.That(done, Is.EqualTo(new[] { "second" }), "the first flight's callback was dropped");
            Assert.AreEqual(to, popup.transform.position);
            Assert.IsFalse(popup.gameObject.activeSelf, "hidden at the end");
            Frames(2, 0.0625f);
            Assert.IsFalse(popup.gameObject.activeSelf, "and it stays hidden");
        }

        FlashPanel Flash(float speed)
        {
            GameObject go = Make("flash", panel);
            FlashPanel flash = go.AddComponent<FlashPanel>();
            flash.widget = go.AddComponent<UIWidget>();
            flash.widget.SetSize(20, 20);
            flash.widget.color = new Color(0.2f, 0.4f, 0.6f, 0.5f);
            flash.speed = speed;
            flash.Hide();
            return flash;
        }

        // With speed 0.5 and frames of 1/32 s: the rise adds 0.15625 a frame (7 frames), the hold is 0.25 s
        // (8 frames), the fall adds 0.078125 a frame (13 frames).
        [TestCase(7, 1.0f, true)]
        [TestCase(6, 0.9375f, true)]
        [TestCase(15, 1.0f, true)]
        [TestCase(27, 0.0625f, true)]
        [TestCase(28, 0.0f, false)]
        public void AFlashRisesHoldsAndFades(int frames, float alpha, bool shown)
        {
            FlashPanel flash = Flash(0.5f);
            flash.Show();
            Assert.AreEqual(Color.white, flash.flashColour);
            Assert.AreEqual(0.0f, flash.widget.alpha);
            Assert.AreEqual(1.0f, flash.widget.color.r, "white");
            Frames(frames, 0.03125f);
            Assert.AreEqual(alpha, flash.widget.alpha, 1e-5f);
            Assert.AreEqual(shown, flash.gameObject.activeSelf);
        }

        [Test]
        public void ADefaultFlashTakesItsGameTimeAndAgainWhenRestarted()
        {
            FlashPanel flash = Flash(0.8333333f);
            flash.Show();
            // 0.12 s up, 0.4166667 s held, 0.24 s down: at 0.3 s held at 1, gone after 0.8 s.
            Frames(30, 0.01f);
            Assert.AreEqual(1.0f, flash.widget.alpha);
            flash.Show();
            Assert.AreEqual(0.0f, flash.widget.alpha, "a new show starts from 0");
            Frames(30, 0.01f);
            Assert.AreEqual(1.0f, flash.widget.alpha);
            Assert.IsTrue(flash.gameObject.activeSelf);
            Frames(50, 0.01f);
            Assert.AreEqual(0.0f, flash.widget.alpha);
            Assert.IsFalse(flash.gameObject.activeSelf);
        }
    }

    // A tap on the message panel through the shell's touches: counted only once the slide in has finished.
    [TestFixture]
    public class TapMessagePanelTests
    {
        readonly List<Camera> hidden = new List<Camera>();
        readonly List<UIScaleRoot> rootsBefore = new List<UIScaleRoot>();
        GameObject buttons;
        TapMessagePanel panel;
        UIAlphaTween slide;

        [SetUp]
        public void APanelOnTheFirstButton()
        {
            ShellSurface.Use();
            TestInput.Reset();
            rootsBefore.Clear();
            rootsBefore.AddRange(UITools.FindAllOfType<UIScaleRoot>());
            foreach (Camera camera in UITools.FindAllOfType<Camera>())
            {
                if (camera.enabled)
                {
                    camera.enabled = false;
                    hidden.Add(camera);
                }
            }
            // Written once per host under the harness's own path, whichever fixture asks first.
            buttons = TestPrefabs.Instantiate("TwoButtons.prefab", "HarnessTwoButtons", 11, HarnessFile());
            GameObject first = buttons.transform.Find("First").gameObject;
            panel = first.AddComponent<TapMessagePanel>();
            panel.captionA = Label("a", first);
            panel.captionB = Label("b", first);
            panel.captionC = Label("c", first);
            panel.captionD = Label("d", first);
            panel.messageLabel = Label("message", first);
            panel.tapCollider = first.GetComponent<Collider>();
            slide = first.AddComponent<UIAlphaTween>();
            slide.useRealTime = false;
            slide.duration = 0.3f;
            slide.enabled = false;
            panel.slideTween = slide;
            panel.Initialize();
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            Clock.Settle();
            Clock.RunFor(0.5f);
        }

        static string HarnessFile([CallerFilePath] string here = "")
        {
            return Path.Combine(Path.Combine(Path.GetDirectoryName(Path.GetDirectoryName(here)), "Harness"),
                "GameTouchesTests.cs");
        }

        static UITextWidget Label(string name, GameObject parent)
        {
            GameObject go = new GameObject(name);
            go.layer = parent.layer;
            go.transform.parent = parent.transform;
            return go.AddComponent<UITextWidget>();
        }

        [TearDown]
        public void DropIt()
        {
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            if (buttons != null)
                NerraEngine.Object.DestroyImmediate(buttons);
            // The UI root the panel's labels made, as labels without a panel do.
            foreach (UIScaleRoot root in UITools.FindAllOfType<UIScaleRoot>())
            {
                if (root && !rootsBefore.Contains(root))
                    NerraEngine.Object.DestroyImmediate(root.gameObject);
            }
            foreach (Camera camera in hidden)
            {
                if (camera != null)
                    camera.enabled = true;
            }
            hidden.Clear();
            ShellSurface.Restore();
        }

        [Test]
        public void TheCaptionsAreTheirLocalisedTexts()
        {
            Assert.AreEqual(LocalizedText.Get(TextId.StyleRock), panel.captionA.text);
            Assert.AreEqual(LocalizedText.Get(TextId.StyleScissors), panel.captionB.text);
            Assert.AreEqual(LocalizedText.Get(TextId.StylePaper), panel.captionC.text);
            Assert.AreEqual(LocalizedText.Get(TextId.TapToContinueHint), panel.captionD.text);
        }

        [Test]
        public void ATapBeforeTheSlideEndsIsIgnoredAndOneAfterItCounts()
        {
            int tapped = 0;
            panel.ShowMessage("hello", () => ++tapped);
            Assert.AreEqual("hello", panel.messageLabel.text);
            Assert.IsFalse(panel.tapCollider.enabled);
            GameTouches.Tap(panel.gameObject);
            Assert.AreEqual(0, tapped, "the slide is still running");
            Clock.RunFor(0.5f);
            Assert.IsTrue(panel.tapCollider.enabled, "on once the slide finished");
            GameTouches.Tap(panel.gameObject);
            Assert.AreEqual(1, tapped);

            panel.Hide();
            panel.Show();
            GameTouches.Tap(panel.gameObject);
            Assert.AreEqual(1, tapped, "forgotten on Hide");
        }
    }
}
