using System;
using System.Collections.Generic;
using NUnit.Framework;
using Entry = GameSelectionChallenges.ChallengeObject;

namespace Nerra.Tests.Scripts.Menus
{
    // Entries over an adapter without a list view; the adapter's refresh is heard on its change hook, where a
    // list view that takes the adapter listens.
    [TestFixture]
    public class ChallengeObjectTests
    {
        ChallengeListAdapter owner;
        int refreshes;
        readonly List<string> heard = new List<string>();

        static Challenge Challenge(string id, ChallengeStatus status, ChallengeCategory category)
        {
            return new Challenge(id, status, new ChallengeOpponent("u-" + id, "N" + id, 3), null, category);
        }

        [SetUp]
        public void AnAdapter()
        {
            owner = new ChallengeListAdapter(new List<Entry>(), null, null, null);
            refreshes = 0;
            owner.Changed = () => ++refreshes;
            heard.Clear();
        }

        [Test]
        public void ANewEntryIsNeitherSelectedNorLoadingAndRaisesOnlyWhenHandled()
        {
            Challenge c = Challenge("a", ChallengeStatus.One, ChallengeCategory.First);
            Entry entry = new Entry(c, owner);
            Assert.IsFalse(entry.IsSelected());
            Assert.IsFalse(entry.IsLoading());
            Assert.AreSame(c, entry.GetChallenge());
            Assert.AreSame(owner, entry.GetOwner());

            entry.SetSelected(true);
            entry.SetLoading(true);
            Assert.IsTrue(entry.IsSelected(), "stored without handlers");
            Assert.IsTrue(entry.IsLoading());

            Action<bool> onSelected = v => heard.Add("selected " + v);
            entry.SelectedChanged += onSelected;
            entry.LoadingChanged += v => heard.Add("loading " + v + " " + entry.IsLoading());
            entry.SetSelected(false);
            entry.SetLoading(false);
            entry.SelectedChanged -= onSelected;
            entry.SetSelected(true);
            CollectionAssert.AreEqual(new[] { "selected False", "loading False False" }, heard,
                "raised after storing, and no more once removed");
            Assert.IsTrue(entry.IsSelected());
        }

        [Test]
        public void ReplacingMakesTheSnapshotOnlyForListeners()
        {
            Challenge first = Challenge("a", ChallengeStatus.One, ChallengeCategory.First);
            Challenge second = Challenge("b", ChallengeStatus.Two, ChallengeCategory.First);
            Challenge third = Challenge("c", ChallengeStatus.Two, ChallengeCategory.First);
            Entry entry = new Entry(first, owner);
            entry.SetSelected(true);
            entry.LoadingChanged += v => { };
            entry.SetLoading(true);

            entry.ReplaceChallenge(second);
            Assert.AreSame(second, entry.GetChallenge(), "without listeners only the challenge changes");

            List<Entry> snapshots = new List<Entry>();
            entry.ChallengeReplaced += old =>
            {
                snapshots.Add(old);
                Assert.AreSame(third, entry.GetChallenge(), "the entry holds the new challenge when raised");
            };
            entry.ReplaceChallenge(third);
            Assert.AreEqual(1, snapshots.Count);
            Entry snapshot = snapshots[0];
            Assert.AreNotSame(entry, snapshot);
            Assert.AreSame(second, snapshot.GetChallenge());
            Assert.AreSame(owner, snapshot.GetOwner());
            Assert.IsTrue(snapshot.IsSelected());
            Assert.IsFalse(snapshot.IsLoading(), "only challenge, owner and selected are carried");
        }

        [Test]
        public void RemovalWithAndWithoutListeners()
        {
            List<Entry> items = Entry.CreateList(new List<Challenge>
            {
                Challenge("a", ChallengeStatus.One, ChallengeCategory.First),
                Challenge("b", ChallengeStatus.One, ChallengeCategory.First),
                Challenge("c", ChallengeStatus.One, ChallengeCategory.First),
            }, owner);
            owner.SetItems(items);
            Entry a = owner.GetItems()[0];
            Entry b = owner.GetItems()[1];

            a.RequestRemoval();
            Assert.AreEqual(2, owner.Count(), "without listeners it goes at once");
            CollectionAssert.DoesNotContain(owner.GetItems(), a);
            Assert.AreEqual(1, refreshes);

            Action removal = null;
            b.RemovalRequested += (which, remove) =>
            {
                Assert.AreSame(b, which);
                removal = remove;
            };
            b.RequestRemoval();
            Assert.IsNotNull(removal);
            Assert.AreEqual(2, owner.Count(), "the listener decides when");
            Assert.AreEqual(1, refreshes);
            removal();
            Assert.AreEqual(1, owner.Count());
            Assert.AreEqual("c", owner.GetItems()[0].GetChallenge().Id);
            Assert.AreEqual(2, refreshes);
        }

        [Test]
        public void CreateListKeepsTheOrderAndTheOwner()
        {
            List<Challenge> challenges = new List<Challenge>
            {
                Challenge("z", ChallengeStatus.Two, ChallengeCategory.Second),
                Challenge("y", ChallengeStatus.One, ChallengeCategory.First),
                Challenge("x", ChallengeStatus.Two, ChallengeCategory.First),
            };
            List<Entry> list = Entry.CreateList(challenges, owner);
            Assert.AreEqual(3, list.Count);
            Assert.AreEqual(3, list.Capacity);
            for (int i = 0; i < 3; ++i)
            {
                Assert.AreSame(challenges[i], list[i].GetChallenge());
                Assert.AreSame(owner, list[i].GetOwner());
                Assert.IsFalse(list[i].IsSelected());
            }
            Assert.AreEqual(0, Entry.CreateList(new List<Challenge>(), owner).Count);
        }

        [Test]
        public void TheOrderIsTheChallengesAndAMissingChallengeFails()
        {
            List<Challenge> challenges = new List<Challenge>
            {
                Challenge("z", ChallengeStatus.Two, ChallengeCategory.Second),
                Challenge("y", ChallengeStatus.One, ChallengeCategory.First),
                Challenge("x", ChallengeStatus.Two, ChallengeCategory.First),
            };
            List<Entry> list = Entry.CreateList(challenges, owner);
            list.Sort();
            List<Challenge> sorted = new List<Challenge>(challenges);
            sorted.Sort();
            for (int i = 0; i < 3; ++i)
                Assert.AreSame(sorted[i], list[i].GetChallenge());
            Assert.AreEqual(Math.Sign(challenges[0].CompareTo(challenges[1])),
                Math.Sign(new Entry(challenges[0], owner).CompareTo(new Entry(challenges[1], owner))));

            Entry empty = new Entry(null, owner);
            Assert.Throws<NullReferenceException>(() => empty.ToString());
            Assert.Throws<NullReferenceException>(() => empty.CompareTo(list[0]));
        }

        [Test]
        public void SettingTheAdaptersOwnListKeepsItsEntries()
        {
            List<Entry> items = Entry.CreateList(new List<Challenge>
            {
                Challenge("a", ChallengeStatus.One, ChallengeCategory.First),
            }, owner);
            owner.SetItems(items);
            owner.SetItems(owner.GetItems());
            Assert.AreEqual(1, owner.Count());
            owner.SetItems(null);
            Assert.AreEqual(0, owner.Count());
        }
    }
}
