using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Vintar.Common;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The gear row of GearRow.prefab over a fighter with a level 1 and 2 head and hands item and a level 1 item
    // for feet and outfit, its buttons touched by a finger on the shell's surface.
    [TestFixture]
    public class GearItemTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> hidden = new List<Camera>();
        GameObject root;
        GearItem item;
        GearScreenState state;
        CharacterInformation fighter;
        readonly List<string> reports = new List<string>();

        static GearData Item(int id, GearType slot, int level)
        {
            GearData data = new GearData(id, "Gear " + id, "Icon" + id);
            data.Offer = new GearOffer(id, slot, 100 + id, id % 10 + 1, level);
            return data;
        }

        [SetUp]
        public void MakeRow()
        {
            ShellSurface.Use();
            TestInput.Reset();
            foreach (Camera camera in UITools.FindAllOfType<Camera>())
            {
                if (camera.enabled)
                {
                    camera.enabled = false;
                    hidden.Add(camera);
                }
            }
            CharacterData data = new CharacterData();
            data.Gears = new List<GearData>
            {
                Item(10, GearType.Head, 1), Item(11, GearType.Head, 2), Item(20, GearType.Hands, 1),
                Item(21, GearType.Hands, 2), Item(30, GearType.Feet, 1), Item(40, GearType.Outfit, 1),
            };
            fighter = new CharacterInformation();
            fighter.characterData = data;
            root = MakeCopy(true);
            item = root.transform.Find("List/Row").GetComponent<GearItem>();
            state = new GearScreenState();
            state.list = root.transform.Find("List").GetComponent<RecyclingList>();
            state.character = fighter;
            item.Init(state);
            item.onButton = (gear, type) => reports.Add(gear.Id + " " + type);
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            Clock.Settle();
            Clock.RunFor(0.25f);
        }

        // A copy of the prefab whose list clips to 600 x 600 about its centre and scrolls vertically; with a
        // source, the list finds its scroll area as it does for the gear screen.
        GameObject MakeCopy(bool withSource)
        {
            GameObject copy = TestPrefabs.Instantiate("GearRow.prefab", "GearRow", 11);
            made.Add(copy);
            GameObject list = copy.transform.Find("List").gameObject;
            UIPanel panel = list.GetComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.clipSoftness = Vector2.zero;
            panel.clipRegion = new Vector4(0, 0, 600, 600);
            list.GetComponent<UIScrollArea>().axes = UIScrollArea.Movement.Vertical;
            if (withSource)
                list.GetComponent<RecyclingList>().SetSource(new ListItemSource<GearData>(new List<GearData>()));
            return copy;
        }

        [TearDown]
        public void DropRow()
        {
            GameTouches.ReleaseAll();
            UICamera.touchPointers.Clear();
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (Camera camera in hidden)
            {
                if (camera != null)
                    camera.enabled = true;
            }
            hidden.Clear();
            reports.Clear();
            ShellSurface.Restore();
        }

        GameObject Part(string path)
        {
            return root.transform.Find("List/Row/" + path).gameObject;
        }

        string Sprite(string path)
        {
            return Part(path).GetComponent<UISpriteWidget>().spriteName;
        }

        string Text(string path)
        {
            return Part(path).GetComponent<UITextWidget>().text;
        }

        Gear Own(int id)
        {
            Gear gear = new Gear(id, fighter.characterData);
            fighter.ownedGear.Add(gear);
            return gear;
        }

        [Test]
        public void InitSetsTheCaptions()
        {
            Assert.AreEqual(LocalizedText.Get(TextId.GearPriceCaption), Text("Caption1"));
            Assert.AreEqual(LocalizedText.Get(TextId.GearBonusCaption), Text("Caption2"));
        }

        [Test]
        public void GearNotOwnedIsLockedBehindTheLevelBelowOfItsOwnSlot()
        {
            // shown id, owned ids (99: a gear the fighter's data does not know), selected id (0 none), locked, type
            object[][] cases =
            {
                new object[] { 10, new int[0], 0, false, GearItem.ButtonType.Select },
                new object[] { 10, new int[0], 10, false, GearItem.ButtonType.Selected },
                new object[] { 10, new int[0], 20, false, GearItem.ButtonType.Select },
                new object[] { 11, new int[0], 0, true, GearItem.ButtonType.Select },
                new object[] { 11, new[] { 20 }, 0, true, GearItem.ButtonType.Select },
                new object[] { 11, new[] { 21 }, 0, true, GearItem.ButtonType.Select },
                new object[] { 11, new[] { 99 }, 0, true, GearItem.ButtonType.Select },
                new object[] { 11, new[] { 99, 10 }, 0, false, GearItem.ButtonType.Select },
                new object[] { 11, new[] { 10 }, 0, false, GearItem.ButtonType.Select },
                new object[] { 11, new[] { 10 }, 11, false, GearItem.ButtonType.Selected },
                new object[] { 21, new[] { 10, 11 }, 0, true, GearItem.ButtonType.Select },
                new object[] { 21, new[] { 20 }, 0, false, GearItem.ButtonType.Select },
            };
            foreach (object[] c in cases)
            {
                int shown = (int)c[0];
                int[] owned = (int[])c[1];
                int selected = (int)c[2];
                bool locked = (bool)c[3];
                GearItem.ButtonType type = (GearItem.ButtonType)c[4];
                string what = "gear " + shown + " owning [" + string.Join(",", Array.ConvertAll(owned, o => o.ToString())) +
                    "] selected " + selected;
                fighter.ownedGear.Clear();
                foreach (int id in owned)
                    Own(id);
                state.selectedGear = selected != 0 ? new Gear(selected, fighter.characterData) : null;
                GearData data = fighter.characterData.FindGear(shown);
                item.SetGear(data);
                Assert.AreEqual(!locked, Part("Available").activeSelf, what);
                Assert.AreEqual(!locked, Part("Buy").activeSelf, what);
                Assert.AreEqual(locked, Part("Locked").activeSelf, what);
                Assert.IsFalse(Part("Action").activeSelf, what);
                Assert.AreEqual(type, item.buttonType, what);
                bool selectedRow = type == GearItem.ButtonType.Selected;
                Assert.AreEqual(selectedRow ? "GearSelected" : "GearActive", Sprite("Action/ButtonBack"), what);
                Assert.AreEqual(!selectedRow, Part("Action/Enabler").GetComponent<EmptyBehaviour>().enabled, what);
                Assert.AreSame(data, item.gear.Data, what);
                CollectionAssert.DoesNotContain(fighter.ownedGear, item.gear, what + ": a new gear");
                Assert.AreEqual((100 + shown).ToString(), Text("Price"), what);
                Assert.AreEqual("Icon" + shown, Sprite("Icon"), what);
                Assert.AreEqual("Gear " + shown, Text("Name"), what);
                Assert.AreEqual("+" + (shown % 10 + 1), Text("Bonus"), what);
            }
        }

        [Test]
        public void OwnedGearIsEquippedOnlyWhenItsSlotHoldsIt()
        {
            int[] ids = { 10, 20, 30, 40 };
            Action<Gear>[] setters = { fighter.SetGearSlot0, fighter.SetGearSlot1, fighter.SetGearSlot2, fighter.SetGearSlot3 };
            for (int slot = 0; slot < 4; ++slot)
            {
                string what = "slot " + slot;
                fighter.ownedGear.Clear();
                fighter.gear.Clear();
                // Some other owned gear first: the row takes the owned one of its id.
                Own(11);
                Gear mine = Own(ids[slot]);
                setters[slot](mine);
                item.SetGear(fighter.characterData.FindGear(ids[slot]));
                Assert.AreSame(mine, item.gear, what);
                Assert.AreEqual(GearItem.ButtonType.Equipped, item.buttonType, what);
                Assert.IsFalse(Part("Action/Enabler").GetComponent<EmptyBehaviour>().enabled, what);
                Assert.AreEqual("GearEquipped", Sprite("Action/ButtonBack"), what);
                SpriteSwapButton swap = Part("Action").GetComponent<SpriteSwapButton>();
                Assert.AreEqual("WornUp", swap.GetNormalSprite(), what);
                Assert.AreEqual("WornDown", swap.GetPressedSprite(), what);
                Assert.AreEqual("WornUp", Sprite("Action"), what + ": released, the normal sprite");
                Assert.AreEqual(LocalizedText.Get(TextId.GearEquipped), Text("Action/ButtonLabel"), what);
                Assert.IsTrue(Part("Action").activeSelf, what);
                Assert.IsFalse(Part("Buy").activeSelf || Part("Available").activeSelf || Part("Locked").activeSelf, what);

                // The same gear while its slot is empty, then while another gear fills it.
                foreach (Gear inSlot in new Gear[] { null, fighter.ownedGear[0] })
                {
                    string worn = what + (inSlot == null ? ", slot empty" : ", slot holds another");
                    setters[slot](inSlot);
                    item.SetGear(fighter.characterData.FindGear(ids[slot]));
                    Assert.AreEqual(GearItem.ButtonType.Equip, item.buttonType, worn);
                    Assert.IsTrue(Part("Action/Enabler").GetComponent<EmptyBehaviour>().enabled, worn);
                    Assert.AreEqual("GearActive", Sprite("Action/ButtonBack"), worn);
                    Assert.AreEqual("EquipUp", swap.GetNormalSprite(), worn);
                    Assert.AreEqual("EquipDown", swap.GetPressedSprite(), worn);
                    Assert.AreEqual(LocalizedText.Get(TextId.GearEquip), Text("Action/ButtonLabel"), worn);
                }
            }
        }

        [Test]
        public void ThePriceSitsBesideItsIconAboutTheCentre()
        {
            item.SetGear(fighter.characterData.FindGear(10));
            Assert.AreEqual(40, Part("Price").GetComponent<UIWidget>().width);
            Assert.AreEqual(21, Part("PriceIcon").GetComponent<UIWidget>().width);
            Assert.AreEqual(new Vector3(30, 7, 3), Part("Price").transform.localPosition, "(40 + 21) / 2 in integers");
            Assert.AreEqual(new Vector3(-30, 7, 3), Part("PriceIcon").transform.localPosition);
        }

        [Test]
        public void ClicksReportTheGearWithBuyFromTheBuyButtonAndTheRowsActionElsewhere()
        {
            item.SetGear(fighter.characterData.FindGear(10));
            GameTouches.Tap(Part("Buy"));
            GameTouches.Tap(Part("RowButton"));
            item.buttonType = GearItem.ButtonType.Equipped;
            GameTouches.Tap(Part("Buy"));
            GameTouches.Tap(Part("RowButton"));
            item.OnButtonClicked(Part("Name"));
            Assert.AreEqual("10 Buy | 10 Select | 10 Buy | 10 Equipped", string.Join(" | ", reports.ToArray()));

            reports.Clear();
            Gear mine = Own(20);
            item.SetGear(fighter.characterData.FindGear(20));
            GameTouches.Tap(Part("Action"));
            Assert.AreEqual("20 Equip", string.Join(" | ", reports.ToArray()));
            Assert.AreSame(mine, item.gear);
        }

        [Test]
        public void ClicksWithoutAHandlerDoNothing()
        {
            item.onButton = null;
            int heard = 0;
            UIInputHooks.FindOrAdd(Part("Buy")).onSignal2 += go => ++heard;
            UIInputHooks.FindOrAdd(Part("RowButton")).onSignal2 += go => ++heard;
            item.SetGear(fighter.characterData.FindGear(10));
            GameTouches.Tap(Part("Buy"));
            GameTouches.Tap(Part("RowButton"));
            Assert.AreEqual(2, heard, "both clicks came");
            CollectionAssert.IsEmpty(reports);
            item.SetCallback((gear, type) => reports.Add("set " + type));
            GameTouches.Tap(Part("RowButton"));
            CollectionAssert.AreEqual(new[] { "set Select" }, reports);
        }

        [Test]
        public void ButtonsScrollTheListOnlyWhenItHasAScrollArea()
        {
            item.SetGear(fighter.characterData.FindGear(10));
            Transform list = root.transform.Find("List");
            UIScrollArea area = list.GetComponent<UIScrollArea>();
            int began = 0;
            area.onDragBegan = () => ++began;
            float y = list.localPosition.y;
            GameTouches.Press(Part("RowButton"));
            GameTouches.MoveBy(0, 60);
            GameTouches.MoveBy(0, 30);
            Assert.AreEqual(1, began);
            Assert.Greater(list.localPosition.y, y + 10, "the list follows the finger up");
            GameTouches.Release();
            CollectionAssert.IsEmpty(reports, "a drag is no click");

            // A row whose list has no scroll area yet hooks the clicks only.
            root.SetActive(false);
            GameObject other = MakeCopy(false);
            GearItem bare = other.transform.Find("List/Row").GetComponent<GearItem>();
            GearScreenState unscrolled = new GearScreenState();
            unscrolled.list = other.transform.Find("List").GetComponent<RecyclingList>();
            unscrolled.character = fighter;
            Assert.IsNull(unscrolled.list.Scroller);
            bare.Init(unscrolled);
            foreach (string button in new[] { "Buy", "RowButton" })
            {
                UIInputHooks hooks = other.transform.Find("List/Row/" + button).GetComponent<UIInputHooks>();
                Assert.IsNotNull(hooks.onSignal2, button);
                Assert.IsNull(hooks.onPressed, button);
                Assert.IsNull(hooks.onDragDelta, button);
            }
        }
    }
}
