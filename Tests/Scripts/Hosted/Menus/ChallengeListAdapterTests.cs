using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;
using Entry = GameSelectionChallenges.ChallengeObject;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The challenge list's source over rows of the shipped row prefab (120 high closed, 320 open) in a list
    // view of clip 300 x 400, rows 10 apart. Its challenges' opponents are this fixture's own, so the seen marks
    // it leaves touch no other test; TearDown takes them out again.
    [TestFixture]
    public class ChallengeListAdapterTests : UICameraSceneFixture
    {
        RecyclingList list;
        GameObject template;
        readonly string run = Guid.NewGuid().ToString("N");
        readonly List<Challenge> made = new List<Challenge>();

        [SetUp]
        public void BuildList()
        {
            a.SetActive(false);
            b.SetActive(false);
            Transform root = Make("UI root", null).transform;
            root.gameObject.AddComponent<UIPanel>();
            list = SampleListDemo.MakeList("Challenges", root, new Vector3(-150, 150, 0), new Vector4(0, 0, 300, 400), 0);
            template = UITools.AddChild(root.gameObject, PrefabLoader.LoadPrefab("ChallengeRow", 3));
            template.SetActive(false);
            GameUtils.SetLayerRecursively(template, root.gameObject.layer);
            // The rows' slides run on the game's clock, which the fixture keeps still.
            Time.timeScale = 1;
        }

        [TearDown]
        public void ForgetTheMarks()
        {
            foreach (Challenge challenge in made)
                ChallengeBadges.Seen[challenge.Category].Remove(challenge.Participant.UserId);
            made.Clear();
            GameSelectionChallengeRow.rowPrefab = null;
        }

        Challenge Make(string id, int status, int opponent)
        {
            Challenge challenge = new Challenge(id, (ChallengeStatus)status,
                new ChallengeOpponent(run + "-" + opponent, "P" + opponent, opponent), null, null);
            made.Add(challenge);
            return challenge;
        }

        ChallengeListAdapter Adapter(params Challenge[] challenges)
        {
            ChallengeListAdapter adapter = new ChallengeListAdapter(null, template, list, null);
            adapter.SetItems(Entry.CreateList(challenges.ToList(), adapter));
            return adapter;
        }

        static GameSelectionChallengeRow RowOf(Container cell)
        {
            return (GameSelectionChallengeRow)cell.View;
        }

        [Test]
        public void ACellIsMeasuredWhenMadeAndAgainOnlyAfterABindingThatChangedItsSize()
        {
            ChallengeListAdapter adapter = Adapter(Make("c0", 2, 0), Make("c1", 0, 1), Make("c2", -4, 2), Make("c3", 1, 3));
            ChallengeCell cell = adapter.FillCell(null, 0);
            GameSelectionChallengeRow row = RowOf(cell);
            Assert.AreSame(cell.Item.GetComponent<GameSelectionChallengeRow>(), row);
            Assert.AreSame(list, row.list);
            Assert.AreSame(adapter.listViewPart, row.scrollPanel);
            Assert.IsNotNull(adapter.listViewPart);
            Assert.IsTrue(cell.SizeKnown);
            Assert.AreEqual(420f, cell.Width);
            Assert.AreEqual(120f, cell.Height);
            Assert.AreEqual("0_Two", cell.Item.name);

            // Bound again with the size unchanged: the old measure stays.
            cell.Height = 1;
            Assert.AreSame(cell, adapter.FillCell(cell, 1));
            cell.CalculateSize(true);
            Assert.AreEqual(1f, cell.Height, "not measured again");
            Assert.AreEqual("1_Zero", cell.Item.name);

            // An open entry opens the row: measured on this fill.
            adapter.GetItems()[2].SetSelected(true);
            adapter.FillCell(cell, 2);
            Assert.IsFalse(cell.SizeKnown);
            cell.CalculateSize(true);
            Assert.AreEqual(320f, cell.Height);
            Assert.AreEqual("2_Minus4", cell.Item.name);

            // index, last row behaviour enabled (odd and last)
            foreach (int[] entry in new[] { new[] { 3, 1 }, new[] { 1, 0 }, new[] { 0, 0 }, new[] { 2, 0 } })
            {
                adapter.FillCell(cell, entry[0]);
                Assert.AreEqual(entry[1] == 1, row.lastRowBehaviour.enabled, "index " + entry[0]);
                Assert.AreEqual(entry[0], row.rowIndex);
            }
            Assert.AreEqual("3_One", adapter.FillCell(cell, 3).Item.name);
        }

        [Test]
        public void TheNewMarkerShowsUntilTheFirstFillAndNeverForTheTutorialsChallenge()
        {
            ChallengeListAdapter adapter = Adapter(Make("c0", 2, 0), Make(TutorialChallengeManager.TutorialChallengeId, 2, 1));
            ChallengeCell cell = adapter.FillCell(null, 0);
            GameSelectionChallengeRow row = RowOf(cell);
            Assert.IsTrue(row.marker.activeSelf, "new");
            adapter.FillCell(cell, 0);
            Assert.IsFalse(row.marker.activeSelf, "marked on the first fill");
            adapter.FillCell(cell, 1);
            Assert.IsFalse(row.marker.activeSelf, "the tutorial's challenge");

            // A changed status is new again.
            adapter.GetItems()[0].GetChallenge().Status = ChallengeStatus.Four;
            adapter.FillCell(cell, 0);
            Assert.IsTrue(row.marker.activeSelf, "a new status");
        }

        [Test]
        public void AfterTheTopChallengeGoesTheNextListedOneStaysWhereItWasOnScreen()
        {
            ChallengeListAdapter adapter = Adapter(Enumerable.Range(0, 8).Select(i => Make("c" + i, 2, i)).ToArray());
            list.SetSource(adapter);
            EndFrame();
            // Row 2 at the top of the view, 10 above it.
            list.transform.localPosition = new Vector3(0, 270, 0);
            list.Panel.SetOffset(list.Panel.clipOffset.x, -270);
            EndFrame();
            Container top = list.VisibleSlots()[0];
            Assert.AreEqual(2, top.DataIndex);
            Container next = list.VisibleSlots()[1];
            float nextY = next.ItemTransform.position.y;
            int roots = UITools.FindAllOfType<UIScaleRoot>().Length;

            adapter.GetItems()[2].RequestRemoval();
            for (int i = 0; i < 40 && adapter.Count() == 8; ++i)
                EndFrame();
            Assert.AreEqual(7, adapter.Count());
            Container kept = list.VisibleSlots().First(c => RowOf(c).GetChallengeObject().GetChallenge().Id == "c3");
            Assert.AreEqual(2, kept.DataIndex);
            Assert.AreEqual(nextY, kept.ItemTransform.position.y, 1e-3f, "c3 where it was");
            EndFrame();
            Assert.AreEqual(roots, UITools.FindAllOfType<UIScaleRoot>().Length, "the rows laid out again made no UI root");
        }

        [Test]
        public void WithNoVisibleCellsARefreshLaysTheListOutFromTheTop()
        {
            ChallengeListAdapter adapter = Adapter();
            list.SetSource(adapter);
            EndFrame();
            Assert.AreEqual(0, list.VisibleSlots().Count);
            adapter.SetItems(Entry.CreateList(new List<Challenge> { Make("c0", 2, 0), Make("c1", 0, 1) }, adapter));
            adapter.Refresh();
            Assert.AreEqual(new[] { 0, 1 }, list.VisibleSlots().Select(c => c.DataIndex).ToArray());
            Assert.AreEqual(0f, list.VisibleSlots()[0].StartY);
            Assert.AreEqual(0f, list.transform.localPosition.y);
        }
    }
}
