using System;
using System.Collections.Generic;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The hint pointer and the tip panel from their prefabs, made under a hint parent of the test's own rig
    // (a panel under an input camera whose units are the surface's pixels) and tapped by a finger.
    [TestFixture]
    public class HintTests
    {
        TouchScene scene;
        GameObject rig;
        GameObject hintParent;

        [SetUp]
        public void ARig()
        {
            scene = TouchScene.Begin();
            rig = CharacterIconListTests.MakeRig(scene.Made);
            hintParent = Child(rig, "hints", Vector3.zero);
            scene.Ready();
        }

        [TearDown]
        public void DropRig()
        {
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

        HintPointer Pointer()
        {
            HintPointer pointer = HintPointer.GetOrCreate(hintParent);
            GameUtils.SetLayerRecursively(pointer.gameObject, CharacterIconListTests.Layer);
            return pointer;
        }

        TipPanel Panel()
        {
            TipPanel panel = TipPanel.GetOrCreate(hintParent);
            GameUtils.SetLayerRecursively(panel.gameObject, CharacterIconListTests.Layer);
            return panel;
        }

        [Test]
        public void TheMenusMakeOnePointerAndOnePanelWithTheirParts()
        {
            HintPointer pointer = Pointer();
            Assert.AreSame(pointer, HintPointer.GetOrCreate(hintParent), "made once");
            Assert.AreSame(hintParent.transform, pointer.transform.parent);
            Assert.IsNotNull(pointer.look);
            Assert.IsNotNull(pointer.tweener);
            Assert.AreNotEqual(pointer.firstLookSprite, pointer.secondLookSprite);
            TipPanel panel = Panel();
            Assert.AreSame(hintParent.transform, panel.transform.parent);
            Assert.IsNotNull(panel.tweener);
            Assert.IsNotNull(panel.firstButton);
            Assert.IsNotNull(panel.secondButton);
        }

        [Test]
        public void PointAtPlacesTheModesLookOverTheTargetAndAnimatesOnlyWhenAsked()
        {
            HintPointer pointer = Pointer();
            GameObject first = Child(rig, "first target", new Vector3(-120, 200, 0));
            GameObject second = Child(rig, "second target", new Vector3(150, -80, 0));
            pointer.PointAt(first, () => null, 1, false);
            Assert.IsTrue(pointer.gameObject.activeSelf);
            Assert.AreEqual(pointer.firstLookSprite, pointer.look.spriteName);
            Assert.AreEqual(first.transform.position.x, pointer.transform.position.x, 0.01f);
            Assert.AreEqual(first.transform.position.y, pointer.transform.position.y, 0.01f);
            Assert.IsFalse(pointer.IsAnimating);
            Clock.RunFor(0.5f);
            Assert.AreEqual(Vector3.one, pointer.transform.localScale, "at rest");

            pointer.PointAt(second, p => null, 2, true);
            Assert.AreEqual(pointer.secondLookSprite, pointer.look.spriteName);
            Assert.AreEqual(second.transform.position.x, pointer.transform.position.x, 0.01f);
            Assert.AreEqual(second.transform.position.y, pointer.transform.position.y, 0.01f);
            Assert.IsTrue(pointer.IsAnimating);
            // Forward to the end and back again, over and over.
            float largest = 0;
            bool shrank = false;
            for (int i = 0; i < 60; ++i)
            {
                Clock.Step();
                float scale = pointer.transform.localScale.x;
                if (scale < largest - 0.01f)
                    shrank = true;
                largest = Mathf.Max(largest, scale);
            }
            Assert.Greater(largest, 1.1f, "grown");
            Assert.IsTrue(shrank, "and back");
            Assert.AreNotEqual(Tweener.InternalState.AtStart, pointer.tweener.GetState(), "still playing");

            pointer.Hide();
            Assert.IsFalse(pointer.gameObject.activeSelf);
            Assert.IsFalse(pointer.IsAnimating);
            Assert.AreEqual(Tweener.InternalState.AtStart, pointer.tweener.GetState());

            // A target on a layer no camera draws: over its world place.
            GameObject undrawn = Child(rig, "undrawn target", new Vector3(40, -30, 0));
            undrawn.layer = 30;
            pointer.PointAt(undrawn, () => null, 1, false);
            Assert.AreEqual(undrawn.transform.position.x, pointer.transform.position.x, 0.01f);
            Assert.AreEqual(undrawn.transform.position.y, pointer.transform.position.y, 0.01f);

            Assert.Throws<ArgumentOutOfRangeException>(() => pointer.PointAt(first, () => null, 3, false));
            Assert.Throws<ArgumentNullException>(() => pointer.PointAt(null, () => null, 1, false));
        }

        [Test]
        public void ATapCallsTheCallbackOnceWithThePointerAndKeepsThePopupFromTheQueue()
        {
            PopupManager popups = new PopupManager(rig);
            HintPointer pointer = Pointer();
            GameObject target = Child(rig, "target", new Vector3(60, 100, 0));
            List<HintPointer> calls = new List<HintPointer>();
            pointer.PointAt(target, p =>
            {
                calls.Add(p);
                popups.QueueMessageTexts("Tap here", "Hint", "OK", null);
                return MenuScreen.GetOrCreatePopup<MessagePopup>(PopupManager.MessagePopupName, popups.Root);
            }, 1, true);
            Assert.IsNull(pointer.OpenedPopup);
            GameTouches.Tap(pointer.gameObject);
            Assert.AreEqual(1, calls.Count);
            Assert.AreSame(pointer, calls[0]);
            Assert.AreEqual(1, popups.Queue.Count, "the popup is in the queue");
            Assert.IsNotNull(pointer.OpenedPopup);
            Assert.IsTrue(pointer.OpenedPopup.gameObject.activeSelf, "shown as the queue's first");
            Assert.AreEqual("Tap here", ((MessagePopup)pointer.OpenedPopup).messageLabel.text);

            // A callback without the argument; a hidden pointer takes no taps.
            int plain = 0;
            pointer.PointAt(target, () => { ++plain; return null; }, 2, false);
            Assert.IsNull(pointer.OpenedPopup, "a new hint forgets the old popup");
            GameTouches.Tap(pointer.gameObject);
            Assert.AreEqual(1, plain);
            Assert.AreEqual(1, calls.Count);
            pointer.Hide();
            GameTouches.TapAt(GameTouches.ScreenPoint(target));
            Assert.AreEqual(1, plain);
        }

        [Test]
        public void TheTipPanelOpensBeforeItsCompletionAndReportsItsTwoButtons()
        {
            TipPanel panel = Panel();
            List<int> kinds = new List<int>();
            panel.Event += kinds.Add;
            int done = 0;
            panel.ShowTip(true, () => ++done);
            Assert.IsTrue(panel.gameObject.activeSelf);
            Assert.AreEqual(0, done, "not before the play-in ends");
            Clock.RunUntil(() => done > 0, 200, "the play-in's end");
            Assert.AreEqual(1, done);
            Assert.AreEqual(Tweener.InternalState.AtEnd, panel.tweener.GetState());
            Assert.AreEqual(1f, panel.transform.localScale.x, 0.001f, "open");

            GameTouches.Tap(panel.firstButton);
            GameTouches.Tap(panel.secondButton);
            GameTouches.Tap(panel.firstButton);
            CollectionAssert.AreEqual(new[] { 1, 2, 1 }, kinds);

            // Already open, or not pending: the completion runs at once.
            panel.ShowTip(true, () => ++done);
            Assert.AreEqual(2, done);
            panel.SetOpen(false);
            Clock.RunUntil(() => panel.tweener.GetState() == Tweener.InternalState.AtStart, 200, "closed");
            Assert.AreEqual(0f, panel.transform.localScale.x, 0.001f);
            panel.ShowTip(false, () => ++done);
            Assert.AreEqual(3, done);
            Assert.AreEqual(Tweener.InternalState.AtStart, panel.tweener.GetState(), "not played");
            panel.SetOpen(true);
            Clock.RunUntil(() => panel.tweener.GetState() == Tweener.InternalState.AtEnd, 200, "opened");
            Assert.AreEqual(3, done, "SetOpen runs no completion");
            panel.Hide();
            Assert.IsFalse(panel.gameObject.activeSelf);
        }
    }
}
