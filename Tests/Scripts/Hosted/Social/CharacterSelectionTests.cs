using System;
using System.Collections.Generic;
using System.Linq;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tools.GameServer;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The character in use, its gear changes and the selection requests against the game-server stand-in.
    [TestFixture]
    public class CharacterSelectionTests
    {
        const string GearLine = "POST /users/u-1/characters/c-9/gear";
        const string SaveLine = "PUT /users/u-1/equipped-gear";
        const string SelectLine = "PUT /users/u-1/selected-character";
        const string AddLine = "POST /users/u-1/characters/";

        GameDataSnapshot snapshot;
        GameServerStandIn server;
        UserInformation savedUser;
        CharacterInformation savedCurrent, savedConfirmed;
        CharacterInformation fighter;
        CharacterData data;
        readonly List<string> seen = new List<string>();
        Action<CharacterInformation> onCurrent, onConfirmed, onGear;

        [SetUp]
        public void SetUp()
        {
            snapshot = new GameDataSnapshot();
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            savedUser = UserManager.CurrentUser;
            savedCurrent = CharacterSelection.Current;
            savedConfirmed = CharacterSelection.Confirmed;
            CharacterSelection.DirtyCharacters.Clear();
            data = CharacterDatabase.Get()[CharacterType.Fighter3];
            fighter = new CharacterInformation { id = "c-9", characterData = data };
            UserManager.CurrentUser = new UserInformation("u-1", "Kai", "", 1000, new List<CharacterInformation> { fighter },
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 0, new List<ExtendedTutorialManager.Tips>(), false);
            CharacterSelection.Current = fighter;
            CharacterSelection.Confirmed = null;
            server = new GameServerStandIn();
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            DataParser.ServerUrl = server.Address;
            seen.Clear();
            onCurrent = c => seen.Add("current " + (c == null ? "null" : c.id));
            onConfirmed = c => seen.Add("confirmed " + (c == null ? "null" : c.id));
            onGear = c => seen.Add("gear " + (c == null ? "null" : c.id));
            CharacterSelection.CurrentChanged += onCurrent;
            CharacterSelection.SelectionConfirmed += onConfirmed;
            CharacterSelection.GearChanged += onGear;
        }

        [TearDown]
        public void TearDown()
        {
            CharacterSelection.CurrentChanged -= onCurrent;
            CharacterSelection.SelectionConfirmed -= onConfirmed;
            CharacterSelection.GearChanged -= onGear;
            server.Dispose();
            DataParser.ServerUrl = string.Empty;
            CharacterSelection.DirtyCharacters.Clear();
            CharacterSelection.Current = savedCurrent;
            CharacterSelection.Confirmed = savedConfirmed;
            UserManager.CurrentUser = savedUser;
            snapshot.Dispose();
        }

        Gear GearOf(GearType slot)
        {
            GearData gear = data.Gears.First(g => g.Offer != null && g.Offer.Slot == slot);
            return new Gear(gear.Id, data);
        }

        static void Until(Func<bool> done, string what)
        {
            for (int i = 0; i < 6000 && !done(); ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.001f);
                if (!done())
                    Thread.Sleep(2);
            }
            TestHost.DrivenFrameLoop(2, 0.001f);
            Assert.IsTrue(done(), what);
        }

        [Test]
        public void GearChangesMarkTheCharacterOnceAndASaveClearsThem()
        {
            CharacterInformation other = new CharacterInformation { id = "c-8", characterData = data };
            Gear head = GearOf(GearType.Head), hands = GearOf(GearType.Hands);
            fighter.SetGearSlot0(head);

            Assert.AreSame(fighter, CharacterSelection.UnequipGear(3));
            Assert.AreSame(fighter, CharacterSelection.UnequipGear(-1));
            Assert.IsEmpty(CharacterSelection.DirtyCharacters, "slot 3 and unknown types are not emptied");
            Assert.AreSame(head, fighter.GetGearSlot0());

            int calls = 0;
            DownloadResult result = null;
            CharacterInformation passed = null;
            CharacterSelection.SaveGear((r, c) => { ++calls; result = r; passed = c; });
            Assert.AreEqual(1, calls, "answered in the call");
            Assert.AreSame(DownloadResult.Success, result);
            Assert.AreSame(fighter, passed);
            Assert.IsEmpty(server.Lines);

            Assert.AreSame(fighter, CharacterSelection.EquipGear(hands));
            Assert.AreSame(fighter, CharacterSelection.UnequipGear(0));
            CharacterSelection.Current = other;
            CharacterSelection.EquipGear(head);
            Assert.AreSame(hands, fighter.GetGearSlot1());
            Assert.IsNull(fighter.GetGearSlot0());
            Assert.AreSame(head, other.GetGearSlot0());
            Assert.AreEqual(new[] { fighter, other }, CharacterSelection.DirtyCharacters.ToArray());

            // A failed save keeps the list for the next attempt.
            calls = 0;
            CharacterSelection.SaveGear((r, c) => { ++calls; result = r; passed = c; });
            Until(() => calls > 0, "the failed save");
            Assert.AreNotEqual(DownloadResult.Success, result);
            Assert.AreEqual(2, CharacterSelection.DirtyCharacters.Count);
            Assert.IsEmpty(seen);

            server.SetAnswer("PUT", "/users/u-1/equipped-gear", StandInAnswer.Ok(""));
            calls = 0;
            passed = fighter;
            CharacterSelection.SaveGear((r, c) => { ++calls; result = r; passed = c; });
            Until(() => calls > 0, "the save");
            Assert.AreEqual(1, calls);
            Assert.IsTrue(result == DownloadResult.Success, result.ToString());
            Assert.IsNull(passed, "a real save passes no character");
            Assert.IsEmpty(CharacterSelection.DirtyCharacters);
            Assert.AreEqual(new[] { "gear c-8" }, seen.ToArray());
            Assert.AreEqual(new[] { SaveLine, SaveLine }, server.Lines);
        }

        [Test]
        public void BuyingGearChangesOwnedGearBalanceAndSlotOnlyOnSuccess()
        {
            Gear hands = GearOf(GearType.Hands);
            int price = hands.Data.Offer.Price;
            Assert.Greater(price, 0);
            List<string> answers = new List<string>();
            Action<DownloadResult, Gear, CharacterInformation> callback =
                (r, g, c) => answers.Add((r == DownloadResult.Success) + " " + (g == hands) + " " + c.id);

            CharacterSelection.BuyGear(hands, fighter, callback);
            Until(() => answers.Count > 0, "the failed purchase");
            Assert.AreEqual(new[] { "False True c-9" }, answers.ToArray());
            Assert.AreEqual(1000, UserManager.CurrentUser.coins);
            Assert.IsEmpty(fighter.ownedGear);
            Assert.IsNull(fighter.GetGearSlot1());
            Assert.IsEmpty(CharacterSelection.DirtyCharacters);
            Assert.IsEmpty(seen);

            server.SetAnswer("POST", "/users/u-1/characters/c-9/gear", StandInAnswer.Ok(""));
            answers.Clear();
            CharacterSelection.BuyGear(hands, fighter, callback);
            Until(() => answers.Count > 0, "the purchase");
            Assert.AreEqual(new[] { "True True c-9" }, answers.ToArray());
            Assert.AreEqual(1000 - price, UserManager.CurrentUser.coins);
            Assert.AreEqual(new[] { hands }, fighter.ownedGear.ToArray());
            Assert.AreSame(hands, fighter.GetGearSlot1());
            Assert.AreEqual(new[] { fighter }, CharacterSelection.DirtyCharacters.ToArray());
            Assert.AreEqual(new[] { "gear c-9" }, seen.ToArray());
            Assert.AreEqual(new[] { GearLine, GearLine }, server.Lines);
        }

        [Test]
        public void SelectingTheConfirmedCharacterNeedsNoRequest()
        {
            CharacterInformation second = new CharacterInformation { id = "c-7", characterData = data };
            CharacterSelection.RaiseSelectionConfirmed(fighter);
            Assert.AreSame(fighter, CharacterSelection.Confirmed);
            Assert.AreSame(fighter, CharacterSelection.Current);
            CharacterSelection.Current = null;
            seen.Clear();

            CharacterInformation again = new CharacterInformation { id = "c-9", characterData = data };
            List<string> answers = new List<string>();
            CharacterSelection.SelectCharacter(again, (r, c) => answers.Add((r == DownloadResult.Success) + " " + (c == again)));
            Assert.AreEqual(new[] { "True True" }, answers.ToArray());
            Assert.AreEqual(new[] { "current c-9" }, seen.ToArray());
            Assert.AreSame(again, CharacterSelection.Current);
            Assert.IsEmpty(server.Lines);

            // Another character goes to the server; a failure confirms nothing.
            answers.Clear();
            seen.Clear();
            CharacterSelection.SelectCharacter(second, (r, c) => answers.Add((r == DownloadResult.Success) + " " + c.id));
            Until(() => answers.Count > 0, "the failed selection");
            Assert.AreEqual(new[] { "False c-9" }, answers.ToArray());
            Assert.AreSame(fighter, CharacterSelection.Confirmed);
            Assert.IsEmpty(seen);

            server.SetAnswer("PUT", "/users/u-1/selected-character", StandInAnswer.Ok(""));
            answers.Clear();
            CharacterSelection.SelectCharacter(second, (r, c) => answers.Add((r == DownloadResult.Success) + " " + c.id));
            Until(() => answers.Count > 0, "the selection");
            Assert.AreEqual(new[] { "True c-7" }, answers.ToArray());
            Assert.AreSame(second, CharacterSelection.Confirmed);
            // The class's own handler runs first and makes the confirmed character the one in use.
            Assert.AreEqual(new[] { "current c-7", "confirmed c-7" }, seen.ToArray());
            Assert.AreEqual(new[] { SelectLine, SelectLine }, server.Lines);
            Assert.AreEqual("\"c-7\"", server.Requests[1].BodyText);
        }

        [Test]
        public void AnAddedCharacterJoinsTheProfileAndIsSelected()
        {
            List<string> answers = new List<string>();
            CharacterSelection.AddCharacter(CharacterType.Fighter3, (r, c) => answers.Add((r == DownloadResult.Success) + " " + c.id));
            Until(() => answers.Count > 0, "the failed request");
            Assert.AreEqual(new[] { "False c-9" }, answers.ToArray());
            Assert.AreEqual(1, UserManager.CurrentUser.characters.Count);
            Assert.AreEqual(0, UserManager.CurrentUser.progressLevel);

            server.SetAnswer("POST", "/users/u-1/characters/",
                StandInAnswer.Ok(JsonCodec.Serialize(ServerAnswers.At(ServerAnswers.Object("user"), "characters", 0))));
            server.SetAnswer("PUT", "/users/u-1/selected-character", StandInAnswer.Ok(""));
            answers.Clear();
            CharacterSelection.AddCharacter(CharacterType.Fighter3, (r, c) => answers.Add((r == DownloadResult.Success) + " " + c.id));
            Until(() => answers.Count > 0, "the added character");
            Assert.AreEqual(new[] { "True c-1" }, answers.ToArray());
            Assert.AreEqual(new[] { "c-9", "c-1" }, UserManager.CurrentUser.characters.Select(c => c.id).ToArray());
            Assert.AreEqual(1, UserManager.CurrentUser.progressLevel, "step 0 becomes 1");
            Assert.AreEqual("c-1", CharacterSelection.Confirmed.id);
            Assert.AreEqual(new[] { AddLine, AddLine, SelectLine }, server.Lines);
            Assert.AreEqual("\"c-1\"", server.Requests[2].BodyText);
        }

        [Test]
        public void AnOwnedCharacterIsFoundByItsType()
        {
            CharacterInformation other = new CharacterInformation { id = "c-5", characterData = CharacterDatabase.Get()[CharacterType.Fighter2] };
            CharacterInformation twin = new CharacterInformation { id = "c-6", characterData = CharacterDatabase.Get()[CharacterType.Fighter2] };
            UserManager.CurrentUser.characters.Add(new CharacterInformation { id = "bare" });
            UserManager.CurrentUser.characters.Add(other);
            UserManager.CurrentUser.characters.Add(twin);
            Assert.IsTrue(CharacterSelection.SelectOwnedCharacter(CharacterType.Fighter2));
            Assert.AreSame(other, CharacterSelection.Current);
            Assert.IsFalse(CharacterSelection.SelectOwnedCharacter(CharacterType.Fighter1));
            Assert.AreSame(other, CharacterSelection.Current);
            Assert.AreEqual(new[] { "current c-5" }, seen.ToArray());
            Assert.IsEmpty(server.Lines);
        }
    }
}
