using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A road piece and the anchor helper on their own, under a panel of the test layer.
    [TestFixture]
    public class JourneyPieceTests
    {
        TouchScene scene;
        GameObject root;
        UIPanel panel;

        [SetUp]
        public void APanel()
        {
            scene = TouchScene.BeginDrawing();
            root = scene.Add(new GameObject("pieces"));
            root.layer = 27;
            panel = root.AddComponent<UIPanel>();
        }

        [TearDown]
        public void End()
        {
            scene.Dispose();
        }

        GameObject Child(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.layer = 27;
            go.transform.parent = parent;
            go.transform.localPosition = Vector3.zero;
            go.transform.localScale = Vector3.one;
            return go;
        }

        static readonly object[] Modes =
        {
            // mode, left/right anchored, bottom/top anchored, size after
            new object[] { 0, true, true, new Vector2(200, 100) },
            new object[] { 1, true, false, new Vector2(200, 50) },
            new object[] { 2, false, true, new Vector2(50, 100) },
            new object[] { 3, false, false, new Vector2(50, 50) },
        };

        [TestCaseSource("Modes")]
        public void TheHelperAnchorsTheModesEdgesToItsParentAndStops(int mode, bool horizontal, bool vertical, Vector2 size)
        {
            GameObject parent = Child("parent", root.transform);
            parent.AddComponent<UIWidget>().SetSize(200, 100);
            GameObject go = Child("anchored", parent.transform);
            UIWidget widget = go.AddComponent<UIWidget>();
            widget.SetSize(50, 50);
            AnchorToParent helper = go.AddComponent<AnchorToParent>();
            helper.mode = mode;
            helper.updateMode = (int)UIElement.AnchorTiming.WhenEnabled;
            scene.Ready();
            helper.Apply();
            Assert.AreSame(widget, helper.element, "the object's element is found");
            Assert.AreEqual(UIElement.AnchorTiming.WhenEnabled, widget.anchorTiming);
            Assert.AreEqual(horizontal ? parent.transform : null, widget.anchorLeft.targetTransform);
            Assert.AreEqual(horizontal ? parent.transform : null, widget.anchorRight.targetTransform);
            Assert.AreEqual(vertical ? parent.transform : null, widget.anchorBottom.targetTransform);
            Assert.AreEqual(vertical ? parent.transform : null, widget.anchorTop.targetTransform);
            Assert.IsFalse(helper.enabled, "done once");
            Assert.AreEqual(size, new Vector2(widget.width, widget.height));
        }

        JourneyRoad Piece()
        {
            GameObject go = Child("piece", root.transform);
            go.AddComponent<UIWidget>().SetSize(120, 80);
            JourneyRoad road = go.AddComponent<JourneyRoad>();
            road.itemAnchor = Child("anchor", go.transform).transform;
            road.itemHolder = Child("holder", go.transform).transform;
            road.tapTarget = Child("tap", go.transform);
            road.currentMarker = Child("current", go.transform);
            road.rankPanel = Child("rank", go.transform);
            road.itemBase = Child("base", go.transform);
            road.endMarker = Child("end", go.transform);
            road.caption = Child("caption", go.transform).AddComponent<UITextWidget>();
            RecyclingList list = root.AddComponent<RecyclingList>();
            list.Panel = panel;
            road.Init(list, new ObjectPool<JourneyItem>(Child("pool", root.transform)));
            return road;
        }

        [Test]
        public void ACarriedItemFollowsThePanelOnceAndStopsAtTheClear()
        {
            JourneyRoad road = Piece();
            GameObject template = Child("figure", root.transform);
            template.SetActive(false);
            template.AddComponent<UITransformTween>().enabled = false;
            JourneyItemKindA figure = template.AddComponent<JourneyItemKindA>();
            road.itemPool = new ObjectPool<JourneyItem>(Child("figures", root.transform), new[] { new JourneyItem[] { figure } });
            JourneyItem[][] choices = { new JourneyItem[] { figure } };
            road.SetItem(new JourneyItemSpec(1, null, null, choices));
            JourneyItem first = road.item;
            road.itemPool.Despawn(first);
            road.SetItem(new JourneyItemSpec(1, null, null, choices));
            Assert.IsTrue(road.itemBase.activeSelf);
            Assert.AreEqual(1, panel.onClipMove.GetInvocationList().Length, "subscribed once");
            road.Clear();
            Assert.IsNull(panel.onClipMove, "the clear ends the subscription");
            Assert.IsNull(road.item);
            Assert.IsFalse(road.itemBase.activeSelf);
        }

        [Test]
        public void AnEmptyPieceTakesNoItemYetReportsTapsWhenCurrent()
        {
            JourneyRoad road = Piece();
            Assert.AreEqual(LocalizedText.Get(TextId.JourneyCaption), road.caption.text);
            foreach (GameObject part in new[] { road.rankPanel, road.itemBase, road.endMarker, road.currentMarker })
                Assert.IsFalse(part.activeSelf, part.name + " hidden at start");
            road.SetItem(new JourneyItemSpec(3, null, null, new JourneyItem[0][]));
            road.SetItem(null);
            Assert.IsNull(road.item);
            Assert.IsNull(panel.onClipMove, "an empty piece does not follow the panel");
            JourneyRoad heard = null;
            road.SetCurrent(true, r => heard = r);
            Assert.IsFalse(road.currentMarker.activeSelf, "no marker without an item");
            UIInputHooks.FindOrAdd(road.tapTarget).onSignal2(road.tapTarget);
            Assert.AreSame(road, heard, "the tap still reports the piece");
            road.ShowRank("Bronze II");
            road.ShowEnd();
            road.Clear();
            Assert.IsFalse(road.rankPanel.activeSelf);
            Assert.IsFalse(road.endMarker.activeSelf);
            Assert.IsNull(road.onTapped);
            Bounds bounds = road.GetBounds();
            Assert.AreEqual(new Vector3(120, 80, 0), bounds.size);
        }
    }
}
