using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;
using Vintar.Common;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The list demo's scene under a root of the test layer, seen by the input camera of a 640 x 960 surface
    // whose units are its pixels: the vertical list's clip (300 x 400) spans pixels x 20..320, y 430..830,
    // rows of 100 and 60 with a spacing of 10; the horizontal list's (600 x 120) x 20..620, y 170..290.
    public abstract class RecyclingListFixture : UICameraSceneFixture
    {
        protected Transform root;
        protected SampleListDemo demo;
        protected RecyclingList vertical;
        protected RecyclingList horizontal;
        bool silent;

        [SetUp]
        public void BuildListScene()
        {
            silent = RecyclingList.Silent;
            a.SetActive(false);
            b.SetActive(false);
            root = Make("UI root", null).transform;
            demo = root.gameObject.AddComponent<SampleListDemo>();
            demo.enabled = false;
            demo.Build(root);
            vertical = demo.vertical;
            horizontal = demo.horizontal;
            // The lists' own start (the press hook) and the widgets' panels.
            EndFrame();
        }

        [TearDown]
        public void RestoreSilence()
        {
            RecyclingList.Silent = silent;
        }

        protected static SampleListSource SourceOf(RecyclingList list)
        {
            return (SampleListSource)list.Source;
        }

        // A new source of count items over rows of the given sizes (tall, short), for a list of the scene.
        protected SampleListSource Rows(RecyclingList list, int count, Vector2 tall, Vector2 shorter)
        {
            UISpriteAtlas atlas = null;
            return new SampleListSource(count, SampleListDemo.Row(atlas, root, (int)tall.x, (int)tall.y),
                SampleListDemo.Row(atlas, root, (int)shorter.x, (int)shorter.y));
        }

        // Scrolls as the toolkit does: the content one way, the clip offset the other.
        protected static void ScrollTo(RecyclingList list, float amount)
        {
            UIPanel panel = list.Panel;
            if (list.Vertical)
            {
                list.transform.localPosition = new Vector3(0, amount, 0);
                panel.SetOffset(panel.clipOffset.x, -amount);
            }
            else
            {
                list.transform.localPosition = new Vector3(-amount, 0, 0);
                panel.SetOffset(amount, panel.clipOffset.y);
            }
        }

        protected static float Amount(RecyclingList list)
        {
            return list.Vertical ? list.transform.localPosition.y : list.Panel.clipOffset.x;
        }

        protected static int[] Indexes(RecyclingList list)
        {
            List<int> shown = new List<int>();
            foreach (Container slot in list.VisibleSlots())
                shown.Add(slot.DataIndex);
            return shown.ToArray();
        }

        // Every live slot meets the visible area, its neighbours follow on, and its item sits at its place.
        protected static void AssertOnlyIntersectingSlots(RecyclingList list, string when)
        {
            float s = Amount(list);
            float extent = list.Vertical ? list.Panel.baseClipRegion.w : list.Panel.baseClipRegion.z;
            List<Container> shown = list.VisibleSlots();
            Assert.Greater(shown.Count, 0, when);
            for (int i = 0; i < shown.Count; ++i)
            {
                Container slot = shown[i];
                float start = list.Vertical ? slot.StartY : slot.StartX;
                float end = list.Vertical ? slot.EndY : slot.EndX;
                Assert.IsTrue(end >= s && start <= s + extent, when + ": slot " + slot.DataIndex + " meets the view");
                if (i > 0)
                {
                    Container before = shown[i - 1];
                    Assert.AreEqual(before.DataIndex + 1, slot.DataIndex, when + ": consecutive");
                    Assert.AreEqual(list.Vertical ? before.EndY : before.EndX, start, 1e-3f, when + ": edges meet");
                }
                Vector3 at = slot.ItemTransform.localPosition;
                Assert.AreEqual(slot.Position.x, at.x, 1e-3f, when + ": item x");
                Assert.AreEqual(slot.Position.y, at.y, 1e-3f, when + ": item y");
                Assert.AreSame(list.transform, slot.ItemTransform.parent, when + ": under the list");
            }
            Container first = shown[0];
            Container last = shown[shown.Count - 1];
            int count = list.Source.Count();
            if (first.DataIndex > 0)
                Assert.LessOrEqual(list.Vertical ? first.StartY : first.StartX, s, when + ": the start is covered");
            if (last.DataIndex < count - 1)
                Assert.GreaterOrEqual(list.Vertical ? last.EndY : last.EndX, s + extent, when + ": the end is covered");
        }

        // Slots of the kind known to the pool, live or parked.
        protected static int PooledOfKind(RecyclingList list, int kind)
        {
            int pooled = 0;
            foreach (Container slot in list.VisibleSlots())
                if (Equals(slot.Kind, kind))
                    ++pooled;
            List<Container> parked;
            if (list.Pool.Parked.TryGetValue(kind, out parked))
                pooled += parked.Count;
            return pooled;
        }

        protected void Press(float x, float y)
        {
            Touch(0, TouchPhase.Began, x, y);
        }

        protected void Move(float x, float y)
        {
            Touch(0, TouchPhase.Moved, x, y);
        }

        protected void Lift(float x, float y)
        {
            Touch(0, TouchPhase.Ended, x, y);
        }
    }
}
