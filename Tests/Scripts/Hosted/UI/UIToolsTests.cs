using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Notes calls of its private method and of the broadcast message.
    public class PrivateRefreshProbe : MonoBehaviour
    {
        public static readonly List<string> calls = new List<string>();

        void Reload()
        {
            calls.Add(name);
        }

        void Everyone(string text)
        {
            calls.Add(name + " " + text);
        }
    }

    [TestFixture]
    public class UIToolsHierarchyTests : UISceneFixture
    {
        [Test]
        public void ChildrenGetAnIdentityPoseAndTheParentsLayer()
        {
            GameObject orphan = UITools.AddChild(null);
            try
            {
                Assert.IsNull(orphan.transform.parent);
                Assert.AreEqual(0, orphan.layer);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(orphan);
            }
            GameObject parent = Make("parent", null);
            parent.transform.position = new Vector3(5, 5, 5);
            parent.transform.localScale = new Vector3(2, 2, 2);
            parent.transform.rotation = Quaternion.Euler(0, 45, 0);
            GameObject child = UITools.AddChild(parent);
            Assert.AreSame(parent.transform, child.transform.parent);
            Assert.AreEqual(Vector3.zero, child.transform.localPosition);
            Assert.AreEqual(Vector3.one, child.transform.localScale);
            Assert.AreEqual(Quaternion.identity, child.transform.localRotation);
            Assert.AreEqual(Layer, child.layer);

            UIWidget widget = UITools.AddChild<UIWidget>(parent);
            Assert.AreEqual("Widget", widget.name);
            Assert.AreSame(parent.transform, widget.transform.parent);

            child.transform.localPosition = new Vector3(3, 0, 0);
            GameObject copy = UITools.AddChild(parent, child);
            Assert.AreSame(parent.transform, copy.transform.parent);
            Assert.AreEqual(Vector3.zero, copy.transform.localPosition);
            Assert.AreEqual("parent/" + copy.name, UITools.GetHierarchyPath(copy));

            Assert.AreEqual("parent", UITools.GetHierarchyPath(parent));
            Assert.AreEqual("", UITools.GetHierarchyPath(null));
            Assert.AreSame(parent, UITools.TopmostObject(widget.gameObject));
            Assert.IsTrue(UITools.IsSelfOrDescendant(parent.transform, parent.transform));
            Assert.IsTrue(UITools.IsSelfOrDescendant(parent.transform, widget.transform));
            Assert.IsFalse(UITools.IsSelfOrDescendant(widget.transform, parent.transform));
            Assert.IsFalse(UITools.IsSelfOrDescendant(null, parent.transform));
            Assert.AreSame(widget, UITools.GetOrAddComponent<UIWidget>(widget.gameObject));
            Assert.IsNotNull(UITools.GetOrAddComponent<UIPanel>(parent));
        }

        [Test]
        public void TypeNamesLoseTheToolkitsAndTheEnginesPrefix()
        {
            Assert.AreEqual("Widget", UITools.ShortTypeName<UIWidget>());
            Assert.AreEqual("Camera", UITools.ShortTypeName<Camera>());
            Assert.AreEqual("System.String", UITools.ShortTypeName<string>());
            Assert.AreEqual("null", UITools.ShortTypeName(null));
            GameObject go = Make("probe", null);
            Assert.AreEqual("GameObject", UITools.ShortTypeName(go));
            Assert.AreEqual("NerraEngine.GameObject/Reload", UITools.DescribeMethod(go, "Reload"));
            Assert.AreEqual("NerraEngine.GameObject", UITools.DescribeMethod(go, ""));
            NerraEngine.Object.DestroyImmediate(go);
            Assert.AreEqual("null", UITools.ShortTypeName(go));
            Assert.AreEqual("[none]", UITools.DescribeMethod(go, "Reload"));
        }

        [Test]
        public void ActivatingATreeOnlyWakesChildrenWhenNoneIsOnByItself()
        {
            GameObject root = Make("root", null);
            GameObject a = Make("a", root.transform);
            GameObject b = Make("b", root.transform);
            GameObject grandchild = Make("grandchild", a.transform);
            grandchild.SetActive(false);
            a.SetActive(false);
            b.SetActive(false);
            root.SetActive(false);
            UITools.ActivateTree(root.transform, true);
            Assert.IsTrue(root.activeSelf && a.activeSelf && b.activeSelf && grandchild.activeSelf);

            root.SetActive(false);
            b.SetActive(false);
            UITools.ActivateTree(root.transform, true);
            Assert.IsTrue(root.activeSelf);
            Assert.IsTrue(a.activeSelf);
            Assert.IsFalse(b.activeSelf, "a sibling on by itself keeps the others as they are");

            UITools.SetActive(root, false);
            Assert.IsFalse(root.activeSelf);
            Assert.IsTrue(a.activeSelf, "switching off keeps the children's own switches");
            Assert.IsFalse(b.activeSelf);
            UITools.ActivateTree(root.transform);
            Assert.IsFalse(b.activeSelf);

            UITools.SetChildrenActive(root, true);
            Assert.IsTrue(b.activeSelf);
            UITools.SetChildrenActive(root, false);
            Assert.IsTrue(root.activeSelf);
            Assert.IsFalse(a.activeSelf || b.activeSelf);
            Assert.IsTrue(UITools.IsActive(root));
            Assert.IsFalse(UITools.IsActive(grandchild));
            Assert.IsFalse(UITools.IsActive((GameObject)null));
        }

        [Test]
        public void ActivatingAWidgetTreeFindsTheWidgetsPanels()
        {
            GameObject root = Make("root", null);
            UIPanel panel = root.AddComponent<UIPanel>();
            UIWidget widget = Add<UIWidget>("widget", root.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreSame(panel, widget.panel);
            root.SetActive(false);
            Assert.IsNull(widget.panel);
            UITools.SetActive(root, true);
            Assert.AreSame(panel, widget.panel, "joined its panel again without waiting for a frame");
            Assert.IsTrue(UITools.IsActive(widget));
            widget.enabled = false;
            Assert.IsFalse(UITools.IsActive(widget));
        }

        [Test]
        public void LayersChangeBelowOrThroughoutTheTree()
        {
            GameObject root = Make("root", null);
            GameObject child = Make("child", root.transform);
            GameObject grandchild = Make("grandchild", child.transform);
            UITools.SetLayerBelow(root.transform, 3);
            Assert.AreEqual(new[] { Layer, 3, 3 }, new[] { root.layer, child.layer, grandchild.layer });
            UITools.SetLayerRecursively(root, 4);
            Assert.AreEqual(new[] { 4, 4, 4 }, new[] { root.layer, child.layer, grandchild.layer });
        }

        [Test]
        public void ADestroyedObjectLeavesItsParentAtOnceAndGoesAtTheFramesEnd()
        {
            GameObject parent = Make("parent", null);
            GameObject child = Make("child", parent.transform);
            UITools.DestroySafely(child);
            Assert.IsNull(child.transform.parent);
            Assert.AreEqual(0, parent.transform.childCount);
            Assert.IsTrue(child != null, "still there until the frame ends");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(child == null);

            GameObject now = Make("now", parent.transform);
            TestHost.SetWorldPlaying(false);
            try
            {
                UITools.DestroySafely(now);
                Assert.IsTrue(now == null);
            }
            finally
            {
                TestHost.SetWorldPlaying(true);
            }
            UITools.DestroySafely(null);
            UITools.DestroyNow(null);
            GameObject later = Make("later", null);
            UITools.DestroyNow(later);
            Assert.IsTrue(later != null, "outside the editor the destroy waits for the frame's end");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(later == null);
        }

        [Test]
        public void ReflectedCallsReachPrivateMethodsDownTheTree()
        {
            PrivateRefreshProbe.calls.Clear();
            PrivateRefreshProbe top = Add<PrivateRefreshProbe>("top", null);
            GameObject middle = Make("middle", top.transform);
            Add<PrivateRefreshProbe>("grandchild", middle.transform);
            UITools.InvokeOnHierarchy<PrivateRefreshProbe>(top.gameObject, "Reload");
            CollectionAssert.AreEqual(new[] { "top", "grandchild" }, PrivateRefreshProbe.calls);
            PrivateRefreshProbe.calls.Clear();
            UITools.InvokeOnComponents<PrivateRefreshProbe>(top.gameObject, "Reload");
            UITools.InvokeOnComponents<PrivateRefreshProbe>(top.gameObject, "Absent");
            CollectionAssert.AreEqual(new[] { "top" }, PrivateRefreshProbe.calls);

            PrivateRefreshProbe.calls.Clear();
            TestHost.BeginLogCapture();
            UITools.SendToAllObjects("Everyone", "hello");
            string[] log = TestHost.EndLogCapture();
            Assert.IsEmpty(log, string.Join("\n", log));
            CollectionAssert.AreEquivalent(new[] { "top hello", "grandchild hello" }, PrivateRefreshProbe.calls);
        }

        [Test]
        public void ANotifiedElementJoinsItsNewParent()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            UIWidget first = Add<UIWidget>("first", panel.transform);
            UIWidget second = Add<UIWidget>("second", panel.transform);
            UIWidget moving = Add<UIWidget>("moving", first.transform);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreSame(moving, first.children[0]);
            moving.transform.parent = second.transform;
            UITools.NotifyParentChanged(moving.gameObject);
            Assert.AreEqual(0, first.children.size);
            Assert.AreSame(moving, second.children[0]);
        }

        [Test]
        public void RandomInclusiveReachesItsMaximumAndEqualBoundsDrawNothing()
        {
            bool one = false, two = false;
            for (int i = 0; i < 200 && !(one && two); ++i)
            {
                int value = UITools.RandomInclusive(1, 2);
                Assert.That(value, Is.InRange(1, 2));
                one |= value == 1;
                two |= value == 2;
            }
            Assert.IsTrue(one && two);

            NerraEngine.Random.seed = 42;
            float expected = NerraEngine.Random.value;
            NerraEngine.Random.seed = 42;
            Assert.AreEqual(3, UITools.RandomInclusive(3, 3));
            Assert.AreEqual(expected, NerraEngine.Random.value, "no number was drawn");
        }

        [Test]
        public void SnappingRoundsTheTreeButLeavesRootsAlone()
        {
            UIScaleRoot root = Add<UIScaleRoot>("root", null);
            root.transform.localScale = new Vector3(0.25f, 0.25f, 0.25f);
            root.transform.localPosition = new Vector3(0.4f, 0.6f, 0);
            GameObject plain = Make("plain", root.transform);
            plain.transform.localPosition = new Vector3(1.5f, 2.5f, -3.6f);
            plain.transform.localScale = new Vector3(1.4f, 0.6f, 1);
            UIWidget widget = Add<UIWidget>("widget", plain.transform);
            widget.transform.localScale = new Vector3(-3, 2, 1);
            UITools.SnapToPixels(root.transform);
            Assert.AreEqual(new Vector3(0.25f, 0.25f, 0.25f), root.transform.localScale);
            Assert.AreEqual(new Vector3(0.4f, 0.6f, 0), root.transform.localPosition);
            Assert.AreEqual(new Vector3(2, 2, -4), plain.transform.localPosition);
            Assert.AreEqual(new Vector3(1, 1, 1), plain.transform.localScale);
            Assert.AreEqual(new Vector3(-1, 1, 1), widget.transform.localScale);
            Assert.AreEqual(new Vector3(2, 2, -4), UITools.RoundVector(new Vector3(2.5f, 1.5f, -3.5f)));
        }
    }
}
