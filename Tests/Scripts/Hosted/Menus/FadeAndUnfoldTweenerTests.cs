using System.Collections.Generic;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The fading fly-in over a widget designed at alpha 0.5, and an unfolding panel of height 100 whose content
    // sits at y -40, under the icon list's rig; frames of 0.05 s.
    [TestFixture]
    public class FadeAndUnfoldTweenerTests
    {
        TouchScene scene;
        GameObject rig;
        readonly List<string> taps = new List<string>();

        [SetUp]
        public void ARig()
        {
            scene = TouchScene.Begin();
            rig = CharacterIconListTests.MakeRig(scene.Made);
            taps.Clear();
        }

        [TearDown]
        public void DropRig()
        {
            scene.Dispose();
        }

        GameObject Child(GameObject parent, string name, Vector3 at)
        {
            GameObject go = new GameObject(name);
            go.layer = CharacterIconListTests.Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = at;
            go.transform.localScale = Vector3.one;
            return go;
        }

        SlideFadeTweener Fader()
        {
            GameObject holder = Child(rig, "holder", Vector3.zero);
            GameObject item = Child(holder, "item", new Vector3(50, 0, 0));
            item.AddComponent<BoxCollider>().size = new Vector3(40, 40, 1);
            UIWidget w = Child(item, "fade", Vector3.zero).AddComponent<UIWidget>();
            w.SetSize(40, 40);
            w.alpha = 0.5f;
            // Fields first, as a prefab has them: the tweener starts as it wakes.
            item.SetActive(false);
            SlideFadeTweener t = item.AddComponent<SlideFadeTweener>();
            t.fadeWidget = w;
            t.itemCollider = item.GetComponent<BoxCollider>();
            t.easeType = 1;
            item.SetActive(true);
            return t;
        }

        [Test]
        public void TheFadeFollowsHalfTheEasedValueAndNeverPassesTheDesignedAlpha()
        {
            SlideFadeTweener t = Fader();
            List<float> eased = new List<float>();
            t.progressChanged += (s, v) => eased.Add(v);
            scene.Ready();
            Clock.Step();
            Assert.AreEqual(0.5f, t.fullAlpha, "read at start");
            Assert.AreEqual(Tweener.InternalState.AtStart, t.GetState());
            Assert.AreEqual(0.0f, t.fadeWidget.alpha);
            Assert.IsFalse(t.fadeWidget.gameObject.activeSelf, "inactive at the start end");
            Assert.AreEqual(0.15f, t.duration, 1e-6f, "the fly-in's own run time");

            t.PlayForward(null);
            Assert.IsTrue(t.fadeWidget.gameObject.activeSelf);
            List<float> alphas = new List<float>();
            for (int i = 0; i < 10 && t.GetState() != Tweener.InternalState.AtEnd; ++i)
            {
                int before = eased.Count;
                Clock.Step();
                if (t.GetState() == Tweener.InternalState.PlayingForward)
                {
                    Assert.AreEqual(before + 1, eased.Count);
                    Assert.AreEqual(0.5f * eased[before], t.fadeWidget.alpha, 1e-6f, "frame " + i);
                }
                alphas.Add(t.fadeWidget.alpha);
            }
            Assert.AreEqual(Tweener.InternalState.AtEnd, t.GetState());
            Assert.GreaterOrEqual(alphas.Count, 3);
            Assert.Less(alphas[0], 0.5f);
            Assert.Greater(alphas[0], 0.0f);
            foreach (float a in alphas)
                Assert.LessOrEqual(a, 0.5f);
            Assert.AreEqual(0.5f, t.fadeWidget.alpha);

            t.PlayBackward(null);
            for (int i = 0; i < 10 && t.GetState() != Tweener.InternalState.AtStart; ++i)
            {
                Clock.Step();
                Assert.LessOrEqual(t.fadeWidget.alpha, 0.5f);
            }
            Assert.AreEqual(0.0f, t.fadeWidget.alpha);
            Assert.IsFalse(t.fadeWidget.gameObject.activeSelf);
        }

        UnfoldPanelTweener Unfolder()
        {
            GameObject holder = Child(rig, "unfold", new Vector3(0, 100, 0));
            UIPanel panel = Child(holder, "clip panel", Vector3.zero).AddComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            panel.baseClipRegion = new Vector4(0, 0, 200, 80);
            UIWidget back = Child(panel.gameObject, "background", Vector3.zero).AddComponent<UIWidget>();
            back.SetSize(200, 100);
            GameObject content = Child(panel.gameObject, "content", new Vector3(0, -40, 0));
            GameObject hit = Child(holder, "hit", Vector3.zero);
            BoxCollider box = hit.AddComponent<BoxCollider>();
            box.size = new Vector3(200, 80, 1);
            UIInputHooks.FindOrAdd(hit).onSignal2 = go => taps.Add(go.name);
            holder.SetActive(false);
            UnfoldPanelTweener t = holder.AddComponent<UnfoldPanelTweener>();
            t.background = back;
            t.panel = panel;
            t.content = content.transform;
            t.hitBox = box;
            holder.SetActive(true);
            return t;
        }

        [Test]
        public void AFoldedPanelKeepsATinyClipAndHitBoxTakesNoTouchAndStepsFromBelowItsOrigin()
        {
            UnfoldPanelTweener t = Unfolder();
            scene.Ready();
            Clock.Step();
            Assert.AreEqual(-40.0f, t.contentOffset);
            Assert.AreEqual(100.0f, t.fullHeight);
            Assert.AreEqual(20.0f, t.collapsedHeight);
            Assert.AreSame(t.panel.gameObject, t.GetPanelObject());

            Assert.AreEqual(20, t.background.height);
            Assert.AreEqual(0.01f, t.panel.baseClipRegion.w, 1e-7f);
            Assert.AreEqual(new Vector3(0, 0, 200), new Vector3(t.panel.baseClipRegion.x, t.panel.baseClipRegion.y, t.panel.baseClipRegion.z));
            Assert.AreEqual(0.005f, t.hitBox.size.y, 1e-7f);
            Assert.AreEqual(200.0f, t.hitBox.size.x);
            Assert.IsFalse(t.hitBox.enabled);
            Assert.AreEqual(0.01f, t.content.localPosition.y, 1e-7f);
            Assert.AreEqual(0.0f, t.panel.alpha);
            GameTouches.TapAt(GameTouches.ScreenPoint(t.gameObject));
            CollectionAssert.IsEmpty(taps, "a folded panel takes no touch");

            List<float> values = new List<float>();
            t.progressChanged += (s, v) => values.Add(v);
            t.PlayForward(null);
            Assert.IsTrue(t.hitBox.enabled);
            Assert.AreEqual(20, t.background.height);
            Assert.AreEqual(0.01f, t.content.localPosition.y, 1e-7f, "the state change leaves the content");
            t.duration = 0.5f;
            Clock.Step();
            float v0 = values[0];
            float y = Mathf.Lerp(-0.01f, -40.0f, v0);
            Assert.AreEqual(y, t.content.localPosition.y, 1e-5f);
            Assert.Less(t.content.localPosition.y, -0.01f + 1e-6f, "below the origin from the first step");
            Assert.AreEqual((int)Mathf.Lerp(20, 100, v0), t.background.height, "cut towards zero");
            Assert.AreEqual(-2 * y, t.panel.baseClipRegion.w, 1e-5f);
            Assert.AreEqual(-2 * y, t.hitBox.size.y, 1e-5f);
            Assert.AreEqual(v0, t.panel.alpha, 1e-6f);

            Clock.RunUntil(() => t.GetState() == Tweener.InternalState.AtEnd, 20, "the unfolded end");
            Assert.AreEqual(100, t.background.height);
            Assert.AreEqual(80.0f, t.panel.baseClipRegion.w);
            Assert.AreEqual(80.0f, t.hitBox.size.y);
            Assert.AreEqual(-40.0f, t.content.localPosition.y);
            Assert.AreEqual(1.0f, t.panel.alpha);
            GameTouches.TapAt(GameTouches.ScreenPoint(t.hitBox.gameObject));
            CollectionAssert.AreEqual(new[] { "hit" }, taps);
        }
    }
}
