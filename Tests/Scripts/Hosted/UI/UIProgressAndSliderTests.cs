using System;
using System.IO;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIProgressControlTests : UIControlFixture
    {
        UIProgressControl bar;
        UIWidget front;
        int announced;

        // A bar 200 x 40 centred on its own object, its foreground on the same object.
        [SetUp]
        public void ClearCount()
        {
            announced = 0;
        }

        UIProgressControl MakeBar(string name, int steps)
        {
            GameObject go = Make(name, null);
            go.AddComponent<UIPanel>();
            front = go.AddComponent<UIWidget>();
            front.SetSize(200, 40);
            UIProgressControl made = go.AddComponent<UIProgressControl>();
            made.foreground = front;
            made.stepCount = steps;
            TestHost.DrivenFrameLoop(1, Frame);
            return made;
        }

        [Test]
        public void SteppedValuesAnnounceAndRedrawOnlyWhenTheStepChanges()
        {
            bar = MakeBar("bar", 5);
            UIEventCallback.Add(bar.onChange, () => ++announced);
            bar.value = 0.3f;
            Assert.AreEqual(0.25f, bar.value);
            Assert.AreEqual(new Vector4(0, 0, 0.25f, 1), front.drawRegion);
            Assert.AreEqual(1, announced);

            front.drawRegion = new Vector4(0, 0, 1, 1);
            bar.value = 0.26f;
            Assert.AreEqual(0.25f, bar.value);
            Assert.AreEqual(new Vector4(0, 0, 1, 1), front.drawRegion, "no redraw within a step");
            Assert.AreEqual(1, announced, "nor an announcement");

            bar.value = 0.375f;
            Assert.AreEqual(0.5f, bar.value, "0.375 * 4 = 1.5 rounds to the even 2");
            Assert.AreEqual(2, announced);

            bar.stepCount = 40;
            Assert.AreEqual(20, bar.stepCount, "steps kept within 0..20");
        }

        [Test]
        public void AValueSetInsideAnotherControlsListRedrawsWithoutAnnouncing()
        {
            UIProgressControl other = MakeBar("other", 0);
            bar = MakeBar("bar", 0);
            UIEventCallback.Add(bar.onChange, () => ++announced);
            UIProgressControl seen = null;
            UIEventCallback.Add(other.onChange, () =>
            {
                seen = UIProgressControl.current;
                bar.value = 0.4f;
            });
            other.value = 0.7f;
            Assert.AreSame(other, seen);
            Assert.AreEqual(0.4f, bar.value);
            Assert.AreEqual(0.4f, front.drawRegion.z, 1e-6f, "redrawn");
            Assert.AreEqual(0, announced);
            Assert.IsNull(UIProgressControl.current);
        }

        [Test]
        public void LabelsOnTheChangeListShowTheReportingBarsValue()
        {
            bar = MakeBar("bar", 0);
            GameObject go = Make("labels", null);
            UITextWidget progress = go.AddComponent<UITextWidget>();
            UITextWidget percent = Make("percent", null).AddComponent<UITextWidget>();
            UIEventCallback.Add(bar.onChange, progress.SetCurrentProgress);
            UIEventCallback.Add(bar.onChange, percent.SetCurrentPercent);
            object[][] values =
            {
                new object[] { 0.375f, "0.38", "38%" }, new object[] { 0.125f, "0.13", "12%" },
                new object[] { 0.004f, "0.00", "0%" }, new object[] { 0f, "0.00", "0%" },
                new object[] { 1f, "1.00", "100%" },
            };
            foreach (object[] v in values)
            {
                bar.value = (float)v[0];
                Assert.AreEqual(v[1], progress.text, "progress at " + v[0]);
                Assert.AreEqual(v[2], percent.text, "percent at " + v[0]);
            }

            // Called with no bar reporting, the labels keep their text.
            progress.SetCurrentProgress();
            percent.SetCurrentPercent();
            Assert.AreEqual("1.00", progress.text);
            Assert.AreEqual("100%", percent.text);
        }

        [Test]
        public void AnInactiveBarRedrawsWithoutCallbacks()
        {
            bar = MakeBar("bar", 0);
            UIEventCallback.Add(bar.onChange, () => ++announced);
            bar.gameObject.SetActive(false);
            bar.value = 0.5f;
            Assert.AreEqual(new Vector4(0, 0, 0.5f, 1), front.drawRegion);
            Assert.AreEqual(0, announced);
        }

        [Test]
        public void TheForegroundIsCutPerDirectionAndHiddenAtZero()
        {
            bar = MakeBar("bar", 0);
            bar.value = 0.25f;
            Vector4[] expected =
            {
                new Vector4(0, 0, 0.25f, 1), new Vector4(0.75f, 0, 1, 1), new Vector4(0, 0, 1, 0.25f),
                new Vector4(0, 0.75f, 1, 1),
            };
            for (int d = 0; d < 4; ++d)
            {
                bar.direction = (UIProgressControl.Direction)d;
                Assert.AreEqual(expected[d], front.drawRegion, "direction " + d);
            }
            bar.value = 0;
            Assert.IsFalse(front.enabled, "nothing to show");
            bar.value = 0.002f;
            Assert.IsTrue(front.enabled);
        }

        [Test]
        public void AFilledSpriteIsFilledInsteadOfCut()
        {
            GameObject go = Make("filled", null);
            UISpriteWidget sprite = go.AddComponent<UISpriteWidget>();
            sprite.drawMode = UIImageWidget.DrawMode.Filled;
            sprite.fillShape = UIImageWidget.FillShape.Horizontal;
            UIProgressControl made = go.AddComponent<UIProgressControl>();
            made.foreground = sprite;
            made.direction = UIProgressControl.Direction.TopToBottom;
            made.value = 0.3f;
            Assert.AreEqual(UIImageWidget.FillShape.Vertical, sprite.fillShape);
            Assert.IsTrue(sprite.fillReversed);
            Assert.AreEqual(0.3f, sprite.fillFraction, 1e-6f);
            Assert.AreEqual(new Vector4(0, 0, 1, 1), sprite.drawRegion, "not cut");

            sprite.fillShape = UIImageWidget.FillShape.RadialFull;
            sprite.fillReversed = false;
            made.value = 0.6f;
            Assert.AreEqual(UIImageWidget.FillShape.RadialFull, sprite.fillShape, "a radial fill keeps its shape");
            Assert.IsFalse(sprite.fillReversed);
            Assert.AreEqual(0.6f, sprite.fillFraction, 1e-6f);
            made.value = 0;
            Assert.IsTrue(sprite.enabled, "a filled sprite stays enabled");
        }

        [Test]
        public void TheThumbMovesInsideTheForegroundsBorder()
        {
            GameObject atlasObject = Make("atlas", null);
            UISpriteAtlas atlas = atlasObject.AddComponent<UISpriteAtlas>();
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "framed", width = 64, height = 16, borderLeft = 10, borderRight = 30, borderBottom = 4, borderTop = 2,
            });
            Transform root = Make("root", null).transform;
            root.position = new Vector3(100, 50, 0);
            GameObject frontObject = Make("front", root);
            frontObject.transform.localPosition = new Vector3(5, 0, 0);
            UISpriteWidget sprite = frontObject.AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "framed";
            sprite.drawMode = UIImageWidget.DrawMode.Sliced;
            sprite.SetSize(200, 40);
            Transform knob = Make("thumb", root).transform;
            UIProgressControl made = root.gameObject.AddComponent<UIProgressControl>();
            made.foreground = sprite;
            made.thumb = knob;
            made.value = 0.25f;
            // Inside the border x runs from -90 to 70 and y sits at (-16 + 18) / 2 = 1, offset by the 5.
            Assert.AreEqual(new Vector3(-45, 1, 0), knob.localPosition);
            made.direction = UIProgressControl.Direction.RightToLeft;
            Assert.AreEqual(new Vector3(35, 1, 0), knob.localPosition);
            made.direction = UIProgressControl.Direction.BottomToTop;
            // Vertically y runs from -16 to 18, x sits at (-90 + 70) / 2 + 5.
            Assert.AreEqual(new Vector3(-5, -8, 0), knob.localPosition, "-16 + 0.25 * 34 = -7.5 rounds to even");
        }

        [Test]
        public void AScreenPointGivesTheValueUnderIt()
        {
            Camera camera = MakeCamera("view", true);
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographicSize = camera.pixelHeight / 2f;
            bar = MakeBar("bar", 0);
            front.SetSize(100, 40);
            bar.transform.position = new Vector3(10, 0, 0);
            // One unit a pixel, the world origin at the view's centre: the bar's left edge at x -40, the
            // point at x 30.
            Vector2 screen = new Vector2(camera.pixelWidth / 2f + 30, camera.pixelHeight / 2f + 7);
            Assert.AreEqual(0.7f, bar.ScreenPointToValue(screen), 1e-4f);
            bar.direction = UIProgressControl.Direction.RightToLeft;
            Assert.AreEqual(0.3f, bar.ScreenPointToValue(screen), 1e-4f);
            Assert.AreEqual(1.5f, bar.LocalPointToValue(new Vector2(-100, 0)), 1e-4f, "unclamped");

            bar.transform.position = new Vector3(10, 0, -20);
            bar.value = 0.6f;
            Assert.AreEqual(0.6f, bar.ScreenPointToValue(screen), 1e-6f, "a plane behind the camera: the current value");
        }

        [Test]
        public void AlphaReachesEveryWidgetAndSwitchesTheirColliders()
        {
            bar = MakeBar("bar", 0);
            BoxCollider frontBox = bar.gameObject.AddComponent<BoxCollider>();
            GameObject backObject = Make("back", null);
            UIWidget back = backObject.AddComponent<UIWidget>();
            BoxCollider2D backBox = backObject.AddComponent<BoxCollider2D>();
            GameObject knobObject = Make("knob", null);
            UIWidget knob = knobObject.AddComponent<UIWidget>();
            bar.background = back;
            bar.thumb = knobObject.transform;
            bar.alpha = 0.001f;
            Assert.AreEqual(0.001f, front.alpha);
            Assert.AreEqual(0.001f, knob.alpha);
            Assert.IsFalse(frontBox.enabled);
            Assert.IsFalse(backBox.enabled, "the 2D collider without a 3D one");
            bar.alpha = 0.0011f;
            Assert.IsTrue(frontBox.enabled);
            Assert.IsTrue(backBox.enabled);
            Assert.AreEqual(0.0011f, bar.alpha);
        }

        [Test]
        public void AForegroundOfNoSizeOrNotANumberLeavesTheValue()
        {
            bar = MakeBar("bar", 0);
            bar.value = 0.4f;
            UIEventCallback.Add(bar.onChange, () => ++announced);
            bar.value = float.NaN;
            Assert.AreEqual(0.4f, bar.value);
            Assert.AreEqual(0, announced);
            UIWidget flat = Make("flat", null).AddComponent<UIWidget>();
            bar.foreground = flat;
            flat.SetSize(0, 0);
            Assert.AreEqual(0.4f, bar.LocalPointToValue(new Vector2(3, 0)), 1e-6f);
        }

        [Test]
        public void StartAnnouncesTheStartingValueOnce()
        {
            GameObject go = Make("started", null);
            UIProgressControl made = go.AddComponent<UIProgressControl>();
            UIEventCallback.Add(made.onChange, () => ++announced);
            TestHost.DrivenFrameLoop(3, Frame);
            Assert.AreEqual(1, announced);
        }
    }

    [TestFixture]
    public class UIValueSliderTests : UIControlFixture
    {
        Camera view;
        UIValueSlider slider;
        UIWidget front;
        GameObject back;
        int finished;

        [SetUp]
        public void MakeView()
        {
            HideOtherCameras();
            view = MakeCamera("view", true);
            view.transform.position = new Vector3(0, 0, -10);
            view.orthographicSize = view.pixelHeight / 2f;
            finished = 0;
        }

        // A slider 200 wide centred on the world origin; its background on its own object with a collider.
        void MakeSlider(bool withThumb, bool thumbIsForeground)
        {
            GameObject go = Make("slider", null);
            go.AddComponent<UIPanel>();
            front = go.AddComponent<UIWidget>();
            front.SetSize(200, 40);
            back = Make("back", go.transform);
            UIWidget backWidget = back.AddComponent<UIWidget>();
            backWidget.SetSize(200, 40);
            back.AddComponent<BoxCollider>();
            slider = go.AddComponent<UIValueSlider>();
            slider.foreground = front;
            slider.background = backWidget;
            if (withThumb)
            {
                GameObject knob = thumbIsForeground ? go : Make("thumb", go.transform);
                if (!thumbIsForeground)
                    knob.AddComponent<BoxCollider>();
                else
                    go.AddComponent<BoxCollider>();
                slider.thumb = knob.transform;
            }
            slider.onDragFinished = () => ++finished;
            TestHost.DrivenFrameLoop(1, Frame);
        }

        void PointerAtLocalX(float x)
        {
            UICamera.lastPointerPosition = new Vector2(view.pixelWidth / 2f + x, view.pixelHeight / 2f);
        }

        [Test]
        public void PressingTheBackgroundJumpsToThePointAndFollowsTheDrag()
        {
            MakeSlider(false, false);
            Assert.IsTrue(back.GetComponent<BoxCollider>().enabled);
            UICamera.currentCamera = view;
            PointerAtLocalX(50);
            Send(back, "NotifyPress", true);
            Assert.AreEqual(0.75f, slider.value, 1e-4f);
            PointerAtLocalX(-60);
            Send(back, "NotifyDrag", new Vector2(-110, 0));
            Assert.AreEqual(0.2f, slider.value, 1e-4f);
            Assert.AreEqual(0, finished);
            Send(back, "NotifyPress", false);
            Assert.AreEqual(1, finished);
        }

        [Test]
        public void DraggingTheThumbKeepsTheGrabOffset()
        {
            MakeSlider(true, false);
            GameObject knob = slider.thumb.gameObject;
            slider.value = 0.5f;
            UICamera.currentCamera = view;
            PointerAtLocalX(20);
            Send(knob, "NotifyPress", true);
            Assert.AreEqual(0.5f, slider.value, 1e-4f, "no jump on the press");
            Assert.AreEqual(-0.1f, slider.dragOffset, 1e-4f);
            PointerAtLocalX(60);
            Send(knob, "NotifyDrag", new Vector2(40, 0));
            Assert.AreEqual(0.7f, slider.value, 1e-4f);
            Send(knob, "NotifyPress", false);
            Assert.AreEqual(1, finished);
        }

        [Test]
        public void AThumbThatIsTheForegroundListensOnlyOnTheBackground()
        {
            MakeSlider(true, true);
            Assert.IsNull(slider.GetComponent<UIInputHooks>());
            Assert.IsNotNull(back.GetComponent<UIInputHooks>());
        }

        [Test]
        public void HandlersComeAfterTheOnesAlreadyThere()
        {
            GameObject go = Make("slider", null);
            front = go.AddComponent<UIWidget>();
            front.SetSize(200, 40);
            float seenValue = -1;
            UIInputHooks.FindOrAdd(go).onPressed += (g, pressed) => seenValue = slider.value;
            slider = go.AddComponent<UIValueSlider>();
            slider.foreground = front;
            slider.value = 0.1f;
            TestHost.DrivenFrameLoop(1, Frame);
            UICamera.currentCamera = view;
            PointerAtLocalX(0);
            Send(go, "NotifyPress", true);
            Assert.AreEqual(0.1f, seenValue, 1e-6f, "the earlier handler ran first");
            Assert.AreEqual(0.5f, slider.value, 1e-4f, "without a background the slider's own object listens");
        }

        [Test]
        public void AControllerPressChangesNothing()
        {
            MakeSlider(false, false);
            slider.value = 0.1f;
            UICamera.currentScheme = UIInputScheme.Controller;
            UICamera.currentCamera = view;
            PointerAtLocalX(50);
            Send(back, "NotifyPress", true);
            Send(back, "NotifyPress", false);
            Assert.AreEqual(0.1f, slider.value);
            Assert.AreEqual(0, finished);
        }

        // steps, direction, key → value from 0.5
        static readonly object[] KeyCases =
        {
            new object[] { 5, UIProgressControl.Direction.LeftToRight, KeyCode.RightArrow, 0.75f },
            new object[] { 0, UIProgressControl.Direction.LeftToRight, KeyCode.RightArrow, 0.625f },
            new object[] { 0, UIProgressControl.Direction.LeftToRight, KeyCode.LeftArrow, 0.375f },
            new object[] { 3, UIProgressControl.Direction.RightToLeft, KeyCode.LeftArrow, 1f },
            new object[] { 0, UIProgressControl.Direction.BottomToTop, KeyCode.UpArrow, 0.625f },
            new object[] { 0, UIProgressControl.Direction.TopToBottom, KeyCode.UpArrow, 0.375f },
            new object[] { 0, UIProgressControl.Direction.TopToBottom, KeyCode.RightArrow, 0.5f },
        };

        [TestCaseSource("KeyCases")]
        public void ArrowKeysStepTheValue(int steps, UIProgressControl.Direction direction, KeyCode key, float expected)
        {
            MakeSlider(false, false);
            slider.stepCount = steps;
            slider.direction = direction;
            slider.value = 0.5f;
            Send(slider.gameObject, "NotifyKey", key);
            Assert.AreEqual(expected, slider.value, 1e-6f);
        }

        [Test]
        public void AnOlderSliderIsConvertedOnce()
        {
            GameObject go = Make("old slider", null);
            GameObject oldFront = Make("old front", go.transform);
            UIWidget oldWidget = oldFront.AddComponent<UIWidget>();
            slider = go.AddComponent<UIValueSlider>();
            slider.legacyDirection = 1;
            slider.legacyInverted = true;
            slider.legacyRawValue = 0.4f;
            slider.legacyForeground = oldFront.transform;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(UIProgressControl.Direction.TopToBottom, slider.direction);
            Assert.IsTrue(slider.inverted);
            Assert.AreSame(oldWidget, slider.foreground);
            Assert.AreEqual(0.4f, slider.sliderValue);
            Assert.AreEqual(2, slider.legacyDirection);
            slider.direction = UIProgressControl.Direction.LeftToRight;
            slider.OnValidate();
            Assert.AreEqual(UIProgressControl.Direction.LeftToRight, slider.direction, "converted only once");

            slider.legacyDirection = 0;
            slider.legacyInverted = true;
            slider.OnValidate();
            Assert.AreEqual(UIProgressControl.Direction.RightToLeft, slider.direction);
        }
    }

    [TestFixture]
    public class UIVolumeBindingTests : UIControlFixture
    {
        [Test]
        public void TheBarShowsTheVolumeAndWritesItOnlyOnChange()
        {
            string folder = Path.Combine(Path.GetTempPath(), "nerra-ui-volume-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            TestHost.UsePlayerPrefsFile(Path.Combine(folder, "PlayerPrefs"));
            try
            {
                UITools.uiSoundVolume = 0.5f;
                PlayerPrefs.DeleteKey("UIVol");
                GameObject go = Make("volume", null);
                go.AddComponent<UIWidget>();
                UIProgressControl bar = go.AddComponent<UIProgressControl>();
                bar.foreground = go.GetComponent<UIWidget>();
                go.AddComponent<UIVolumeBinding>();
                TestHost.DrivenFrameLoop(2, Frame);
                Assert.AreEqual(0.5f, bar.value);
                Assert.IsFalse(PlayerPrefs.HasKey("UIVol"), "the start's announcement of the same volume writes nothing");
                bar.value = 0.3f;
                Assert.AreEqual(0.3f, UITools.uiSoundVolume);
                Assert.AreEqual(0.3f, PlayerPrefs.GetFloat("UIVol", 1));
            }
            finally
            {
                UITools.uiSoundVolume = 1;
                TestHost.UsePlayerPrefsFile("");
                Directory.Delete(folder, true);
            }
        }
    }
}
