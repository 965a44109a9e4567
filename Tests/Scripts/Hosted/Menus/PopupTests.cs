using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // Popups built in code as their prefabs are: the kind and a tweener on the root, text widgets and buttons
    // below it, a dimmer (collider and widget) as the tap catcher. Buttons and taps go through the toolkit's
    // click notification; frames of 0.05 s at game speed 1.
    public abstract class PopupFixture : UISceneFixture
    {
        protected const float Frame = 0.05f;
        protected const float DimmerAlpha = 0.6f;
        float savedVolume;
        UserInformation savedUser;

        [SetUp]
        public void AtSpeedOne()
        {
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            savedVolume = VolumeSettings.SoundVolume;
            savedUser = UserManager.CurrentUser;
            DrivenFrames.SettleFrameTime(Frame);
        }

        [TearDown]
        public void RestoreSpeed()
        {
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
            VolumeSettings.SoundVolume = savedVolume;
            UserManager.CurrentUser = savedUser;
        }

        protected static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, Frame);
        }

        protected static void Click(GameObject go)
        {
            UICamera.Notify(go, "NotifyClick", null);
        }

        protected UITextWidget Label(string name, Transform parent)
        {
            UITextWidget label = Add<UITextWidget>(name, parent);
            label.SetSize(120, 30);
            return label;
        }

        protected GameObject Button(string name, Transform parent)
        {
            GameObject button = Make(name, parent);
            button.AddComponent<BoxCollider>();
            return button;
        }

        // The root with its tweener and the kind, the main text and (when asked) the dimmer.
        protected T MakePopup<T>(bool withDimmer) where T : Popup
        {
            GameObject root = Make(typeof(T).Name, null);
            root.AddComponent<Tweener>();
            T popup = root.AddComponent<T>();
            popup.textLabel = Label("text", root.transform);
            if (withDimmer)
            {
                GameObject dimmer = Button("dimmer", root.transform);
                UIWidget dim = dimmer.AddComponent<UIWidget>();
                dim.alpha = DimmerAlpha;
                popup.tapCatcher = dimmer.GetComponent<BoxCollider>();
            }
            return popup;
        }

        protected static float Dimmer(Popup popup)
        {
            return popup.tapCatcher.GetComponent<UIWidget>().alpha;
        }

        protected MessagePopup MakeMessage(bool withRow)
        {
            MessagePopup popup = MakePopup<MessagePopup>(true);
            FillMessage(popup, withRow);
            popup.Initialize();
            return popup;
        }

        protected void FillMessage(MessagePopup popup, bool withRow)
        {
            Transform root = popup.transform;
            popup.button = Button("button", root);
            popup.buttonLabel = Label("button label", popup.button.transform);
            if (withRow)
            {
                popup.messageRow = Add<UIWidget>("message row", root);
                popup.messageLabel = Label("message", popup.messageRow.transform);
            }
            else
            {
                popup.messageLabel = Label("message", root);
            }
            popup.messageLabel.fontSize = 22;
        }
    }

    [TestFixture]
    public class PopupBaseTests : PopupFixture
    {
        readonly List<string> handled = new List<string>();

        [SetUp]
        public void NothingHandled()
        {
            handled.Clear();
        }

        [Test]
        public void ShowingFadesTheDimmerInOverATenthOfASecondAndHidingSnapsItBack()
        {
            MessagePopup popup = MakeMessage(false);
            popup.Hide();
            Assert.AreEqual(0.0f, Dimmer(popup), "snapped to the start at initialisation");
            Assert.AreEqual(Tweener.InternalState.AtStart, popup.tweener.GetState());
            Assert.AreEqual(0.1f, popup.tweener.duration);
            Assert.AreEqual(DimmerAlpha, popup.fadeTargetAlpha);

            popup.Show("Hello", true, false);
            Assert.IsTrue(popup.gameObject.activeSelf);
            Assert.AreEqual("Hello", popup.textLabel.text);
            Assert.AreEqual(0.0f, Dimmer(popup));
            Frames(1);
            Assert.AreEqual(DimmerAlpha * 0.5f, Dimmer(popup), 1e-5f, "half way, linear ease");
            Frames(1);
            Assert.AreEqual(DimmerAlpha, Dimmer(popup), 1e-6f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, popup.tweener.GetState());

            // A second show while shown changes the text but does not restart the fade.
            popup.Show("Again", true, false);
            Assert.AreEqual("Again", popup.textLabel.text);
            Assert.AreEqual(DimmerAlpha, Dimmer(popup));

            popup.Hide();
            Assert.IsFalse(popup.gameObject.activeSelf);
            Assert.AreEqual(0.0f, Dimmer(popup));
            Assert.AreEqual(Tweener.InternalState.AtStart, popup.tweener.GetState());
        }

        [Test]
        public void TapsCloseOnlyWhenAskedEvenAfterAnEarlierShowThatAskedAndTheCatcherFollowsItsFlag()
        {
            MessagePopup popup = MakeMessage(false);
            GameObject dimmer = popup.tapCatcher.gameObject;
            popup.Show("m", "t", "OK", null, true);
            Click(dimmer);
            Assert.IsFalse(popup.gameObject.activeSelf, "the default handler hides at once");

            popup.Show("m", "t", "OK", null, false);
            Click(dimmer);
            Assert.IsTrue(popup.gameObject.activeSelf, "the tap callback was cleared");
            Click(popup.button);
            Assert.IsFalse(popup.gameObject.activeSelf, "the button still closes");

            popup.Show("no catcher", false, true);
            Assert.IsFalse(popup.tapCatcher.enabled);
            popup.Show("catcher", true, true);
            Assert.IsTrue(popup.tapCatcher.enabled);
        }

        [Test]
        public void TheCloseHandlerDecidesWhenTheContinuationHides()
        {
            MessagePopup popup = MakeMessage(false);
            Action kept = null;
            popup.Show("m", "t", "OK", next => { handled.Add("asked"); kept = next; }, false);
            Click(popup.button);
            Assert.That(handled, Is.EqualTo(new[] { "asked" }));
            Assert.IsTrue(popup.gameObject.activeSelf, "a handler that never calls on keeps the popup open");
            kept();
            Assert.IsFalse(popup.gameObject.activeSelf);

            // Every show puts the default handler back before the kind sets its own.
            popup.Show("plain", true, true);
            Click(popup.tapCatcher.gameObject);
            Assert.IsFalse(popup.gameObject.activeSelf);
            Assert.AreEqual(1, handled.Count);
        }

        [Test]
        public void APopupWithoutATapCatcherShowsAndHides()
        {
            Popup popup = MakePopup<Popup>(false);
            popup.Initialize();
            Assert.IsNull(popup.fadeWidget);
            Assert.AreEqual(1.0f, popup.fadeTargetAlpha);
            popup.Show("alone", true, true);
            Frames(3);
            Assert.AreEqual(Tweener.InternalState.AtEnd, popup.tweener.GetState());
            popup.closeHandler(popup.HideAction);
            Assert.IsFalse(popup.gameObject.activeSelf);
        }

        static string PlayingSound()
        {
            string found = null;
            foreach (AudioSource source in SoundsManager.EffectSources)
            {
                if (source.isPlaying && source.clip != null)
                {
                    Assert.IsNull(found, "one sound at a time");
                    found = source.clip.name;
                }
            }
            return found;
        }

        static void StopSounds()
        {
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
        }

        [Test]
        public void EachShowPlaysAnOpenSoundAndEachHideACloseSoundNeverTheSameTwiceInARow()
        {
            VolumeSettings.SoundVolume = 1.0f;
            MessagePopup popup = MakeMessage(false);
            List<string> opened = new List<string>();
            List<string> closed = new List<string>();
            for (int i = 0; i < 4; ++i)
            {
                StopSounds();
                popup.Show("m", "t", "OK", null, false);
                opened.Add(PlayingSound());
                StopSounds();
                Click(popup.button);
                closed.Add(PlayingSound());
            }
            StopSounds();
            for (int i = 0; i < 4; ++i)
            {
                Assert.Contains(opened[i], new[] { "PopupOpen1", "PopupOpen2" });
                Assert.Contains(closed[i], new[] { "PopupClose1", "PopupClose2" });
                if (i == 0)
                    continue;
                Assert.AreNotEqual(opened[i - 1], opened[i]);
                Assert.AreNotEqual(closed[i - 1], closed[i]);
            }
        }

        [TestCase("", "          ")]
        [TestCase("abc", "   abc   ")]
        [TestCase("abcd", "   abcd   ")]
        [TestCase("abcdefghi", "abcdefghi")]
        [TestCase("abcdefghij", "abcdefghij")]
        [TestCase("abcdefghijkl", "abcdefghijkl")]
        public void PadTextCentresCaptionsShorterThanTen(string text, string padded)
        {
            Assert.AreEqual(padded, Popup.PadText(text));
        }
    }

    [TestFixture]
    public class SpeechBubbleTests : PopupFixture
    {
        T MakeBubble<T>() where T : SpeechBubblePopup
        {
            T bubble = MakePopup<T>(true);
            bubble.bubble = Add<UIWidget>("bubble", bubble.transform);
            bubble.hintLabel = Label("hint", bubble.transform);
            bubble.textLabel.transform.localPosition = new Vector3(-90, 12, 3);
            return bubble;
        }

        SpeechBubblePopup MakeBubble()
        {
            SpeechBubblePopup bubble = MakeBubble<SpeechBubblePopup>();
            bubble.Initialize();
            return bubble;
        }

        [Test]
        public void FlippingMirrorsTheBubbleAndPlacesTheTextFromItsAuthoredPlace()
        {
            SpeechBubblePopup bubble = MakeBubble();
            Assert.AreEqual(LocalizedText.Get(TextId.TapToContinueHint), bubble.hintLabel.text);
            bubble.Show("hi", SpeechBubblePopup.Sides.Flipped, true, null, false);
            Assert.AreEqual(26, bubble.textLabel.fontSize);
            Assert.AreEqual(new Vector3(-1, 1, 1), bubble.bubble.transform.localScale);
            // -(-90) - 120: the box of width 120 mirrored about the centre.
            Assert.AreEqual(new Vector3(-30, 12, 3), bubble.textLabel.transform.localPosition);
            bubble.Show("again", SpeechBubblePopup.Sides.Flipped, true, null, false);
            Assert.AreEqual(new Vector3(-30, 12, 3), bubble.textLabel.transform.localPosition, "flipped twice: same place");

            bubble.Show("none", SpeechBubblePopup.Sides.None, true, null, false);
            Assert.AreEqual(new Vector3(-1, 1, 1), bubble.bubble.transform.localScale, "side 0 keeps the orientation");
            Assert.AreEqual(new Vector3(-30, 12, 3), bubble.textLabel.transform.localPosition);

            bubble.Show("back", SpeechBubblePopup.Sides.Unflipped, true, null, false);
            Assert.AreEqual(new Vector3(1, 1, 1), bubble.bubble.transform.localScale);
            Assert.AreEqual(new Vector3(-90, 12, 3), bubble.textLabel.transform.localPosition);
        }

        [TestCase(true, true, true)]
        [TestCase(true, false, false)]
        [TestCase(false, true, false)]
        [TestCase(false, false, false)]
        public void TheHintShowsOnlyWhenTheBubbleCatchesTapsAndWasAskedFor(bool catches, bool hint, bool shown)
        {
            SpeechBubblePopup bubble = MakeBubble();
            bubble.Show("hi", SpeechBubblePopup.Sides.Unflipped, catches, null, hint);
            Assert.AreEqual(shown, bubble.hintLabel.gameObject.activeSelf);
        }

        [Test]
        public void AGivenCloseHandlerReplacesTheDefaultOne()
        {
            SpeechBubblePopup bubble = MakeBubble();
            int asked = 0;
            bubble.Show("hi", SpeechBubblePopup.Sides.Unflipped, true, next => ++asked, false);
            Click(bubble.tapCatcher.gameObject);
            Assert.AreEqual(1, asked);
            Assert.IsTrue(bubble.gameObject.activeSelf);
        }

        [Test]
        public void AChoiceBubbleWithANullFirstHandlerIgnoresItsFirstButton()
        {
            ChoiceSpeechBubble bubble = MakeBubble<ChoiceSpeechBubble>();
            bubble.firstButton = Button("first", bubble.transform);
            bubble.firstButtonLabel = Label("first label", bubble.firstButton.transform);
            bubble.secondButton = Button("second", bubble.transform);
            bubble.secondButtonLabel = Label("second label", bubble.secondButton.transform);
            bubble.Initialize();
            List<string> seen = new List<string>();
            bubble.Show("pick", SpeechBubblePopup.Sides.Unflipped, "Yes", "No", null, true, next => { seen.Add("close"); next(); });
            Assert.AreEqual("   Yes   ", bubble.firstButtonLabel.text);
            Assert.AreEqual("    No    ", bubble.secondButtonLabel.text);
            Assert.IsFalse(bubble.hintLabel.gameObject.activeSelf, "no hint on a choice");
            Click(bubble.firstButton);
            Assert.IsEmpty(seen);
            Assert.IsTrue(bubble.gameObject.activeSelf);
            Click(bubble.secondButton);
            Assert.That(seen, Is.EqualTo(new[] { "close" }));
            Assert.IsFalse(bubble.gameObject.activeSelf);

            bubble.Show("pick", SpeechBubblePopup.Sides.Unflipped, "Yes", "No", next => seen.Add("first"), true, null);
            Click(bubble.tapCatcher.gameObject);
            Assert.IsFalse(bubble.gameObject.activeSelf, "a null close handler hides at once");
            bubble.Show("pick", SpeechBubblePopup.Sides.Unflipped, "Yes", "No", next => seen.Add("first"), true, null);
            Click(bubble.firstButton);
            Assert.That(seen, Is.EqualTo(new[] { "close", "first" }));
        }
    }

    [TestFixture]
    public class PopupKindsTests : PopupFixture
    {
        [Test]
        public void AnEmptyMessageCollapsesItsRowOrItsLabelAndKeepsTheOldText()
        {
            MessagePopup withRow = MakeMessage(true);
            withRow.Show("first", "t", "OK", null, false);
            Assert.AreEqual(new Vector3(1, 1, 1), withRow.messageRow.transform.localScale);
            withRow.Show("", "t", "OK", null, false);
            Assert.AreEqual(new Vector3(1, 0, 1), withRow.messageRow.transform.localScale);
            Assert.AreEqual("first", withRow.messageLabel.text);
            Assert.AreEqual("    OK    ", withRow.buttonLabel.text);

            MessagePopup plain = MakeMessage(false);
            plain.Show("first", "t", "OK", null, false);
            Assert.AreEqual(22, plain.messageLabel.height, "one line of the font size");
            plain.Show(null, "t", "OK", null, false);
            Assert.AreEqual(plain.messageLabel.minHeight, plain.messageLabel.height, "no height left");
            Assert.AreEqual("first", plain.messageLabel.text);
        }

        ChoicePopup MakeChoice<T>() where T : ChoicePopup
        {
            T popup = MakePopup<T>(true);
            FillMessage(popup, false);
            popup.secondButton = Button("second", popup.transform);
            popup.secondButtonLabel = Label("second label", popup.secondButton.transform);
            return popup;
        }

        [Test]
        public void AChoiceWithANullSecondHandlerClosesOnlyThroughTheFirstButtonAndTaps()
        {
            ChoicePopup popup = MakeChoice<ChoicePopup>();
            popup.Initialize();
            popup.Show("m", "t", "Buy", "Cancel", null, null);
            Assert.AreEqual("   Buy   ", popup.secondButtonLabel.text);
            Click(popup.secondButton);
            Assert.IsTrue(popup.gameObject.activeSelf);
            Click(popup.tapCatcher.gameObject);
            Assert.IsFalse(popup.gameObject.activeSelf, "choices close on a tap");
            popup.Show("m", "t", "Buy", "Cancel", null, null);
            Click(popup.button);
            Assert.IsFalse(popup.gameObject.activeSelf);

            int bought = 0;
            popup.Show("m", "t", "Buy", "Cancel", next => { ++bought; next(); }, null);
            Click(popup.secondButton);
            Assert.AreEqual(1, bought);
            Assert.IsFalse(popup.gameObject.activeSelf);
        }

        [Test]
        public void APriceOfZeroShowsItsDigitAndTheIconAndPriceAreCentred()
        {
            PriceChoicePopup popup = (PriceChoicePopup)MakeChoice<PriceChoicePopup>();
            popup.priceLabel = Label("price", popup.transform);
            popup.priceLabel.SetSize(30, 20);
            popup.priceIcon = Add<UIWidget>("price icon", popup.transform);
            popup.priceIcon.SetSize(21, 20);
            popup.priceIcon.transform.localPosition = new Vector3(5, 7, 0);
            popup.priceSprite = popup.priceIcon.gameObject.AddComponent<UISpriteWidget>();
            popup.Initialize();
            popup.Show("m", "t", "coin", 0, "Buy", "Cancel", null, null);
            Assert.AreEqual("0", popup.priceLabel.text);
            Assert.AreEqual("coin", popup.priceSprite.spriteName);
            // (21 + 10 + 30) / 2 = 30 in whole units.
            Assert.AreEqual(new Vector3(-30, 7, 0), popup.priceIcon.transform.localPosition);
            Assert.AreEqual(30, popup.priceLabel.transform.localPosition.x);
        }

        [Test]
        public void AnItemMessageShowsTheItemOrTheGroupStandingInForIt()
        {
            ItemMessagePopup popup = MakePopup<ItemMessagePopup>(true);
            FillMessage(popup, false);
            popup.itemGroup = Make("item group", popup.transform);
            popup.noItemGroup = Make("no item group", popup.transform);
            popup.itemSprite = Add<UISpriteWidget>("item", popup.itemGroup.transform);
            popup.Initialize();
            CharacterData owner = new CharacterData { Gears = new List<GearData> { new GearData(3, "belt", "gear_belt") } };
            Gear gear = new Gear(3, owner);
            popup.Show("m", "t", "OK", null, gear);
            Assert.AreEqual("gear_belt", popup.itemSprite.spriteName);
            Assert.IsTrue(popup.itemGroup.activeSelf);
            Assert.IsFalse(popup.noItemGroup.activeSelf);
            Click(popup.tapCatcher.gameObject);
            Assert.IsTrue(popup.gameObject.activeSelf, "no close on a tap");
            popup.Show("m", "t", "OK", null, null);
            Assert.IsFalse(popup.itemGroup.activeSelf);
            Assert.IsTrue(popup.noItemGroup.activeSelf);
        }

        [TestCase("", 300, true, "iconCaption left of the icon")]
        [TestCase(null, 300, true, "null is empty")]
        [TestCase("text", 350, false, "the wide layout")]
        public void ADetailChoiceLaysOutByWhetherItHasAText(string text, int size, bool icon, string what)
        {
            DetailChoicePopup popup = MakePopup<DetailChoicePopup>(true);
            Transform root = popup.transform;
            popup.captionLabel = Label("caption", root);
            popup.iconCaptionLabel = Label("icon caption", root);
            popup.iconCaptionLabel.SetSize(61, 20);
            popup.detailLabel = Label("detail", root);
            popup.headerLabel = Label("header", root);
            popup.itemSprite = Add<UISpriteWidget>("item", root);
            popup.frame = Add<UIWidget>("frame", root);
            popup.firstButtonFrame = Add<UIWidget>("first frame", root);
            popup.secondButtonFrame = Add<UIWidget>("second frame", root);
            popup.captionIcon = Add<UIWidget>("caption icon", root);
            popup.captionIcon.SetSize(20, 20);
            popup.captionIcon.enabled = !icon;
            popup.iconCaptionLabel.transform.localPosition = new Vector3(9, 9, 9);
            popup.firstButton = Button("first", root);
            popup.secondButton = Button("second", root);
            popup.itemGroup = Make("item group", root);
            popup.noItemGroup = Make("no item group", root);
            popup.Initialize();
            int second = 0;
            popup.Show("head", text, "detail", "icon", "cap", next => ++second, null, null);
            Assert.AreEqual("head", popup.headerLabel.text);
            Assert.AreEqual("detail", popup.detailLabel.text);
            Assert.AreEqual("icon", popup.iconCaptionLabel.text);
            Assert.AreEqual("cap", popup.captionLabel.text);
            Assert.IsTrue(popup.noItemGroup.activeSelf);
            Assert.AreEqual(size, popup.frame.height, what);
            Assert.AreEqual(size, popup.firstButtonFrame.width);
            Assert.AreEqual(size, popup.secondButtonFrame.width);
            Assert.AreEqual(icon, popup.captionIcon.enabled);
            if (icon)
            {
                // half = ceil((61 + 20) / 2) = 41: the caption at 41 - 30, the icon at 10 - 41.
                Assert.AreEqual(new Vector3(11, 0, 0), popup.iconCaptionLabel.transform.localPosition);
                Assert.AreEqual(new Vector3(-31, 0, 0), popup.captionIcon.transform.localPosition);
            }
            else
            {
                Assert.AreEqual(Vector3.zero, popup.iconCaptionLabel.transform.localPosition);
            }
            Click(popup.secondButton);
            Assert.AreEqual(1, second);
            Click(popup.firstButton);
            Assert.IsFalse(popup.gameObject.activeSelf);
        }

        RewardCountPopup MakeReward()
        {
            RewardCountPopup popup = MakePopup<RewardCountPopup>(true);
            FillMessage(popup, false);
            popup.coinIcon = Add<UIWidget>("coin", popup.transform);
            popup.countDuration = 1.0f;
            popup.Initialize();
            return popup;
        }

        // Scaled frame times of 0.016, 0.3 and 2 s (the engine holds a frame under 1/3 s: 0.25 at speed 8).
        // The press comes before the fade ends, which re-enables the popup's object.
        [TestCase(0.016f, 1.0f, 63)]
        [TestCase(0.3f, 1.0f, 4)]
        [TestCase(0.25f, 8.0f, 1)]
        public void TheCountCreditsExactlyTheAmountWhateverTheFrameTimeAndOnlyTheFirstPressCounts(float frameTime,
            float speed, int expectedFrames)
        {
            UserManager.CurrentUser = new UserInformation("counted", null, "counted", 100, null, null, null, 0, null, false);
            List<int> balances = new List<int>();
            Action<int> seen = b => balances.Add(b);
            UserManager.AddBalanceChanged(seen);
            try
            {
                RewardCountPopup popup = MakeReward();
                int completed = 0;
                popup.Show("You won", 37, "Collect", next => { ++completed; next(); });
                Assert.AreEqual("37", popup.textLabel.text);
                Assert.IsFalse(popup.counting);
                DrivenFrames.SettleFrameTime(frameTime);
                popup.Hide();
                popup.Show("You won", 37, "Collect", next => { ++completed; next(); });
                GameSpeedManager.SetSpeed(speed);
                Click(popup.button);
                Assert.IsTrue(popup.counting);
                Click(popup.button);
                Click(popup.button);
                int frames = 0;
                while (completed == 0 && frames < 200)
                {
                    TestHost.DrivenFrameLoop(1, frameTime);
                    ++frames;
                    Click(popup.button);
                }
                Assert.AreEqual(1, completed, "one count, however often pressed");
                Assert.AreEqual(137, UserManager.CurrentUser.coins, "exactly the amount credited");
                Assert.AreEqual(137, balances[balances.Count - 1]);
                for (int i = 1; i < balances.Count; ++i)
                    Assert.GreaterOrEqual(balances[i], balances[i - 1], "never more than the amount on the way");
                Assert.AreEqual("0", popup.textLabel.text);
                Assert.IsFalse(popup.gameObject.activeSelf, "the completion hid it");
                Assert.AreEqual(expectedFrames, frames, "1 s of game time");
            }
            finally
            {
                UserManager.RemoveBalanceChanged(seen);
            }
        }

        [Test]
        public void TheCountStopsWithTheGameSpeed()
        {
            UserManager.CurrentUser = new UserInformation("paused", null, "paused", 10, null, null, null, 0, null, false);
            RewardCountPopup popup = MakeReward();
            popup.Show("m", 20, "Collect", null);
            Click(popup.button);
            Frames(4);
            int partway = UserManager.CurrentUser.coins;
            Assert.Greater(partway, 10);
            Assert.Less(partway, 30);
            GameSpeedManager.SetPaused(true);
            Frames(30);
            Assert.AreEqual(partway, UserManager.CurrentUser.coins, "scaled time stands still");
            GameSpeedManager.SetPaused(false);
            Frames(30);
            Assert.AreEqual(30, UserManager.CurrentUser.coins);
            Assert.IsTrue(popup.gameObject.activeSelf, "no completion handler: nothing hides it");
        }

        PausePopup MakePause()
        {
            GameObject root = Make("PausePopup", null);
            PausePopup popup = root.AddComponent<PausePopup>();
            popup.label = Label("label", root.transform);
            popup.resumeButton = Button("resume", root.transform);
            popup.Initialize();
            return popup;
        }

        [Test]
        public void PauseShowsWithOrWithoutStoppingTimeAndResumeRestartsIt()
        {
            PausePopup popup = MakePause();
            Assert.AreEqual(LocalizedText.Get(TextId.PauseTitle), popup.label.text);
            popup.Show(false);
            Assert.IsTrue(popup.gameObject.activeSelf);
            Assert.AreEqual(1.0f, GameSpeedManager.Speed, "shown without pausing");
            popup.Hide();
            GameSpeedManager.SetSpeed(2.0f);
            popup.Show(true);
            Assert.AreEqual(0.0f, GameSpeedManager.Speed);
            Click(popup.resumeButton);
            Assert.AreEqual(2.0f, GameSpeedManager.Speed, "the speed before the pause");
            Assert.IsFalse(popup.gameObject.activeSelf);
        }
    }
}
