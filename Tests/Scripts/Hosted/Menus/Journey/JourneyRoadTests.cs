using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameData;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The journey road on the horizontal list of the list scene (pieces 100 wide, 10 apart, a 600 wide
    // clip): milestones every 4 positions, a rank title every second milestone, game time running.
    public abstract class JourneyRoadFixture : RecyclingListFixture
    {
        protected const int StepLength = 4;
        protected const int PerRank = 2;

        protected ObjectPool<JourneyItem> pool;
        protected JourneyItem[] stepItems;
        protected JourneyItem[] milestoneItems;
        protected JourneyItem[] playerItems;
        protected GameObject startPiece;
        protected List<GameObject> oddPieces;
        protected List<GameObject> evenPieces;
        protected BoxCollider blocker;
        protected readonly List<JourneyRoad> tapped = new List<JourneyRoad>();
        protected readonly List<string> itemsWhenTapped = new List<string>();
        int savedStepLength;
        int savedPerRank;
        float savedScale;
        float savedTimeScale;

        [SetUp]
        public void MakeRoadContent()
        {
            savedStepLength = CharacterDatabase.PointsPerStep;
            savedPerRank = CharacterDatabase.StepsPerTier;
            savedScale = VolumeSettings.SoundScale;
            savedTimeScale = Time.timeScale;
            CharacterDatabase.PointsPerStep = StepLength;
            CharacterDatabase.StepsPerTier = PerRank;
            Time.timeScale = 1;
            GameSpeedManager.SetSpeed(1);
            startPiece = Piece("start piece");
            oddPieces = new List<GameObject> { Piece("odd piece A"), Piece("odd piece B") };
            evenPieces = new List<GameObject> { Piece("even piece A"), Piece("even piece B"), Piece("even piece C") };
            stepItems = new JourneyItem[] { Item<JourneyItemKindA>("step A"), Item<JourneyItemKindB>("step B") };
            milestoneItems = new JourneyItem[] { Item<JourneyMilestoneItem>("milestone A"), Item<JourneyMilestoneItem>("milestone B") };
            playerItems = new JourneyItem[] { Item<JourneyPlayerItem>("player") };
            pool = new ObjectPool<JourneyItem>(Make("item pool", root),
                new[] { stepItems, milestoneItems, playerItems });
            blocker = Make("blocker", root).AddComponent<BoxCollider>();
            tapped.Clear();
            itemsWhenTapped.Clear();
        }

        [TearDown]
        public void RestoreGameData()
        {
            CharacterDatabase.PointsPerStep = savedStepLength;
            CharacterDatabase.StepsPerTier = savedPerRank;
            VolumeSettings.SoundScale = savedScale;
            Time.timeScale = savedTimeScale;
        }

        // An inactive road piece template: a 100 x 100 widget with the road's parts.
        protected GameObject Piece(string name)
        {
            GameObject go = Make(name, root);
            go.SetActive(false);
            go.AddComponent<UIWidget>().SetSize(100, 100);
            JourneyRoad road = go.AddComponent<JourneyRoad>();
            road.itemAnchor = Make("anchor", go.transform).transform;
            road.itemHolder = Make("holder", go.transform).transform;
            road.tapTarget = Make("tap target", go.transform);
            road.currentMarker = Make("current marker", go.transform);
            road.rankPanel = Make("rank panel", go.transform);
            road.rankLabel = road.rankPanel.AddComponent<UITextWidget>();
            road.itemBase = Make("item base", go.transform);
            road.endMarker = Make("end marker", go.transform);
            return go;
        }

        // An inactive item template with its flight tween.
        protected T Item<T>(string name) where T : JourneyItem
        {
            GameObject go = Make(name, root);
            go.SetActive(false);
            UITransformTween tween = go.AddComponent<UITransformTween>();
            tween.enabled = false;
            return go.AddComponent<T>();
        }

        protected JourneyRoadAdapter Road()
        {
            JourneyRoadAdapter adapter = new JourneyRoadAdapter(startPiece, eye, eye, blocker, road =>
            {
                tapped.Add(road);
                itemsWhenTapped.Add(road.item != null ? road.item.name : "none");
            }, oddPieces, evenPieces, pool, stepItems, milestoneItems, playerItems, horizontal);
            // An endless road measures only the pieces laid out.
            horizontal.BoundsMode = 1;
            horizontal.SetSource(adapter);
            return adapter;
        }

        protected JourneyRoad At(JourneyRoadAdapter adapter, int position)
        {
            JourneyRoad road = adapter.FindRoad(position);
            Assert.IsNotNull(road, "position " + position + " is laid out");
            return road;
        }

        // The item's prefab name ("none" for an empty piece).
        protected static string ItemOf(JourneyRoad road)
        {
            return road.item != null ? road.item.name.Replace("(Clone)", "") : "none";
        }

        protected static string NameOf(JourneyItem[] items)
        {
            return string.Join("|", Array.ConvertAll(items, i => i.name));
        }
    }

    [TestFixture]
    public class JourneyRoadAdapterTests : JourneyRoadFixture
    {
        // What each position of the laid-out road carries, by the rule of its place.
        string Expected(JourneyRoadAdapter adapter, int p)
        {
            if (p == adapter.currentPosition)
                return "player";
            if (p < adapter.previousPosition || p == adapter.count - 1)
                return "none";
            if (p < adapter.currentPosition || p % StepLength != 0)
                return "step";
            return "milestone";
        }

        static string KindOf(string item)
        {
            return item.StartsWith("step") ? "step" : item.StartsWith("milestone") ? "milestone" : item;
        }

        static readonly object[] Progress =
        {
            // advance, completed, requested mode, expected mode, figure, first step position
            new object[] { 0, 5, 0, 1, 5, 5 },
            new object[] { 0, 9, 2, 1, 9, 9 },
            new object[] { 2, 9, 1, 1, 9, 7 },
            new object[] { 2, 9, 2, 2, 9, 7 },
            new object[] { 3, 10, 0, 0, 9, 7 },
        };

        [TestCaseSource("Progress")]
        public void ProgressLaysTheFigureStepsAndMilestonesOut(int advance, int completed, int requested, int mode,
            int figure, int firstStep)
        {
            JourneyRoadAdapter adapter = Road();
            adapter.ShowProgress(advance, completed, requested);
            Assert.AreEqual(mode, adapter.mode, "mode");
            Assert.AreEqual(figure, adapter.currentPosition, "figure");
            Assert.AreEqual(firstStep, adapter.previousPosition, "first step");
            Assert.AreEqual(mode == 0, blocker.enabled, "the blocker only while a step animates");
            int last = horizontal.GetLastEntry().DataIndex;
            Assert.AreEqual(last + 42, adapter.count, "the road ends 41 after the last piece");
            foreach (Container slot in horizontal.VisibleSlots())
            {
                JourneyRoad road = (JourneyRoad)slot.View;
                int p = slot.DataIndex;
                Assert.AreEqual(Expected(adapter, p), KindOf(ItemOf(road)), "position " + p);
                Assert.AreEqual(road.item != null, road.itemBase.activeSelf, "item base at " + p);
                bool titled = p > figure && p % StepLength == 0 && (p / StepLength) % milestoneItems.Length == 0;
                Assert.AreEqual(titled, road.rankPanel.activeSelf, "rank title at " + p);
                if (titled)
                    Assert.AreEqual(RankTable.GetRankTitle(p / StepLength / PerRank), road.rankLabel.text, "title at " + p);
                bool current = mode == 2 && p == firstStep;
                Assert.AreEqual(current, road.currentMarker.activeSelf, "current marker at " + p);
                Assert.AreEqual(current, road.onTapped != null, "tap callback at " + p);
            }
            if (mode == 0)
                Assert.AreEqual(0, VolumeSettings.SoundScale, "the background is silent during the flight");
        }

        [Test]
        public void AStepFliesTheFigureOnAndHandsTheDestinationToTheHandler()
        {
            JourneyRoadAdapter adapter = Road();
            adapter.ShowProgress(3, 10, 0);
            JourneyRoad from = At(adapter, 9);
            JourneyRoad to = At(adapter, 10);
            JourneyItem figure = from.item;
            string ownItem = ItemOf(to);
            Assert.AreEqual("player", ItemOf(from));
            Assert.AreEqual("step", KindOf(ItemOf(At(adapter, 7))));
            Assert.AreEqual("step", KindOf(ItemOf(At(adapter, 8))));
            TestHost.DrivenFrameLoop(10, Frame);
            Assert.AreEqual(0, tapped.Count, "still flying after half a second");
            for (int i = 0; i < 20 && tapped.Count == 0; ++i)
                TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(1, tapped.Count, "the handler hears the arrival once");
            Assert.AreSame(to, tapped[0]);
            Assert.AreEqual(ownItem, itemsWhenTapped[0].Replace("(Clone)", ""), "the handler still sees the destination's item");
            Assert.AreSame(figure, to.item, "the figure now stands on the destination");
            Assert.IsNull(from.item);
            Assert.AreSame(to.itemAnchor, figure.transform.parent, "re-parented under the destination's anchor");
            Assert.AreEqual(10, adapter.currentPosition);
            Assert.AreEqual(7, adapter.previousPosition);
            Assert.AreEqual(1, adapter.mode);
            TestHost.DrivenFrameLoop(30, Frame);
            Assert.AreEqual(1, tapped.Count, "no second arrival");
        }

        [Test]
        public void StartLastAndRebuiltPositions()
        {
            JourneyRoadAdapter adapter = Road();
            adapter.ShowProgress(0, 2, 1);
            Assert.AreEqual(-1, adapter.GetItem(0), "position 0's view type");
            JourneyRoadCell start = (JourneyRoadCell)adapter.CreateView(null, 0);
            Assert.AreEqual(startPiece.name + "(Clone)", start.Item.name, "position 0 uses the start piece");

            // A milestone position made the last one shows the end marker and no item.
            adapter.count = 2 * StepLength + 1;
            JourneyRoadCell end = (JourneyRoadCell)adapter.CreateView(null, 2 * StepLength);
            Assert.IsNull(end.Road.item);
            Assert.IsTrue(end.Road.endMarker.activeSelf);
            Assert.IsFalse(end.Road.rankPanel.activeSelf);

            adapter.count = JourneyRoadAdapter.Unbounded;
            for (int p = 3; p < 30; ++p)
            {
                object type = adapter.GetItem(p);
                JourneyRoadCell first = (JourneyRoadCell)adapter.CreateView(null, p);
                string firstItem = ItemOf(first.Road);
                NerraEngine.Random.Range(0, 1000);
                JourneyRoadCell second = (JourneyRoadCell)adapter.CreateView(null, p);
                Assert.AreEqual(type, adapter.GetItem(p), "view type of " + p);
                Assert.AreEqual(first.Item.name, second.Item.name, "piece of " + p);
                Assert.AreEqual(firstItem, ItemOf(second.Road), "item of " + p);
                int index = (int)type;
                GameObject expected = p % 2 != 0 ? oddPieces[index] : evenPieces[index - oddPieces.Count];
                Assert.AreEqual(expected.name + "(Clone)", first.Item.name, "the view type names the piece of " + p);
            }
        }

        [Test]
        public void DecorationsAreSeededByPosition()
        {
            List<GameObject> pieces = new List<GameObject>();
            for (int i = 0; i < 3; ++i)
            {
                GameObject go = Make("decoration " + i, root);
                go.SetActive(false);
                go.AddComponent<UIWidget>().SetSize(50 + 10 * i, 80);
                go.AddComponent<JourneyDecorationPiece>();
                pieces.Add(go);
            }
            RandomPieceAdapter decorations = new RandomPieceAdapter(pieces);
            Assert.AreEqual(int.MaxValue, decorations.Count());
            for (int p = 0; p < 20; ++p)
            {
                int type = (int)decorations.GetItem(p);
                RandomPieceCell cell = (RandomPieceCell)decorations.CreateView(null, p);
                Assert.AreEqual(pieces[type].name + "(Clone)", cell.Item.name, "position " + p);
                cell.CalculateSize(true);
                Assert.AreEqual(50 + 10 * type, cell.Width, "width from the piece's widget");
                NerraEngine.Object.Destroy(cell.Item);
            }
            int changes = 0;
            decorations.Changed = () => ++changes;
            decorations.NotifyDataChanged();
            Assert.AreEqual(1, changes);
        }
    }
}
