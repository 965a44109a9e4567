using System.Collections.Generic;
using System.Linq;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    public class LanguageChangeCounter : MonoBehaviour
    {
        public static int count;

        void NotifyLanguageChanged()
        {
            ++count;
        }
    }

    // The localization table over a combined table found among the resources, with the language preference
    // and the table's statics reset around each test.
    public abstract class LocalizationFixture : UIControlFixture
    {
        protected const string Combined = "KEY,English,French\n" + "Hello,Hello,Bonjour\n" + "Tap Mobile,Tap,Touchez\n"
            + "Yes,Yes,Oui\n" + "Hello,Again,Encore\n" + "Short,Only English\n";

        [SetUp]
        public void ResetTable()
        {
            PlayerPrefs.DeleteKey(LocalizationTable.LanguagePreferenceKey);
            LocalizationTable.resourceLoader = null;
            LocalizationTable.Reset();
            LanguageChangeCounter.count = 0;
        }

        [TearDown]
        public void DropTable()
        {
            PlayerPrefs.DeleteKey(LocalizationTable.LanguagePreferenceKey);
            LocalizationTable.resourceLoader = null;
            LocalizationTable.Reset();
        }

        protected static void ProvideCombinedTable(string text)
        {
            TextAsset asset = TestHost.CreateTextAsset(text);
            // In place of the table the sample data ship.
            TestShell.ReplaceResource(LocalizationTable.CombinedTableResource.ToLowerInvariant(), asset.GetInstanceID());
        }

        protected void MakeRootWithCounter()
        {
            GameObject root = Make("root", null);
            root.AddComponent<UIScaleRoot>();
            Make("listener", root.transform).AddComponent<LanguageChangeCounter>();
        }
    }

    [TestFixture]
    public class LocalizationTableTests : LocalizationFixture
    {
        [Test]
        public void ACombinedResourceTableSelectsItsLanguageColumnAndKeepsTheFirstOfADuplicate()
        {
            ProvideCombinedTable(Combined);
            MakeRootWithCounter();
            TestHost.BeginLogCapture();
            CollectionAssert.AreEqual(new[] { "English", "French" }, LocalizationTable.languageNames);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains("\"Hello\"")), string.Join("\n", log));

            LanguageChangeCounter.count = 0;
            LocalizationTable.currentLanguage = "French";
            Assert.AreEqual(1, LanguageChangeCounter.count, "one change message under the root");
            Assert.AreEqual("French", PlayerPrefs.GetString(LocalizationTable.LanguagePreferenceKey));
            Assert.AreEqual("Bonjour", LocalizationTable.Lookup("Hello"), "the first row of the key");
            Assert.AreEqual("Touchez", LocalizationTable.Lookup("Tap"), "the mobile variant");
            Assert.AreEqual("Missing", LocalizationTable.Lookup("Missing"));
            Assert.AreEqual("Short", LocalizationTable.Lookup("Short"), "a row without the column falls through");
            Assert.IsTrue(LocalizationTable.HasKey("Tap"));
            Assert.IsFalse(LocalizationTable.HasKey("Missing"));
            Assert.AreEqual("Oui", LocalizationTable.LookupFormatted("Yes"));

            LocalizationTable.currentLanguage = "French";
            Assert.AreEqual(1, LanguageChangeCounter.count, "the same language again changes nothing");
        }

        [Test]
        public void TheStoredLanguageIsTakenOnFirstUseAndFormattingFillsPlaceholders()
        {
            string[] asked = null;
            LocalizationTable.resourceLoader = name =>
            {
                asked = new[] { name };
                return System.Text.Encoding.UTF8.GetBytes("\uFEFFid,English,French\nScore,Score {0},Points {0}\n");
            };
            PlayerPrefs.SetString(LocalizationTable.LanguagePreferenceKey, "French");
            Assert.AreEqual("Points 7", LocalizationTable.LookupFormatted("Score", 7), "leading bytes of the header ignored");
            Assert.AreEqual("French", LocalizationTable.currentLanguage);
            CollectionAssert.AreEqual(new[] { LocalizationTable.CombinedTableResource }, asked);
        }

        [Test]
        public void ASuppliedSingleLanguageTableServesUntilACombinedLanguageIsSelected()
        {
            ProvideCombinedTable(Combined);
            MakeRootWithCounter();
            LocalizationTable.SetLanguageTable("Pirate", new Dictionary<string, string> { { "Hello", "Ahoy" } });
            Assert.AreEqual(1, LanguageChangeCounter.count);
            Assert.AreEqual("Ahoy", LocalizationTable.Lookup("Hello"));
            Assert.AreEqual("Pirate", LocalizationTable.currentLanguage);
            CollectionAssert.AreEqual(new[] { "English", "French" }, LocalizationTable.languageNames,
                "the combined table is read for its names");
            Assert.AreEqual("Ahoy", LocalizationTable.Lookup("Hello"), "but not selected");

            LocalizationTable.currentLanguage = "English";
            Assert.AreEqual("Hello", LocalizationTable.Lookup("Hello"));
            Assert.AreEqual("Tap", LocalizationTable.Lookup("Tap"));
            LocalizationTable.currentLanguage = "French";
            Assert.AreEqual("Bonjour", LocalizationTable.Lookup("Hello"), "the supplied table is gone");
        }

        [Test]
        public void WithoutAnyTableLookupsGiveTheirKeys()
        {
            LocalizationTable.resourceLoader = name => null;
            Assert.AreEqual("Hello", LocalizationTable.Lookup("Hello"));
            Assert.IsFalse(LocalizationTable.HasKey("Hello"));
            Assert.IsNull(LocalizationTable.languageNames);
        }

        [Test]
        public void ATableWithAHeaderOfOneCellIsRefused()
        {
            Assert.IsFalse(LocalizationTable.LoadCombined(System.Text.Encoding.UTF8.GetBytes("KEY\nHello\n")));
            Assert.IsFalse(LocalizationTable.LoadCombined((byte[])null));
        }
    }

    public class SelectionRecorder : MonoBehaviour
    {
        public readonly List<string> seen = new List<string>();
        public UIDropDownList nested;

        public void Changed()
        {
            seen.Add(UIDropDownList.current.value);
            if (nested != null)
            {
                UIDropDownList outer = UIDropDownList.current;
                nested.value = "inner";
                Assert.AreSame(outer, UIDropDownList.current, "restored after the nested list's callbacks");
            }
        }
    }

    [TestFixture]
    public class UIDropDownListTests : LocalizationFixture
    {
        TestBitmapFont text;
        UISpriteAtlas atlas;
        UIPanel panel;

        [SetUp]
        public void MakeAtlas()
        {
            text = new TestBitmapFont();
            atlas = text.atlas;
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "back", x = 0, y = 20, width = 12, height = 12, borderLeft = 3, borderRight = 3, borderTop = 3,
                borderBottom = 3,
            });
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "light", x = 20, y = 20, width = 8, height = 8, borderLeft = 2, borderRight = 2, borderTop = 2,
                borderBottom = 2,
            });
            panel = Add<UIPanel>("panel", null);
        }

        [TearDown]
        public void DropAtlas()
        {
            text.Destroy();
            UIDropDownList.current = null;
        }

        UIDropDownList MakeList(params string[] items)
        {
            GameObject go = Make("list", panel.transform);
            UISpriteWidget button = go.AddComponent<UISpriteWidget>();
            button.atlas = atlas;
            button.spriteName = "back";
            button.SetSize(40, 20);
            UIDropDownList list = go.AddComponent<UIDropDownList>();
            list.atlas = atlas;
            list.bitmapFont = text.font;
            list.backgroundSprite = "back";
            list.highlightSprite = "light";
            list.items.AddRange(items);
            return list;
        }

        static SelectionRecorder Record(UIDropDownList list)
        {
            SelectionRecorder recorder = list.gameObject.AddComponent<SelectionRecorder>();
            UIEventCallback.Add(list.onChange, recorder.Changed);
            return recorder;
        }

        static GameObject ListObject(UIDropDownList list)
        {
            Transform parent = list.transform.parent;
            for (int i = 0; i < parent.childCount; ++i)
            {
                if (parent.GetChild(i).name == UIDropDownList.ListObjectName)
                    return parent.GetChild(i).gameObject;
            }
            return null;
        }

        static GameObject Label(UIDropDownList list, int index)
        {
            Transform labels = ListObject(list).transform;
            for (int i = 0; i < labels.childCount; ++i)
            {
                if (labels.GetChild(i).name == index.ToString())
                    return labels.GetChild(i).gameObject;
            }
            return null;
        }

        [Test]
        public void TheDownArrowAndAPressPickTheNextItemOnce()
        {
            UIDropDownList list = MakeList("a", "b", "c");
            list.isAnimated = false;
            SelectionRecorder recorder = Record(list);
            Send(list.gameObject, "NotifyClick", null);
            Assert.IsTrue(list.isOpen);
            Assert.AreEqual(3, ListObject(list).GetComponentsInChildren<UITextWidget>().Length);

            Send(list.gameObject, "NotifyKey", (KeyCode)274);
            CollectionAssert.AreEqual(new[] { "b" }, recorder.seen, "the arrow selects the label below the first");
            Send(Label(list, 2), "NotifyPress", true);
            Send(Label(list, 2), "NotifyClick", null);
            Assert.AreEqual("c", list.value);
            CollectionAssert.AreEqual(new[] { "b", "c" }, recorder.seen);
            Assert.IsFalse(list.isOpen, "a click on a label closes");
            Assert.IsNull(UIDropDownList.current);
        }

        [Test]
        public void ArrowsStopAtTheEndsAndAValueNotAmongTheItemsIsCleared()
        {
            UIDropDownList list = MakeList("a", "b", "c");
            list.isAnimated = false;
            SelectionRecorder recorder = Record(list);
            list.value = "gone";
            recorder.seen.Clear();
            list.Show();
            Assert.IsNull(list.value, "cleared by showing");
            Send(list.gameObject, "NotifyKey", (KeyCode)273);
            CollectionAssert.IsEmpty(recorder.seen, "up on the first label");

            list.Close();
            list.value = "c";
            recorder.seen.Clear();
            list.Show();
            Send(list.gameObject, "NotifyKey", (KeyCode)274);
            CollectionAssert.IsEmpty(recorder.seen, "down on the last label");
            Send(list.gameObject, "NotifyKey", (KeyCode)27);
            Assert.IsFalse(list.isOpen, "escape closes");
        }

        [Test]
        public void AnEmptyValueHighlightsTheFirstLabel()
        {
            UIDropDownList list = MakeList("a", "b");
            list.isAnimated = false;
            list.Show();
            UISpriteWidget[] sprites = ListObject(list).GetComponentsInChildren<UISpriteWidget>();
            UISpriteWidget light = sprites.First(s => s.spriteName == "light");
            Vector3 first = Label(list, 0).transform.localPosition;
            Assert.AreEqual(first + new Vector3(-2, 2, 1), light.transform.localPosition);
        }

        [Test]
        public void RightClickListsOpenOnlyForTheRightButton()
        {
            UIDropDownList list = MakeList("a", "b");
            list.openOn = UIDropDownList.OpenOn.RightClick;
            UICamera.currentPointerId = -1;
            Send(list.gameObject, "NotifyClick", null);
            Assert.IsFalse(list.isOpen);
            UICamera.currentPointerId = -2;
            Send(list.gameObject, "NotifyClick", null);
            Assert.IsTrue(list.isOpen);
        }

        [Test]
        public void AnAnimatedCloseFadesWithoutCollidersThenRemovesTheList()
        {
            UIDropDownList list = MakeList("a", "b");
            list.Show();
            GameObject open = ListObject(list);
            Frames(0.2f);
            Assert.IsNotNull(Label(list, 1).GetComponent<Collider>(), "labels take hits while open");
            list.Close();
            Frames(Frame);
            Assert.IsTrue(open, "still there while it fades");
            Assert.AreEqual(0, open.GetComponentsInChildren<Collider>().Length);
            Frames(0.3f);
            Assert.IsFalse(open, "destroyed after the fade");
        }

        [Test]
        public void NestedCallbacksRestoreTheAnnouncingList()
        {
            UIDropDownList outer = MakeList("a");
            UIDropDownList inner = MakeList("inner");
            SelectionRecorder recorder = Record(outer);
            recorder.nested = inner;
            SelectionRecorder innerRecorder = Record(inner);
            outer.value = "a";
            CollectionAssert.AreEqual(new[] { "a" }, recorder.seen);
            CollectionAssert.AreEqual(new[] { "inner" }, innerRecorder.seen);
            Assert.IsNull(UIDropDownList.current);
        }

        [Test]
        public void ALegacyLabelShowsTheSelectionOnlyWhileItsListReports()
        {
            ProvideCombinedTable(Combined);
            LocalizationTable.currentLanguage = "French";
            UIDropDownList list = MakeList("Hello", "Yes");
            UITextWidget label = Make("selection", panel.transform).AddComponent<UITextWidget>();
            list.legacyLabel = label;
            Frames(Frame);
            Assert.IsNull(list.legacyLabel, "moved onto the change list at start");
            list.value = "Yes";
            Assert.AreEqual("Yes", label.text, "shown as it stands");
            list.isLocalized = true;
            list.value = "Hello";
            Assert.AreEqual("Bonjour", label.text, "looked up for a localized list");
            label.SetCurrentSelection();
            Assert.AreEqual("Bonjour", label.text, "no list reporting: kept");
        }

        [Test]
        public void PersistedChoicesComeBackAfterDisableAndEnable()
        {
            UIDropDownList list = MakeList("a", "b");
            UIPersistedChoice listChoice = list.gameObject.AddComponent<UIPersistedChoice>();
            listChoice.key = "test list choice";
            list.value = "b";
            list.gameObject.SetActive(false);
            list.value = "a";
            list.gameObject.SetActive(true);
            Assert.AreEqual("b", list.value);

            GameObject single = Make("single", panel.transform);
            UICheckControl toggle = single.AddComponent<UICheckControl>();
            single.AddComponent<UIPersistedChoice>();
            Frames(Frame);
            Assert.IsTrue(toggle.value, "on by default");
            toggle.value = false;
            Assert.AreEqual(0, PlayerPrefs.GetInt(UIPersistedChoice.KeyPrefix + "single", 1));
            single.SetActive(false);
            single.SetActive(true);
            Assert.IsFalse(toggle.value);

            GameObject group = Make("group", panel.transform);
            UICheckControl one = Add<UICheckControl>("one", group.transform);
            UICheckControl two = Add<UICheckControl>("two", group.transform);
            one.radioGroup = two.radioGroup = 7;
            one.allowNoneChecked = two.allowNoneChecked = true;
            group.AddComponent<UIPersistedChoice>().key = "test group choice";
            Frames(Frame);
            two.value = true;
            group.SetActive(false);
            two.gameObject.SetActive(false);
            group.SetActive(true);
            Assert.AreEqual("two", PlayerPrefs.GetString("test group choice"));
            Assert.IsTrue(two.value, "an inactive toggle is restored too");
            Assert.IsFalse(one.value);
            PlayerPrefs.DeleteKey("test list choice");
            PlayerPrefs.DeleteKey("test group choice");
            PlayerPrefs.DeleteKey(UIPersistedChoice.KeyPrefix + "single");
        }

        [Test]
        public void TheLanguageSelectionListsTheTableAndSwitchesItsLanguage()
        {
            ProvideCombinedTable(Combined);
            UIDropDownList languages = MakeList("designed");
            languages.isAnimated = false;
            languages.gameObject.AddComponent<UILanguageSelection>();
            UIDropDownList words = MakeList("Hello", "Yes");
            words.isLocalized = true;
            words.isAnimated = false;
            GameObject root = Make("root", null);
            root.AddComponent<UIScaleRoot>();
            panel.transform.parent = root.transform;
            Frames(Frame);
            CollectionAssert.AreEqual(new[] { "English", "French" }, languages.items);
            Assert.AreEqual("English", languages.value);

            languages.Show();
            Send(Label(languages, 1), "NotifyPress", true);
            Send(Label(languages, 1), "NotifyClick", null);
            Assert.AreEqual("French", LocalizationTable.currentLanguage);
            Frames(Frame);
            words.Show();
            CollectionAssert.AreEqual(new[] { "Bonjour", "Oui" },
                ListObject(words).GetComponentsInChildren<UITextWidget>().Select(l => l.text).ToArray());

            MakeRootWithCounter();
            LanguageChangeCounter.count = 0;
            languages.value = "French";
            Assert.AreEqual(0, LanguageChangeCounter.count, "the current language picked again");
        }
    }

    public class TypewriterFinished : MonoBehaviour
    {
        public int count;
        public TypewriterEffect seen;

        public void Done()
        {
            ++count;
            seen = TypewriterEffect.current;
        }
    }

    [TestFixture]
    public class TypewriterEffectTests : UIControlFixture
    {
        TestBitmapFont text;

        [SetUp]
        public void MakeFont()
        {
            text = new TestBitmapFont();
        }

        [TearDown]
        public void DropFont()
        {
            text.Destroy();
        }

        TypewriterEffect MakeTypewriter(string content, out UITextWidget label, out TypewriterFinished finished)
        {
            GameObject go = Make("typed", null);
            go.SetActive(false);
            label = go.AddComponent<UITextWidget>();
            label.bitmapFont = text.font;
            label.fontSize = 16;
            label.SetSize(400, 200);
            label.text = content;
            TypewriterEffect effect = go.AddComponent<TypewriterEffect>();
            finished = go.AddComponent<TypewriterFinished>();
            UIEventCallback.Add(effect.finishedCallbacks, finished.Done);
            return effect;
        }

        // The label's text after each of the given frames.
        static List<string> Watch(UITextWidget label, int frames)
        {
            List<string> seen = new List<string>();
            for (int i = 0; i < frames; ++i)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                seen.Add(label.text);
            }
            return seen;
        }

        [Test]
        public void AnEmptyTextFinishesOnTheFirstUpdateOnce()
        {
            UITextWidget label;
            TypewriterFinished finished;
            TypewriterEffect effect = MakeTypewriter("", out label, out finished);
            effect.gameObject.SetActive(true);
            Frames(Frame);
            Assert.AreEqual(1, finished.count);
            Assert.AreSame(effect, finished.seen);
            Assert.IsNull(TypewriterEffect.current);
            Frames(3 * Frame);
            Assert.AreEqual(1, finished.count);
            Assert.IsFalse(effect.isRunning);
        }

        [Test]
        public void ARateBelowOneTypesOneCharacterASecond()
        {
            UITextWidget label;
            TypewriterFinished finished;
            TypewriterEffect effect = MakeTypewriter("abc", out label, out finished);
            effect.revealRate = 0;
            effect.gameObject.SetActive(true);
            List<string> seen = Watch(label, 30);
            Assert.AreEqual(1, effect.revealRate, "stored");
            Assert.AreEqual("a", seen[0], "the first character on the first update");
            Assert.AreEqual("a", seen[10], "half a second later");
            Assert.AreEqual("ab", seen[29], "a second and a half later");
        }

        // With a pause of a second after a sentence, ten characters a second take a few frames apart from it.
        [TestCase("3.5", false)]
        [TestCase("end. next", true)]
        [TestCase("wow!\tok", true)]
        [TestCase("a...", false)]
        public void OnlyASentenceEndBeforeASpaceOrTheEndPauses(string content, bool pauses)
        {
            UITextWidget label;
            TypewriterFinished finished;
            TypewriterEffect effect = MakeTypewriter(content, out label, out finished);
            effect.revealRate = 20;
            effect.sentencePause = 1;
            effect.gameObject.SetActive(true);
            List<string> seen = Watch(label, 16);
            Assert.AreEqual(!pauses, seen[15] == content, string.Join("|", seen.ToArray()));
            Frames(1.2f);
            Assert.AreEqual(content, label.text);
        }

        [Test]
        public void ATagComesOutWithItsLetter()
        {
            UITextWidget label;
            TypewriterFinished finished;
            TypewriterEffect effect = MakeTypewriter("[ff0000]ab[-]c", out label, out finished);
            effect.revealRate = 10;
            effect.gameObject.SetActive(true);
            List<string> seen = Watch(label, 8);
            CollectionAssert.AreEqual(new[] { "[ff0000]a", "[ff0000]ab", "[ff0000]ab[-]c" }, seen.Distinct().ToArray());
        }

        [Test]
        public void FadingCharactersCarryTheirOwnAlphaAndNoTagIsPrinted()
        {
            UITextWidget label;
            TypewriterFinished finished;
            TypewriterEffect effect = MakeTypewriter("abcabcabcabc", out label, out finished);
            effect.revealRate = 100;
            effect.fadeDuration = 1;
            effect.gameObject.SetActive(true);
            Frames(3 * Frame);
            string shown = label.text;
            string[] alphas = System.Text.RegularExpressions.Regex.Matches(shown, @"\[([0-9a-fA-F]{2})\]")
                .Cast<System.Text.RegularExpressions.Match>().Select(m => m.Groups[1].Value).ToArray();
            Assert.Greater(alphas.Distinct().Count(), 2, shown);
            string visible = System.Text.RegularExpressions.Regex.Replace(shown, @"\[[0-9a-fA-F]{2}\]", "");
            Assert.AreEqual("abcabcabcabc".Substring(0, visible.Length), visible);
            BetterList<Vector3> positions = new BetterList<Vector3>();
            BetterList<Color32> colors = new BetterList<Color32>();
            label.WriteGeometry(positions, new BetterList<Vector2>(), colors);
            Assert.AreEqual(4 * visible.Length, positions.size, "glyphs of the letters only");
            Assert.Greater(colors[0].a, colors[positions.size - 1].a, "the first letter further faded in");
            Frames(1.5f);
            Assert.AreEqual("abcabcabcabc", label.text);
            Assert.AreEqual(1, finished.count);
        }

        [Test]
        public void RestartMidwayShowsAllRunsTheCallbacksAndReplays()
        {
            UITextWidget label;
            TypewriterFinished finished;
            TypewriterEffect effect = MakeTypewriter("abcdef", out label, out finished);
            effect.revealRate = 10;
            effect.gameObject.SetActive(true);
            Frames(2 * Frame);
            Assert.AreEqual("a", label.text, "the second letter is due after a tenth of a second");
            effect.Restart();
            Assert.AreEqual("abcdef", label.text);
            Assert.AreEqual(1, finished.count);
            Frames(Frame);
            Assert.AreEqual("a", label.text, "replayed from the start");
        }

        [Test]
        public void FinishBeforeTheFirstUpdateKeepsTheTextAndRunsTheCallbacks()
        {
            UITextWidget label;
            TypewriterFinished finished;
            TypewriterEffect effect = MakeTypewriter("abc", out label, out finished);
            effect.gameObject.SetActive(true);
            effect.Finish();
            Assert.AreEqual("abc", label.text);
            Assert.AreEqual(1, finished.count);
            Frames(2 * Frame);
            Assert.AreEqual("abc", label.text, "nothing left to type");
        }

        [Test]
        public void AReservedLayoutPrintsAtTheFullSizeFromTheStart()
        {
            UITextWidget label;
            TypewriterFinished finished;
            TypewriterEffect effect = MakeTypewriter("abc\nab", out label, out finished);
            label.overflowMode = UITextWidget.OverflowMode.ResizeFreely;
            Vector2 full = label.GetPrintedSize();
            effect.reserveFullLayout = true;
            effect.gameObject.SetActive(true);
            Frames(Frame);
            Assert.AreEqual("a" + TypewriterEffect.HidingMarker + "bc\nab", label.text);
            Assert.AreEqual(full, label.GetPrintedSize());
        }
    }
}
