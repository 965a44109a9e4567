using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // What a screen's object goes through, and whether the ad manager was on at each activation.
    public class ScreenStateRecorder : MonoBehaviour
    {
        public readonly List<string> Events = new List<string>();

        void OnEnable()
        {
            Events.Add(ScreenAdManager.Instance.Enabled ? "enable (ads on)" : "enable");
        }

        void OnDisable()
        {
            Events.Add("disable");
        }
    }

    // The main service object made from the sample data as the game's start-up makes it, on a 1136 x 640
    // screen, in a host of its own: the object, its manager and the popup cache live for the whole process.
    // What the first frames show is read in the fixture's set-up, before any test runs a frame.
    [TestFixture]
    [Category("OwnHost")]
    public class MenuScreenManagerTests
    {
        const int Width = 1136;
        const int Height = 640;

        MenuScreenManager manager;
        bool[] screensActiveAtFirst, screensActiveAfterAFrame;
        bool[] popupsActiveAtFirst, popupsActiveAfterAFrame;
        int holderPopups;
        bool readyAfterNineMilliseconds, readyLater;
        bool rigUnderServiceObject;
        readonly List<GameObject> made = new List<GameObject>();

        static readonly string[] AllPopupNames = PopupPreloadNames.Names.Concat(PopupHolderPreloadNames.Names).Distinct().ToArray();

        static GameObject Screen(string name)
        {
            return ServiceObjectStartup.ScreenManager.GetScreen<MenuScreen>(name).gameObject;
        }

        static GameObject Popup(string name)
        {
            return MenuScreen.GetOrCreatePopup<ShowHideItem>(name, ServiceObjectStartup.ScreenManager.layerA).gameObject;
        }

        [TestFixtureSetUp]
        public void TheServiceObjectStartsUp()
        {
            TestGraphics.ResizeMainSurface(Width, Height);
            // The frame time of the frame before start-up counts in the delay's first step.
            DrivenFrames.SettleFrameTime(0.001f);
            ServiceObjectStartup.Initialize();
            manager = ServiceObjectStartup.ScreenManager;
            rigUnderServiceObject = manager.rig.transform.parent == ServiceObjectStartup.Instance.transform;
            screensActiveAtFirst = ScreenPreloadNames.Names.Select(n => manager.HasScreen(n) && Screen(n).activeSelf).ToArray();
            // The holder's popups are under the popup root; a lookup would move them.
            Transform root = manager.popupHolder.Root.transform;
            holderPopups = root.childCount;
            popupsActiveAtFirst = new bool[AllPopupNames.Length];
            popupsActiveAfterAFrame = new bool[AllPopupNames.Length];
            GameObject[] popups = AllPopupNames.Select(n => FindPopup(n)).ToArray();
            for (int i = 0; i < popups.Length; ++i)
                popupsActiveAtFirst[i] = popups[i] != null && popups[i].activeSelf;
            TestHost.DrivenFrameLoop(1, 0.004f);
            screensActiveAfterAFrame = ScreenPreloadNames.Names.Select(n => Screen(n).activeSelf).ToArray();
            for (int i = 0; i < popups.Length; ++i)
                popupsActiveAfterAFrame[i] = popups[i] == null || popups[i].activeSelf;
            TestHost.DrivenFrameLoop(1, 0.004f);
            readyAfterNineMilliseconds = manager.Ready;
            TestHost.DrivenFrameLoop(3, 0.004f);
            readyLater = manager.Ready;
        }

        // A preloaded popup by name without moving it: under layer A or the popup root.
        GameObject FindPopup(string name)
        {
            foreach (Transform parent in new[] { manager.layerA.transform, manager.popupHolder.Root.transform })
            {
                Transform found = parent.Find(name);
                if (found != null)
                    return found.gameObject;
            }
            return null;
        }

        // Degrees a local rotation turns away from none.
        static float Turned(Quaternion rotation)
        {
            return 2.0f * (float)System.Math.Acos(System.Math.Min(1.0, System.Math.Abs(rotation.w))) * 57.29578f;
        }

        [TearDown]
        public void DropWhatTheTestMade()
        {
            foreach (GameObject each in made)
            {
                if (each != null)
                    NerraEngine.Object.DestroyImmediate(each);
            }
            made.Clear();
            TestGraphics.ResizeMainSurface(Width, Height);
        }

        [Test]
        public void TheRigIsMadeUnderTheServiceObjectAndItsRootSpansTheMetricsHeight()
        {
            Assert.IsTrue(rigUnderServiceObject);
            Assert.AreEqual(640, UILayoutMetrics.GetActiveHeight());
            Assert.AreEqual(UILayoutMetrics.GetActiveHeight(), manager.uiRoot.activeHeight);
            Assert.AreEqual(UIScaleRoot.ScalingStyle.Constrained, manager.uiRoot.scalingStyle);
            Assert.AreEqual(new[] { 0, 2147483647, 640 },
                new[] { manager.uiRoot.minimumHeight, manager.uiRoot.maximumHeight, manager.ReferenceHeight });
            Assert.AreSame(manager.rig.transform, manager.rig.cachedTransform);
            Assert.AreEqual(new[] { 9, 10, 11, 12, 13 },
                new[] { manager.layerA, manager.layerB, manager.layerC, manager.layerD, manager.layerE }.Select(l => l.layer).ToArray());
            Assert.AreSame(manager.layerA.camera, manager.cameraA);
            Assert.AreSame(manager.layerE.camera, manager.cameraE);
            Assert.AreSame(manager.cameraA, manager.Camera);
            Assert.AreEqual(13, manager.popupHolder.Root.layer);
            Assert.AreSame(manager.layerA.transform, manager.popupHolder.Root.transform.parent);
            Assert.AreEqual("FirstHintTarget", manager.FirstHintTarget.name);
            Assert.AreEqual("SecondHintTarget", manager.SecondHintTarget.name);
            Assert.AreEqual("HintParent", manager.HintParent.name);
            // The rig's scale: one UI unit is 2 / 640 of the rig's world units.
            Assert.AreEqual(320.0f, manager.GetScale(), 1e-3f);
        }

        [Test]
        public void TheScreensAndPopupsAreActiveInTheirFirstFrameAndInactiveFromTheNext()
        {
            Assert.AreEqual(Enumerable.Repeat(true, 10).ToArray(), screensActiveAtFirst, "made and saved active");
            Assert.AreEqual(Enumerable.Repeat(false, 10).ToArray(), screensActiveAfterAFrame);
            Assert.AreEqual(17, AllPopupNames.Length);
            Assert.AreEqual(Enumerable.Repeat(true, 17).ToArray(), popupsActiveAtFirst, "every popup found, active");
            Assert.AreEqual(Enumerable.Repeat(false, 17).ToArray(), popupsActiveAfterAFrame);
            Assert.AreEqual(10, holderPopups, "eleven names, one of them twice");
            Assert.AreEqual(10, manager.ScreenCount);
            Assert.AreEqual("MainMenuScreen", Screen("MainMenuScreen").name, "the clone mark removed");
            Assert.AreSame(manager.layerA.transform, Screen("OptionsScreen").transform.parent);
        }

        [Test]
        public void ReadyTurnsTrueOnceAHundredthOfASecondOfFramesPassed()
        {
            Assert.IsFalse(readyAfterNineMilliseconds);
            Assert.IsTrue(readyLater);
        }

        [Test]
        public void OpeningTheOpenScreenClosesAndOpensItAgainAndEachOpenTurnsTheAdsOn()
        {
            GameObject shop = Screen("ShopScreen");
            ScreenStateRecorder recorder = shop.AddComponent<ScreenStateRecorder>();
            try
            {
                ScreenAdManager.Instance.SetEnabled(false);
                Assert.AreSame(shop.GetComponent<MenuScreen>(), manager.Open("ShopScreen"));
                Assert.IsTrue(ScreenAdManager.Instance.Enabled);
                Assert.IsTrue(shop.activeSelf);
                ScreenAdManager.Instance.SetEnabled(false);
                manager.Open("ShopScreen");
                Assert.IsTrue(ScreenAdManager.Instance.Enabled, "again on the second open");
                Assert.IsTrue(shop.activeSelf);
                Assert.AreSame(shop.GetComponent<MenuScreen>(), manager.Current);
                // Activated before the ads are told, each time; the second open closed it first.
                Assert.AreEqual(new[] { "enable", "disable", "enable" }, recorder.Events.ToArray());

                GameObject gear = Screen("GearScreen");
                manager.Open("GearScreen");
                Assert.IsFalse(shop.activeSelf);
                Assert.IsTrue(gear.activeSelf);
                Assert.AreSame(gear.GetComponent<MenuScreen>(), manager.Current);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(recorder);
                manager.CloseCurrent(false);
            }
        }

        [Test]
        public void ClosingWithReopenReopensNothingAndClosingNothingChangesNothing()
        {
            GameObject profile = Screen("ProfileScreen");
            manager.Open("ProfileScreen");
            manager.CloseCurrent(true);
            Assert.IsFalse(profile.activeSelf);
            Assert.IsNull(manager.Current);
            manager.CloseCurrent(true);
            manager.CloseCurrent(false);
            Assert.IsNull(manager.Current);
            Assert.IsFalse(profile.activeSelf);
        }

        [Test]
        public void ANameThatIsNoScreenStopsOpenBeforeTheOpenScreenCloses()
        {
            GameObject friends = Screen("FriendsScreen");
            manager.Open("FriendsScreen");
            try
            {
                System.Exception error = Assert.Catch(() => manager.Open("NoSuchScreen"));
                StringAssert.Contains("Screens/NoSuchScreen", error.Message);
                Assert.IsTrue(friends.activeSelf);
                Assert.AreSame(friends.GetComponent<MenuScreen>(), manager.Current);
                Assert.IsFalse(manager.HasScreen("NoSuchScreen"));
            }
            finally
            {
                manager.CloseCurrent(false);
            }
        }

        [Test]
        public void GetScreenOfANameNeverOpenedMakesTheScreenWithoutOpeningIt()
        {
            // A second manager of its own: its screens are not preloaded.
            GameObject parent = new GameObject("Second service object");
            made.Add(parent);
            MenuScreenManager second = new MenuScreenManager(parent);
            Assert.IsFalse(second.HasScreen("MissionsScreen"));
            MenuScreen screen = second.GetScreen<MenuScreen>("MissionsScreen");
            Assert.IsTrue(second.HasScreen("MissionsScreen"));
            Assert.IsFalse(screen.gameObject.activeSelf, "not open, so not shown");
            Assert.AreSame(second.layerA.transform, screen.transform.parent);
            Assert.IsNull(second.Current);
            Assert.AreSame(screen, second.GetScreen<MenuScreen>("MissionsScreen"), "kept");
            Assert.IsNull(second.GetScreen<UIPanel>("MissionsScreen"), "the T on the screen's object");
            Assert.AreSame(screen, second.Open("MissionsScreen"));
            Assert.IsTrue(screen.gameObject.activeSelf, "shown once opened");
            second.CloseCurrent(false);
        }

        [Test]
        public void DetachGoesToTheRootObjectOrTheTopAndAttachPutsTheRigBackInPose()
        {
            GameObject savedRoot = AppBootstrap.RootObject;
            GameObject root = new GameObject("Root object");
            made.Add(root);
            Transform rig = manager.rig.transform;
            try
            {
                AppBootstrap.RootObject = null;
                manager.Detach();
                Assert.IsNull(rig.parent);
                AppBootstrap.RootObject = root;
                manager.Detach();
                Assert.AreSame(root.transform, rig.parent);

                rig.localPosition = new Vector3(1, 2, 3);
                rig.localEulerAngles = new Vector3(0, 30, 0);
                manager.cameraB.transform.localPosition = new Vector3(0, 0, -5);
                foreach (Camera each in new[] { manager.cameraA, manager.cameraB, manager.cameraC, manager.cameraD, manager.cameraE })
                    each.transform.localEulerAngles = new Vector3(10, 0, 0);
                foreach (GameObject layer in new[] { manager.layerA, manager.layerC, manager.layerD })
                    layer.GetComponent<UIPanel>().rebuildAll = false;
                manager.Attach();
                Assert.AreSame(ServiceObjectStartup.Instance.transform, rig.parent);
                Assert.AreEqual(Vector3.zero, rig.localPosition);
                Assert.AreEqual(0.0f, Turned(rig.localRotation), 1e-3f);
                Assert.AreEqual(Vector3.zero, manager.cameraB.transform.localPosition);
                foreach (Camera each in new[] { manager.cameraA, manager.cameraB, manager.cameraC, manager.cameraD })
                    Assert.AreEqual(0.0f, Turned(each.transform.localRotation), 1e-3f, each.name);
                Assert.AreEqual(10.0f, Turned(manager.cameraE.transform.localRotation), 1e-3f,
                    "the fifth camera is left alone");
                foreach (GameObject layer in new[] { manager.layerA, manager.layerC, manager.layerD })
                    Assert.IsTrue(layer.GetComponent<UIPanel>().rebuildAll, layer.name);
            }
            finally
            {
                AppBootstrap.RootObject = savedRoot;
                manager.cameraE.transform.localEulerAngles = Vector3.zero;
                manager.Attach();
            }
        }

        [Test]
        public void TheScaleIsTheInverseOfTheRigsScale()
        {
            Vector3 saved = manager.rig.cachedTransform.localScale;
            try
            {
                manager.rig.cachedTransform.localScale = new Vector3(0.0025f, 0.0025f, 0.0025f);
                Assert.AreEqual(400.0f, manager.GetScale(), 1e-3f);
            }
            finally
            {
                manager.rig.cachedTransform.localScale = saved;
            }
        }

        [Test]
        public void TheUISizeIsTheActiveHeightByTheLayersCameraOrElseTheScreen()
        {
            GameObject onLayerA = new GameObject("On layer A");
            made.Add(onLayerA);
            onLayerA.layer = 9;
            // The host's cameras keep the aspect of its first surface.
            manager.cameraA.aspect = 1136.0f / 640.0f;
            Assert.AreEqual(new Vector3(1136, 640, 1.775f), UIRig.GetUISize(onLayerA));

            GameObject undrawn = new GameObject("On a layer nothing draws");
            made.Add(undrawn);
            undrawn.layer = 30;
            // The sample scene's cameras draw every layer: not layer 30 for this test.
            Camera[] cameras = NerraEngine.Object.FindObjectsOfType(typeof(Camera)).Cast<Camera>().ToArray();
            int[] masks = cameras.Select(c => c.cullingMask).ToArray();
            try
            {
                foreach (Camera each in cameras)
                    each.cullingMask &= ~(1 << 30);
                Assert.IsNull(UITools.CameraForLayer(30));
                TestGraphics.ResizeMainSurface(1024, 768);
                Vector3 size = UIRig.GetUISize(undrawn);
                Assert.AreEqual(new[] { 1024.0f, 768.0f, 1.3333334f }, new[] { size.x, size.y, size.z });
            }
            finally
            {
                for (int i = 0; i < cameras.Length; ++i)
                    cameras[i].cullingMask = masks[i];
            }
        }

        [Test]
        public void TheAnchorPointLiesBesideTheSidePanelInFrontOfTheCamera()
        {
            Vector3 anchor = UILayoutMetrics.GetAnchorPoint();
            Assert.AreEqual(173.0f, anchor.x, 1e-3f);
            Assert.AreEqual(-200.0f * 640 / 768, anchor.y, 1e-3f);
            Assert.AreEqual(200.0f, anchor.z, 1e-3f);
            Vector3 scaled = UILayoutMetrics.GetAnchorPointScaled();
            Assert.AreEqual(anchor.x * 320.0f, scaled.x, 1e-1f);
            Assert.AreEqual(anchor.z * 320.0f, scaled.z, 1e-1f);
        }

        [Test]
        public void MapPointFindsWhereTheTargetCameraShowsWhatLayerAsCameraShows()
        {
            Vector3 world = manager.cameraA.ScreenToWorldPoint(new Vector3(300, 200, 1));
            Vector3 mapped = manager.MapPoint(manager.cameraB, world, 5.0f);
            Vector3 seen = manager.cameraB.WorldToScreenPoint(mapped);
            Assert.AreEqual(300.0f, seen.x, 1e-2f);
            Assert.AreEqual(200.0f, seen.y, 1e-2f);
            Assert.AreEqual(5.0f, seen.z, 1e-3f);
        }

        [Test]
        public void TheOverlayIsMadeOnceUnderLayerDAndInitialized()
        {
            ShowHideClickItem overlay = manager.GetOverlay();
            Assert.AreSame(manager.layerD.transform, overlay.transform.parent);
            Assert.IsNotNull(overlay.Marker, "initialized: its marker found");
            Assert.AreSame(overlay, manager.GetOverlay());
            overlay.ShowWith(true, true, null);
            overlay.Hide();
        }

        [Test]
        public void TheHintPointerAndTipPanelAreMadeOnceUnderTheHintParentAndPointAtTheRigsTargets()
        {
            HintPointer pointer = manager.HintPointer;
            Assert.AreSame(pointer, manager.HintPointer);
            Assert.AreSame(manager.HintParent.transform, pointer.transform.parent);
            Assert.AreEqual(9, pointer.look.gameObject.layer);
            foreach (GameObject target in new[] { manager.FirstHintTarget, manager.SecondHintTarget })
            {
                pointer.PointAt(target, () => null, target == manager.FirstHintTarget ? 1 : 2, false);
                Assert.AreEqual(target.transform.position.x, pointer.transform.position.x, 1e-4f, target.name);
                Assert.AreEqual(target.transform.position.y, pointer.transform.position.y, 1e-4f, target.name);
            }
            Assert.AreEqual(pointer.secondLookSprite, pointer.look.spriteName);
            pointer.Hide();
            TipPanel panel = manager.TipPanel;
            Assert.AreSame(panel, manager.TipPanel);
            Assert.AreSame(manager.HintParent.transform, panel.transform.parent);
            List<int> kinds = new List<int>();
            panel.Event += kinds.Add;
            panel.firstButton.GetComponent<UIInputHooks>().NotifyClick();
            panel.secondButton.GetComponent<UIInputHooks>().NotifyClick();
            CollectionAssert.AreEqual(new[] { 1, 2 }, kinds, "initialized: its buttons hooked");
            panel.Hide();
        }

        [Test]
        public void TheDebugScreenShowsAndHides()
        {
            GameObject debug = manager.namedChildComponent.gameObject;
            Assert.AreEqual("DebugScreen", debug.name);
            manager.SetDebugScreenShown(false);
            Assert.IsFalse(debug.activeSelf);
            manager.SetDebugScreenShown(true);
            Assert.IsTrue(debug.activeSelf);
        }

        [Test]
        public void ASecondInitializeMakesNoSecondServiceObject()
        {
            ServiceObjectStartup first = ServiceObjectStartup.Instance;
            MenuScreenManager firstManager = ServiceObjectStartup.ScreenManager;
            ServiceObjectStartup.Initialize();
            Assert.AreSame(first, ServiceObjectStartup.Instance);
            Assert.AreSame(firstManager, ServiceObjectStartup.ScreenManager);
            Assert.AreEqual(1, NerraEngine.Object.FindObjectsOfType(typeof(ServiceObjectStartup)).Length);
        }

        [Test]
        public void ACachedPopupMovesUnderTheSecondParentInAResetPlacement()
        {
            GameObject first = new GameObject("First parent");
            GameObject second = new GameObject("Second parent");
            made.Add(first);
            made.Add(second);
            second.layer = 5;
            ShowHideItem a = MenuScreen.GetOrCreatePopup<ShowHideItem>("RankUpPopup", first);
            a.transform.localPosition = new Vector3(4, 5, 6);
            a.transform.localScale = new Vector3(2, 2, 2);
            a.gameObject.SetActive(false);
            ShowHideItem b = MenuScreen.GetOrCreatePopup<ShowHideItem>("RankUpPopup", second);
            try
            {
                Assert.AreSame(a, b);
                Assert.AreSame(second.transform, b.transform.parent);
                Assert.AreEqual(0, first.transform.childCount);
                Assert.AreEqual(Vector3.zero, b.transform.localPosition);
                Assert.AreEqual(Vector3.one, b.transform.localScale);
                Assert.AreEqual(5, b.gameObject.layer);
                Assert.IsFalse(b.gameObject.activeSelf, "its active state left alone");
            }
            finally
            {
                MenuScreen.GetOrCreatePopup<ShowHideItem>("RankUpPopup", manager.layerA);
            }
            Assert.AreEqual(9, b.gameObject.layer);
        }

        [Test]
        public void CreatePopupMakesANewPopupEachTime()
        {
            GameObject parent = new GameObject("Popup parent");
            made.Add(parent);
            parent.layer = 11;
            ShowHideItem a = MenuScreen.CreatePopup<ShowHideItem>("MessagePopup", parent);
            ShowHideItem b = MenuScreen.CreatePopup<ShowHideItem>("MessagePopup", parent);
            Assert.AreNotSame(a, b);
            Assert.AreEqual(2, parent.transform.childCount);
            Assert.AreEqual(new[] { "MessagePopup", "MessagePopup" }, new[] { a.name, b.name });
            Assert.AreEqual(11, b.gameObject.layer);
            Assert.AreNotSame(a, MenuScreen.GetOrCreatePopup<ShowHideItem>("MessagePopup", manager.layerA),
                "made apart from the cached popup of the name");
        }

        [Test]
        public void ADestroyedCachedPopupIsMadeAgain()
        {
            GameObject parent = new GameObject("Popup parent");
            made.Add(parent);
            ShowHideItem before = MenuScreen.GetOrCreatePopup<ShowHideItem>("NewsPopup", parent);
            NerraEngine.Object.DestroyImmediate(before.gameObject);
            ShowHideItem after = MenuScreen.GetOrCreatePopup<ShowHideItem>("NewsPopup", parent);
            Assert.IsTrue(after != null);
            Assert.AreSame(parent.transform, after.transform.parent);
            Assert.AreEqual("NewsPopup", after.name);
            Assert.AreSame(after, MenuScreen.GetOrCreatePopup<ShowHideItem>("NewsPopup", manager.popupHolder.Root));
        }

        [Test]
        public void APrefabWithoutTheRequestedComponentRaisesAndLeavesNoCopy()
        {
            GameObject parent = new GameObject("Popup parent");
            made.Add(parent);
            System.Exception error = Assert.Catch(() => MenuScreen.CreatePopup<ShowHideClickItem>("MessagePopup", parent));
            Assert.AreEqual("The prefab \"MessagePopup\" has no ShowHideClickItem", error.Message);
            Assert.AreEqual(0, parent.transform.childCount);
        }
    }
}
