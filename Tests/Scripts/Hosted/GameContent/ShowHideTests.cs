using System;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The show/hide family, and the click item on the sample data's menu overlay.
    [TestFixture]
    public class ShowHideTests
    {
        GameObject made;

        [TearDown]
        public void DestroyWhatTheTestMade()
        {
            if (made != null)
                NerraEngine.Object.DestroyImmediate(made);
            made = null;
        }

        [Test]
        public void TheCachedGettersKeepTheirObjectAndFetchAgainOnceItWasDestroyed()
        {
            made = new GameObject("Panel");
            ShowHideBehaviour panel = made.AddComponent<ShowHideBehaviour>();
            ShowHideItem item = made.AddComponent<ShowHideItem>();
            Assert.AreSame(panel.GetCachedGameObject(), panel.GetCachedGameObject());
            Assert.AreSame(made.transform, panel.GetCachedTransform());
            Assert.AreSame(made, item.GetCachedGameObject());
            Assert.AreSame(item.GetCachedTransform(), item.GetCachedTransform());
            NerraEngine.Object.DestroyImmediate(made);
            // A stale cache would answer the destroyed object; the fetch reaches the destroyed component.
            Assert.Catch(() => panel.GetCachedGameObject());
            Assert.Catch(() => item.GetCachedTransform());
        }

        [Test]
        public void ShowAndHideSetTheActiveFlagAndInitializeDoesNothing()
        {
            made = new GameObject("Item");
            ShowHideItem item = made.AddComponent<ShowHideItem>();
            IShowHide shown = item;
            shown.Initialize();
            Assert.IsTrue(made.activeSelf);
            shown.Hide();
            shown.Hide();
            Assert.IsFalse(made.activeSelf);
            shown.Show();
            shown.Show();
            Assert.IsTrue(made.activeSelf);
        }

        [Test]
        public void OneFamilysLookupDoesNotFindTheOther()
        {
            made = new GameObject("ItemOnly");
            made.AddComponent<ShowHideItem>();
            Assert.IsNull(made.GetComponent<ShowHideBehaviour>());
            GameObject panel = new GameObject("PanelOnly");
            try
            {
                panel.AddComponent<ShowHideBehaviour>();
                Assert.IsNull(panel.GetComponent<ShowHideItem>());
                Assert.IsNotNull(panel.GetComponent(typeof(IShowHide)));
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(panel);
            }
        }

        [Test]
        public void FindInChildTakesTheFirstDescendantOfTheNameParentsBeforeChildren()
        {
            made = new GameObject("Top");
            GameObject a = new GameObject("A");
            GameObject deep = new GameObject("Marker");
            GameObject late = new GameObject("Marker");
            a.transform.parent = made.transform;
            deep.transform.parent = a.transform;
            late.transform.parent = made.transform;
            deep.AddComponent<ShowHideItem>();
            late.AddComponent<ShowHideBehaviour>();
            made.AddComponent<ShowHideBehaviour>();
            Assert.AreSame(deep.GetComponent<ShowHideItem>(), GameUtils.FindInChild<ShowHideItem>("Marker", made));
            Assert.IsNull(GameUtils.FindInChild<ShowHideBehaviour>("Marker", made), "the first of the name has none");
            Assert.IsNull(GameUtils.FindInChild<ShowHideBehaviour>("Top", made), "the object itself is no descendant");
            Assert.IsNull(GameUtils.FindInChild<Transform>("Nothing", made));
        }

        ShowHideClickItem Overlay()
        {
            made = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("MenuOverlay", 4));
            ShowHideClickItem item = made.GetComponent<ShowHideClickItem>();
            item.Initialize();
            return item;
        }

        [Test]
        public void TheClickItemFindsItsMarkerAndPutsItsTreeOnTheMarkerLayer()
        {
            ShowHideClickItem item = Overlay();
            Transform marker = made.transform.Find("Marker");
            Assert.AreSame(marker.GetComponent<ShowHideBehaviour>(), item.Marker);
            Assert.AreEqual(13, marker.gameObject.layer);
            Assert.AreEqual(13, marker.GetChild(0).gameObject.layer, "what lies below the marker too");
            Assert.AreEqual(0, made.layer, "the item keeps its own");
            Assert.AreSame(item.Marker, item.toggledBehaviour, "the prefab's reference");
        }

        [Test]
        public void AClickRunsTheCallbackShowWithStoredAndNothingBefore()
        {
            ShowHideClickItem item = Overlay();
            int clicks = 0;
            made.SendMessage("NotifyClick");
            Assert.AreEqual(0, clicks);

            item.Hide();
            item.ShowWith(true, false, () => ++clicks);
            Assert.IsTrue(made.activeSelf);
            Assert.IsTrue(item.Marker.gameObject.activeSelf);
            Assert.IsFalse(item.toggledBehaviour.enabled);
            made.SendMessage("NotifyClick");
            Assert.AreEqual(1, clicks);

            item.ShowWith(false, true, null);
            Assert.IsFalse(item.Marker.gameObject.activeSelf);
            Assert.IsTrue(item.toggledBehaviour.enabled);
            made.SendMessage("NotifyClick");
            Assert.AreEqual(1, clicks, "the earlier callback was dropped");
        }
    }
}
