using System.Collections.Generic;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // An action bar under the icon list's rig: a 100 x 40 button at (200, 10, 3) with its caption and the
    // marker's anchor widget (depth 4), and a badge at (40, 20, 2) with its count; tapped by a finger on the
    // shell's surface.
    [TestFixture]
    public class ActionButtonBarTests
    {
        TouchScene scene;
        ActionButtonBar bar;
        float savedScale;
        int savedHeight;
        UserInformation savedUser;
        readonly List<string> clicks = new List<string>();

        [SetUp]
        public void ABar()
        {
            scene = TouchScene.Begin();
            savedScale = UILayoutMetrics.Scale;
            savedHeight = UILayoutMetrics.activeHeight;
            savedUser = UserManager.CurrentUser;
            GameObject rig = CharacterIconListTests.MakeRig(scene.Made);
            GameObject root = Child(rig, "bar", Vector3.zero);
            bar = root.AddComponent<ActionButtonBar>();
            bar.button = Child(root, "button", new Vector3(200, 10, 3));
            bar.button.AddComponent<BoxCollider>().size = new Vector3(100, 40, 1);
            bar.captionLabel = Child(bar.button, "caption", Vector3.zero).AddComponent<UITextWidget>();
            UIWidget anchor = Child(bar.button, "anchor", Vector3.zero).AddComponent<UIWidget>();
            anchor.SetDepth(4);
            bar.markerAnchor = anchor;
            bar.badge = Child(root, "badge", new Vector3(40, 20, 2));
            bar.badgeLabel = Child(bar.badge, "count", Vector3.zero).AddComponent<UITextWidget>();
            clicks.Clear();
            scene.Ready();
        }

        [TearDown]
        public void DropBar()
        {
            UILayoutMetrics.Scale = savedScale;
            UILayoutMetrics.activeHeight = savedHeight;
            UserManager.CurrentUser = savedUser;
            scene.Dispose();
        }

        static GameObject Child(GameObject parent, string name, Vector3 at)
        {
            GameObject go = new GameObject(name);
            go.layer = CharacterIconListTests.Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = at;
            go.transform.localScale = Vector3.one;
            return go;
        }

        // The screen's width in UI units made exactly the given one.
        public static void ScaledWidth(float width)
        {
            UILayoutMetrics.activeHeight = 640;
            UILayoutMetrics.Scale = width / Screen.width;
            Assert.AreEqual(width, UILayoutMetrics.GetScaledScreenWidth(), "exact for the row");
        }

        public static UserInformation UserAt(int stage)
        {
            return new UserInformation("u-9", "", "", 0, new List<CharacterInformation>(), new GameStatsProfile(0, 0, 0, null),
                new RankData(0, 0), stage, new List<ExtendedTutorialManager.Tips>(), false);
        }

        static readonly object[] Widths =
        {
            new object[] { 979.0f, new Vector3(215, 10, 0), new Vector3(-40, 20, 0) },
            new object[] { 980.0f, new Vector3(200, 10, 3), new Vector3(40, 20, 2) },
        };

        [TestCaseSource("Widths")]
        public void ANarrowScreenMovesTheButtonInAndMirrorsTheBadge(float width, Vector3 button, Vector3 badge)
        {
            ScaledWidth(width);
            bar.Initialize();
            Assert.AreEqual(button, bar.button.transform.localPosition);
            Assert.AreEqual(badge, bar.badge.transform.localPosition);
        }

        static readonly object[] Captions =
        {
            new object[] { TextId.ChallengeStatusWon, "You won" },
            new object[] { TextId.ChallengeStatusLost, "You\nlost" },
            new object[] { TextId.BeltRed, "Red\nbelt" },
        };

        [TestCaseSource("Captions")]
        public void OnlyACaptionOverSevenCharactersBreaksAtItsBlank(TextId id, string shown)
        {
            bar.Show(go => clicks.Add(go.name), (int)id);
            Assert.AreEqual(shown, bar.captionLabel.text);
        }

        [Test]
        public void ShowReplacesTheClickCallbackAndATapRunsItOnce()
        {
            bar.Show(go => clicks.Add("first " + go.name), (int)TextId.ChallengeStatusWon);
            bar.Show(go => clicks.Add("second " + go.name), (int)TextId.ChallengeStatusWon);
            Assert.IsTrue(bar.gameObject.activeSelf);
            GameTouches.Tap(bar.button);
            CollectionAssert.AreEqual(new[] { "second button" }, clicks);
        }

        static readonly object[] Badges =
        {
            new object[] { 5, 1, false },
            new object[] { 5, 2, false },
            new object[] { 5, 3, true },
            new object[] { 0, 3, false },
            new object[] { -2, 3, false },
        };

        [TestCaseSource("Badges")]
        public void TheBadgeShowsAPositiveCountOnlyPastTheSecondStage(int count, int stage, bool shown)
        {
            UserManager.CurrentUser = UserAt(stage);
            bar.badgeLabel.SetText("7");
            bar.Show(null, (int)TextId.ChallengeStatusWon);
            bar.SetBadgeCount(count);
            Assert.AreEqual(shown, bar.badge.activeSelf);
            Assert.AreEqual(shown ? count.ToString() : "7", bar.badgeLabel.text, "a hidden badge keeps its text");
            Assert.IsTrue(bar.gameObject.activeSelf, "the bar stays");
        }

        [Test]
        public void TheMarkerIsMadeOnceUnderItsAnchorAndGoesWithTheBar()
        {
            bar.Show(null, (int)TextId.ChallengeStatusWon);
            bar.ClearAttentionMarker();
            bar.ShowAttentionMarker();
            AttentionMarker marker = bar.attentionMarker;
            Assert.IsNotNull(marker);
            scene.Add(marker.gameObject);
            bar.ShowAttentionMarker();
            Assert.AreSame(marker, bar.attentionMarker);
            Assert.AreEqual(1, bar.markerAnchor.GetComponentsInChildren<AttentionMarker>().Length);
            Assert.AreEqual(bar.markerAnchor.transform, marker.transform.parent);
            Clock.Step();
            Assert.AreEqual(CharacterIconListTests.Layer, marker.gameObject.layer, "the anchor's layer");
            Assert.AreEqual(5, marker.GetComponent<UIWidget>().depth, "one above the anchor");
            Assert.IsTrue(marker.gameObject.activeSelf);
            Assert.IsTrue(marker.highlight.activeSelf);

            bar.ClearAttentionMarker();
            Assert.IsTrue(marker.gameObject.activeSelf);
            Assert.IsFalse(marker.highlight.activeSelf);
            bar.ShowAttentionMarker();
            Assert.IsTrue(marker.highlight.activeSelf);

            bar.Hide();
            Assert.IsFalse(bar.gameObject.activeSelf);
            Assert.IsFalse(marker.gameObject.activeSelf);
            Assert.IsFalse(marker.highlight.activeSelf);
        }
    }
}
