using System;
using System.Collections.Generic;
using System.IO;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // Writes down the argument of every play message the test panel sends.
    public class TestAnimationReceiver : MonoBehaviour
    {
        public readonly List<Animations.Type> Received = new List<Animations.Type>();

        void PlayTestAnimation(Animations.Type type)
        {
            Received.Add(type);
        }
    }

    // The faders run on frames of 0.25 s at game speed 1 with a linear curve: a duration of 1 moves the
    // progress a quarter each frame.
    [TestFixture]
    public class SmallUIBehaviourTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        [SetUp]
        public void SteadyFrames()
        {
            GameSpeedManager.SetSpeed(1.0f);
            DrivenFrames.SettleFrameTime(0.25f);
        }

        [TearDown]
        public void Drop()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            GameSpeedManager.SetSpeed(1.0f);
        }

        GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        // A fader made inactive, so that its wake-up sees the fields set here.
        T Fader<T>(Action<T> configure) where T : Tweener
        {
            GameObject go = Make("Fader");
            go.SetActive(false);
            T fader = go.AddComponent<T>();
            fader.duration = 1.0f;
            fader.easeType = (int)Vintar.Plugins.EaseType.Linear;
            configure(fader);
            go.SetActive(true);
            return fader;
        }

        UIWidget Widget(string name, Color colour)
        {
            UIWidget widget = Make(name).AddComponent<UIWidget>();
            widget.color = colour;
            return widget;
        }

        [Test]
        public void TheWidgetFaderScalesItsProgressByTheMaximumAndKeepsTheColour()
        {
            UIWidget widget = Widget("Faded", new Color(0.2f, 0.4f, 0.6f, 1.0f));
            WidgetAlphaTween fader = Fader<WidgetAlphaTween>(f => { f.Widget = widget; f.MaxAlpha = 0.6f; });
            Assert.AreEqual(0.0f, widget.color.a, "at the start end");
            fader.PlayForward(null);
            TestHost.DrivenFrameLoop(2, 0.25f);
            Assert.AreEqual(0.3f, widget.color.a, 1e-5f, "half way");
            TestHost.DrivenFrameLoop(3, 0.25f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, fader.GetState());
            Assert.AreEqual(0.6f, widget.color.a, 1e-6f, "the end gives the maximum");
            Assert.AreEqual(0.2f, widget.color.r, 1e-6f);
            Assert.AreEqual(0.4f, widget.color.g, 1e-6f);
            Assert.AreEqual(0.6f, widget.color.b, 1e-6f);
        }

        [Test]
        public void TheElementFaderBlocksInputWhileShownOrFadingIn()
        {
            UIWidget widget = Widget("Element", Color.white);
            BoxCollider blocker = Make("Blocker").AddComponent<BoxCollider>();
            ElementAlphaTween fader = Fader<ElementAlphaTween>(f => { f.Element = widget; f.Blocker = blocker; });
            Assert.AreEqual(0.0f, widget.alpha);
            Assert.IsFalse(blocker.enabled, "hidden");
            fader.PlayForward(null);
            Assert.IsTrue(blocker.enabled, "fading in");
            TestHost.DrivenFrameLoop(1, 0.25f);
            Assert.AreEqual(0.25f, widget.alpha, 1e-6f);
            TestHost.DrivenFrameLoop(4, 0.25f);
            Assert.AreEqual(1.0f, widget.alpha, "shown");
            Assert.IsTrue(blocker.enabled);
            widget.alpha = 0.9f;
            fader.PlayBackward(null);
            Assert.IsFalse(blocker.enabled, "fading out");
            Assert.AreEqual(0.9f, widget.alpha, 1e-6f, "the fall's start leaves the alpha");
            TestHost.DrivenFrameLoop(1, 0.25f);
            Assert.AreEqual(0.75f, widget.alpha, 1e-6f);
            TestHost.DrivenFrameLoop(4, 0.25f);
            Assert.AreEqual(0.0f, widget.alpha);
            Assert.IsFalse(blocker.enabled);
        }

        WidgetBadge Badge(UIWidget parent, bool extraActive)
        {
            GameObject go = Make("Badge");
            go.transform.parent = parent.transform;
            WidgetBadge badge = go.AddComponent<WidgetBadge>();
            badge.Widget = go.AddComponent<UIWidget>();
            badge.Gauge = Make("Gauge").AddComponent<UIProgressControl>();
            badge.Extra = Make("Extra");
            badge.ExtraActive = extraActive;
            return badge;
        }

        [Test]
        public void ABadgeSitsOneAboveItsParentOnItsLayer()
        {
            UIWidget parent = Widget("Parent", Color.white);
            parent.gameObject.layer = 9;
            parent.SetDepth(7);
            WidgetBadge badge = Badge(parent, false);
            badge.Extra.SetActive(true);
            badge.Initialize();
            Assert.AreSame(parent, badge.ParentWidget);
            Assert.AreEqual(8, badge.Widget.depth);
            Assert.AreEqual(9, badge.Widget.gameObject.layer);
            Assert.IsFalse(badge.Extra.activeSelf, "the extra follows its flag");
            badge.AddDepth(3);
            Assert.AreEqual(11, badge.Widget.depth);
        }

        [Test]
        public void TheBadgeShowsAndHidesItsExtraAndClampsItsGauge()
        {
            WidgetBadge badge = Badge(Widget("Parent", Color.white), true);
            badge.Initialize();
            Assert.IsTrue(badge.Extra.activeSelf);
            badge.Hide();
            Assert.IsFalse(badge.gameObject.activeSelf);
            Assert.IsFalse(badge.Extra.activeSelf, "hiding takes the extra along");
            badge.ShowWithExtra();
            Assert.IsTrue(badge.gameObject.activeSelf);
            Assert.IsTrue(badge.Extra.activeSelf);
            badge.HideExtra();
            Assert.IsTrue(badge.gameObject.activeSelf);
            Assert.IsFalse(badge.Extra.activeSelf);
            badge.SetGauge(0.4f);
            Assert.AreEqual(0.4f, badge.Gauge.value, 1e-6f);
            badge.SetGauge(-3.0f);
            Assert.AreEqual(0.0f, badge.Gauge.value);
        }

        [Test]
        public void TheStoredSwitchIsOnOnlyForAStoredOne()
        {
            string folder = Path.Combine(Path.GetTempPath(), "nerra-switch-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            string file = Path.Combine(folder, "PlayerPrefs");
            TestHost.UsePlayerPrefsFile(file);
            try
            {
                Assert.IsFalse(StoredSwitch.Get(), "a missing key reads 0");
                StoredSwitch.Set(true);
                Assert.AreEqual(1, PlayerPrefs.GetInt(StoredSwitch.Key, -1));
                PlayerPrefs.Save();
                TestHost.UsePlayerPrefsFile(file);
                Assert.IsTrue(StoredSwitch.Get(), "kept across a reload");
                StoredSwitch.Set(false);
                Assert.AreEqual(0, PlayerPrefs.GetInt(StoredSwitch.Key, -1));
                Assert.IsFalse(StoredSwitch.Get());
                PlayerPrefs.SetInt(StoredSwitch.Key, 2);
                Assert.IsFalse(StoredSwitch.Get(), "2 is not on");
            }
            finally
            {
                TestHost.UsePlayerPrefsFile("");
                Directory.Delete(folder, true);
            }
        }

        [Test]
        public void TheCatalogueHoldsItsListsThenTheGeneratedNames()
        {
            NameCatalog catalog = Make("Catalog").AddComponent<NameCatalog>();
            int[] sizes = { catalog.FirstNames.Length, catalog.FamilyNames.Length, catalog.Towns.Length,
                            catalog.Colours.Length, catalog.Seasons.Length, catalog.Ranks.Length };
            CollectionAssert.AreEqual(new[] { 43, 31, 16, 14, 4, 9 }, sizes);
            string[] generated = catalog.GeneratedNames();
            Assert.AreEqual(40, generated.Length);
            Assert.AreEqual(NameCatalog.GeneratedPrefix + "00", generated[0]);
            Assert.AreEqual(NameCatalog.GeneratedPrefix + "27", generated[27]);
            Assert.AreEqual(NameCatalog.GeneratedPrefix + "39", generated[39]);
            string[] all = catalog.AllNames();
            Assert.AreEqual(157, all.Length);
            Assert.AreEqual(catalog.FirstNames[0], all[0]);
            Assert.AreEqual(catalog.FamilyNames[0], all[43]);
            Assert.AreEqual(catalog.Ranks[8], all[116]);
            Assert.AreEqual(generated[0], all[117]);
        }

        [Test]
        public void EverySetOfTheFlagIsReported()
        {
            NameCatalog catalog = Make("Catalog").AddComponent<NameCatalog>();
            catalog.SetFlag(true);
            List<bool> seen = new List<bool>();
            catalog.FlagChanged = seen.Add;
            catalog.SetFlag(true);
            catalog.SetFlag(false);
            catalog.SetFlag(false);
            CollectionAssert.AreEqual(new[] { true, false, false }, seen);
            Assert.IsFalse(catalog.GetFlag());
        }

        [TestCase(41, 21)]
        [TestCase(42, 22)]
        [TestCase(1, 1)]
        public void ThePanelHasHalfTheTypesPlusOneColumns(int types, int columns)
        {
            Assert.AreEqual(columns, AnimationTestPanel.ColumnsFor(types));
        }

        [Test]
        public void ThePanelLaysOutEveryAnimationTypeAndSendsWithoutNeedingAReceiver()
        {
            GameObject go = Make("Animation test");
            AnimationTestPanel panel = go.AddComponent<AnimationTestPanel>();
            TestHost.DrivenFrameLoop(1, 0.25f);
            Assert.AreEqual(42, panel.Types.Length, "the enumeration with None");
            Assert.AreEqual(Animations.Type.None, panel.Types[0]);
            Assert.AreEqual(Animations.Type.LoopSecond, panel.Types[41]);
            Assert.AreEqual(22, panel.Columns);
            Assert.AreEqual((int)(Screen.height * 0.9f) / 22, panel.RowHeight);
            TestHost.BeginLogCapture();
            panel.Send(Animations.Type.Guard);
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(0, logged.Length, "no receiver is no error: " + string.Join(" | ", logged));
            TestAnimationReceiver receiver = go.AddComponent<TestAnimationReceiver>();
            panel.Send(Animations.Type.Taunt);
            CollectionAssert.AreEqual(new[] { Animations.Type.Taunt }, receiver.Received);
        }

        [Test]
        public void ThePanelKeepsItsShownFlagWithoutAScreenManager()
        {
            Assume.That(ServiceObjectStartup.ScreenManager, Is.Null, "this host made no menus");
            AnimationTestPanel panel = Make("Animation test").AddComponent<AnimationTestPanel>();
            panel.SetShown(true);
            Assert.IsTrue(panel.IsShown());
            panel.SetShown(false);
            Assert.IsFalse(panel.IsShown());
        }
    }
}
