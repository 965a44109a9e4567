using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    [TestFixture]
    public class ContainerPoolTests : UISceneFixture
    {
        GameObject template;
        readonly List<Container> slots = new List<Container>();

        [SetUp]
        public void MakeTemplate()
        {
            template = Make("template", null);
            UIWidget widget = template.AddComponent<UIWidget>();
            widget.SetSize(40, 20);
        }

        // The clones are roots of their own: every one goes with the test.
        [TearDown]
        public void DropClones()
        {
            foreach (Container slot in slots)
            {
                if (slot.Item != null)
                    NerraEngine.Object.DestroyImmediate(slot.Item);
            }
            slots.Clear();
        }

        Container Slot(object kind)
        {
            Container slot = new Container(template);
            slot.SetKind(kind);
            slots.Add(slot);
            return slot;
        }

        [Test]
        public void TakingOutsideTheVisibleSlotsGivesNothing()
        {
            ContainerPool pool = new ContainerPool();
            Assert.IsNull(pool.TakeAt(0), "empty");
            Container a = Slot(0);
            Container b = Slot(0);
            pool.Add(a, true);
            pool.Add(b, false);
            Assert.IsNull(pool.TakeAt(-1));
            Assert.IsNull(pool.TakeAt(2));
            Assert.AreEqual(new[] { b, a }, pool.Visible.ToArray(), "a front insert goes first; nothing taken");
            Assert.AreSame(a, pool.TakeAt(1));
            Assert.AreEqual(new[] { b }, pool.Visible.ToArray());
        }

        [Test]
        public void TakingAKindNeverParkedGivesNothingAndMakesItsList()
        {
            ContainerPool pool = new ContainerPool();
            Assert.IsNull(pool.TakeParked(3));
            Assert.AreEqual(0, pool.Parked.Count, "nothing parked: no list made");
            Container a = Slot(1);
            Container b = Slot(1);
            pool.Park(a);
            pool.Park(b);
            Assert.IsNull(pool.TakeParked(2));
            Assert.AreEqual(0, pool.Parked[2].Count);
            Assert.AreSame(a, pool.TakeParked(1), "oldest first");
            Assert.AreSame(b, pool.TakeParked(1));
            Assert.IsNull(pool.TakeParked(1));
            // The null kind of a source is kind 0.
            Container c = Slot(null);
            pool.Park(c);
            Assert.AreSame(c, pool.TakeParked(0));
        }

        [Test]
        public void DestroyingAllTakesEveryKnownItemAndLeavesSlotsTakenOut()
        {
            ContainerPool pool = new ContainerPool();
            Container shown = Slot(0);
            Container parked = Slot(1);
            Container taken = Slot(0);
            pool.Add(shown, true);
            pool.Park(parked);
            pool.Park(taken);
            Assert.AreSame(taken, pool.TakeParked(0));
            pool.DestroyAll();
            Assert.AreEqual(0, pool.Visible.Count);
            Assert.AreEqual(0, pool.Parked.Count);
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.IsTrue(shown.Item == null, "a visible slot's item");
            Assert.IsTrue(parked.Item == null, "a parked slot's item");
            Assert.IsFalse(taken.Item == null, "a slot taken out keeps its item");
        }

        [Test]
        public void AParkedItemSitsAtTwiceTheScreenSize()
        {
            foreach (Vector2 size in new[] { new Vector2(400, 300), new Vector2(300, 400) })
            {
                TestGraphics.ResizeMainSurface((int)size.x, (int)size.y);
                ContainerPool pool = new ContainerPool();
                Container slot = Slot(0);
                Transform list = Make("list", null).transform;
                slot.SetParent(list);
                pool.Park(slot);
                Assert.AreEqual(new Vector3(Screen.width * 2, Screen.height * 2, 0), slot.ItemTransform.localPosition);
                Assert.AreEqual(size * 2, new Vector2(slot.ItemTransform.localPosition.x, slot.ItemTransform.localPosition.y));
                Assert.AreSame(list, slot.ItemTransform.parent, "still under the list");
            }
        }

        [Test]
        public void ParentScaleAndSizeAreSetOnce()
        {
            Container slot = Slot(0);
            Transform first = Make("first", null).transform;
            Transform second = Make("second", null).transform;
            slot.SetParent(first);
            slot.SetParent(second);
            Assert.AreSame(first, slot.ItemTransform.parent);
            slot.SetScale(new Vector3(2, 2, 2));
            slot.SetScale(Vector3.one);
            Assert.AreEqual(new Vector3(2, 2, 2), slot.ItemTransform.localScale);

            slot.CalculateSize(true);
            Assert.AreEqual(40, slot.Width);
            Assert.AreEqual(20, slot.Height);
            slot.Item.GetComponent<UIWidget>().SetSize(60, 30);
            slot.CalculateSize(true);
            Assert.AreEqual(40, slot.Width, "measured once");
            slot.SizeKnown = false;
            slot.CalculateSize(true);
            Assert.AreEqual(60, slot.Width, "measured again once cleared");
            Assert.AreEqual(30, slot.Height);

            int positioned = 0;
            slot.OnPositioned = () => ++positioned;
            slot.Position = new Vector2(5, -7);
            slot.ApplyPosition();
            Assert.AreEqual(new Vector3(5, -7, 0), slot.ItemTransform.localPosition);
            Assert.AreEqual(1, positioned);
            slot.Marked = true;
            Assert.IsTrue(slot.Marked);
        }

        [Test]
        public void TheTextFormLabelsEveryValue()
        {
            Container slot = Slot(1);
            slot.StartY = 11;
            slot.EndY = 22;
            slot.StartX = 33;
            slot.EndX = 44;
            slot.DataIndex = 55;
            slot.Position = new Vector2(66, 77);
            string text = slot.ToString();
            foreach (string part in new[] { "startY 11", "endY 22", "startX 33", "endX 44", "height 0", "width 0", "index 55", "kind 1", "bounds ", "position (66" })
                StringAssert.Contains(part, text);
        }
    }
}
