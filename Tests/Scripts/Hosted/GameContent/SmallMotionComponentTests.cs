using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The top-edge marker against the menu rig's third camera, and the glow and the two rotators on driven
    // frames of a fixed time, paused and not.
    [TestFixture]
    public class SmallMotionComponentTests : UISceneFixture
    {
        const float Frame = 0.25f;
        UserInformation savedUser;
        MenuScreenManager savedManager;
        GameObject rigHolder;

        [SetUp]
        public void KeepUserAndManager()
        {
            savedUser = UserManager.CurrentUser;
            savedManager = ServiceObjectStartup.ScreenManager;
            UserManager.CurrentUser = null;
            Nerra.Tests.Scripts.Hosted.GenericInstances.DrivenFrames.SettleFrameTime(Frame);
        }

        [TearDown]
        public void RestoreUserManagerAndSpeed()
        {
            UserManager.CurrentUser = savedUser;
            ServiceObjectStartup.ScreenManager = savedManager;
            if (rigHolder != null)
                NerraEngine.Object.DestroyImmediate(rigHolder);
            rigHolder = null;
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
        }

        static UserInformation UserAt(int level)
        {
            return new UserInformation("u-9", "", "", 0, new List<CharacterInformation>(), new GameStatsProfile(0, 0, 0, null),
                new RankData(0, 0), level, new List<ExtendedTutorialManager.Tips>(), false);
        }

        Camera ViewCamera()
        {
            if (ServiceObjectStartup.ScreenManager == null)
            {
                rigHolder = new GameObject("rig holder");
                ServiceObjectStartup.ScreenManager = new MenuScreenManager(rigHolder);
            }
            return ServiceObjectStartup.ScreenManager.cameraC;
        }

        TopEdgeMarker Marker()
        {
            UISpriteAtlas atlas = Make("atlas", null).AddComponent<UISpriteAtlas>();
            UISpriteWidget own = Add<UISpriteWidget>("owner", Add<UIPanel>("panel", null).transform);
            own.atlas = atlas;
            return own.gameObject.AddComponent<TopEdgeMarker>();
        }

        static string Anchors(UIWidget w)
        {
            return w.anchorLeft.pixelOffset + " " + w.anchorRight.pixelOffset + " " + w.anchorBottom.pixelOffset + " " +
                w.anchorTop.pixelOffset;
        }

        [Test]
        public void TheMarkerHangsBelowTheViewsTopByTheUsersProgress()
        {
            Camera view = ViewCamera();
            TopEdgeMarker m = Marker();
            TestHost.DrivenFrameLoop(1, Frame);
            UISpriteWidget marker = m.marker;
            Assert.IsNotNull(marker);
            Assert.AreEqual(m.transform, marker.transform.parent);
            Assert.AreEqual(m.transform, marker.anchorLeft.targetTransform);
            Assert.AreEqual(m.transform, marker.anchorRight.targetTransform);
            Assert.AreEqual(view.transform, marker.anchorBottom.targetTransform);
            Assert.AreEqual(view.transform, marker.anchorTop.targetTransform);
            Assert.AreEqual(new[] { 0.5f, 0.5f, 1.0f, 1.0f }, new[] { marker.anchorLeft.fraction, marker.anchorRight.fraction,
                marker.anchorBottom.fraction, marker.anchorTop.fraction });
            Assert.AreEqual("-7 7 -98 -80", Anchors(marker), "no user");

            object[][] cases = { new object[] { 2, "-7 7 -18 0" }, new object[] { 3, "-7 7 -98 -80" },
                new object[] { 0, "-7 7 -18 0" } };
            foreach (object[] c in cases)
            {
                UserManager.CurrentUser = UserAt((int)c[0]);
                TestHost.DrivenFrameLoop(1, Frame);
                Assert.AreEqual(c[1], Anchors(marker), "level " + c[0]);
            }

            m.CreateMarker();
            Assert.AreSame(marker, m.marker, "made once");
        }

        [Test]
        public void WithoutFollowingProgressTheAnchorsKeepTheirFirstValues()
        {
            ViewCamera();
            TopEdgeMarker m = Marker();
            m.followProgress = false;
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual("-7 7 -18 0", Anchors(m.marker));
        }

        [Test]
        public void TheGlowPulsesOnEngineTimeAndTurnsOnGameTime()
        {
            UISpriteWidget sprite = Add<UISpriteWidget>("glow", Add<UIPanel>("panel", null).transform);
            SpinningGlow glow = sprite.gameObject.AddComponent<SpinningGlow>();
            glow.rotationSpeed = 40;
            glow.pulseDepth = 0.5f;
            glow.pulseFrequency = 2;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreSame(sprite, glow.sprite);
            Assert.AreEqual(10, sprite.transform.localEulerAngles.z, 0.01f);
            Assert.AreEqual(1 - 0.5f * (Mathf.Sin(0.5f) + 1) * 0.5f, sprite.alpha, 1e-4f);

            GameSpeedManager.SetSpeed(0.0f);
            float before = sprite.alpha;
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(10, sprite.transform.localEulerAngles.z, 0.01f, "no turn while paused");
            Assert.AreNotEqual(before, sprite.alpha, "still pulsing");
            Assert.AreEqual(1 - 0.5f * (Mathf.Sin(2 * glow.elapsed) + 1) * 0.5f, sprite.alpha, 1e-4f);
        }

        [TestCase(20.0f, true, 1.0f, -5.0f)]
        [TestCase(-20.0f, false, 1.0f, 5.0f)]
        [TestCase(-20.0f, true, 2.0f, -10.0f)]
        [TestCase(20.0f, true, 0.0f, 0.0f)]
        public void RotateAroundZTurnsBySpeedAndDirectionOnGameTime(float speed, bool clockwise, float gameSpeed, float z)
        {
            GameObject go = Make("z", null);
            go.transform.localEulerAngles = new Vector3(0, 0, 30);
            RotateAroundZ r = go.AddComponent<RotateAroundZ>();
            r.speed = speed;
            r.clockwise = clockwise;
            GameSpeedManager.SetSpeed(gameSpeed);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(30 + z, go.transform.localEulerAngles.z, 0.01f);
        }

        [Test]
        public void RotateAroundYTurnsThirtyDegreesASecondEvenWhilePaused()
        {
            GameObject go = Make("y", null);
            go.AddComponent<RotateAroundY>();
            GameSpeedManager.SetSpeed(0.0f);
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(15, go.transform.localEulerAngles.y, 0.01f);
        }
    }
}
