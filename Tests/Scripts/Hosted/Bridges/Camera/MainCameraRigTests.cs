using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Bridges.CameraMoves
{
    // The rig made from the sample data's prefab; each test makes its own and puts the statics back.
    [TestFixture]
    public class MainCameraRigTests
    {
        MainCameraRig savedInstance;
        CameraLayers savedLayers;
        MainCameraRig rig;

        [SetUp]
        public void ARigFromItsPrefab()
        {
            savedInstance = MainCameraRig.Instance;
            savedLayers = MainCameraRig.CameraLayers;
            // A cover another test's rig left (it goes once frames run) is not this rig's.
            DropCovers();
            MainCameraRig.Create();
            rig = MainCameraRig.Instance;
            // Nothing to draw for these tests.
            rig.MainCamera.cullingMask = 0;
        }

        [TearDown]
        public void StaticsBack()
        {
            if (MainCameraRig.CameraLayers != null)
            {
                NerraEngine.Object.DestroyImmediate(MainCameraRig.CameraLayers.FirstLayer);
                NerraEngine.Object.DestroyImmediate(MainCameraRig.CameraLayers.SecondLayer);
            }
            DropCovers();
            if (rig != null)
                NerraEngine.Object.DestroyImmediate(rig.gameObject);
            MainCameraRig.Instance = savedInstance;
            MainCameraRig.CameraLayers = savedLayers;
        }

        static void DropCovers()
        {
            foreach (NerraEngine.Object cover in NerraEngine.Object.FindObjectsOfType(typeof(ScreenCover)))
                NerraEngine.Object.DestroyImmediate(((ScreenCover)cover).gameObject);
        }

        static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.Less((expected - actual).magnitude, 1e-4f, what + ": expected " + expected + ", got " + actual);
        }

        static void NearAngles(Vector3 expected, Vector3 actual, string what)
        {
            Vector3 difference = new Vector3(Turn(expected.x, actual.x), Turn(expected.y, actual.y), Turn(expected.z, actual.z));
            Assert.Less(difference.magnitude, 1e-2f, what + ": expected " + expected + ", got " + actual);
        }

        // The shortest turn between two angles in degrees.
        static float Turn(float from, float to)
        {
            float d = (to - from) % 360.0f;
            if (d > 180.0f)
                d -= 360.0f;
            if (d < -180.0f)
                d += 360.0f;
            return d;
        }

        Camera[] LayerCameras()
        {
            return new[] { MainCameraRig.CameraLayers.FirstLayer.camera, MainCameraRig.CameraLayers.SecondLayer.camera };
        }

        [Test]
        public void CreateMakesTheRigWithItsLayerSetAndAOneFrameCover()
        {
            Assert.AreEqual("MainCameraRig(Clone)", rig.name);
            Assert.AreSame(rig.camera, rig.MainCamera);
            Assert.IsTrue(rig.useCameraLayers);
            Assert.IsNotNull(MainCameraRig.CameraLayers);
            NerraEngine.Object[] covers = NerraEngine.Object.FindObjectsOfType(typeof(ScreenCover));
            Assert.AreEqual(1, covers.Length, "one cover");
            Assert.AreEqual(1, ((ScreenCover)covers[0]).FramesLeft);
            foreach (Camera layer in LayerCameras())
            {
                Assert.AreSame(rig.transform, layer.transform.parent);
                Assert.AreEqual(CameraClearFlags.Depth, layer.clearFlags);
            }
        }

        [Test]
        public void BlendPhaseZeroRunsFromTheTiltedStartToTheWideViewAndPhaseOneKeepsTheRotation()
        {
            rig.MainCamera.fieldOfView = 33.0f;
            rig.BlendView(0, 0.0f);
            Near(new Vector3(0.0f, -0.56f, -6.6f), rig.transform.position, "t 0");
            NearAngles(new Vector3(16.07f, 0.0f, 0.0f), rig.transform.eulerAngles, "t 0");
            foreach (Camera layer in LayerCameras())
            {
                Assert.IsNull(layer.transform.parent, "detached");
                Assert.AreEqual(33.0f, layer.fieldOfView, "the main camera's field of view");
            }
            rig.BlendView(0, 1.0f);
            Near(MainCameraRig.WideViewPosition, rig.transform.position, "t 1");
            NearAngles(Vector3.zero, rig.transform.eulerAngles, "t 1");
            rig.BlendView(0, 5.0f);
            Near(MainCameraRig.WideViewPosition, rig.transform.position, "t clamped");

            rig.transform.eulerAngles = new Vector3(0.0f, 30.0f, 0.0f);
            rig.transform.position = new Vector3(9.0f, 9.0f, 9.0f);
            rig.BlendView(1, 0.7f);
            Near(MainCameraRig.BlendStartPosition, rig.transform.position, "phase 1");
            NearAngles(new Vector3(0.0f, 30.0f, 0.0f), rig.transform.eulerAngles, "phase 1 keeps the rotation");
            Assert.AreSame(rig.transform, LayerCameras()[0].transform.parent, "attached");

            rig.BlendView(2, 0.5f);
            Near(Vector3.Lerp(MainCameraRig.WideViewPosition, MainCameraRig.BlendEndPosition, 0.5f), rig.transform.position,
                "phase 2");
            NearAngles(Vector3.zero, rig.transform.eulerAngles, "phase 2");
            rig.BlendView(7, 0.5f);
            Near(Vector3.Lerp(MainCameraRig.WideViewPosition, MainCameraRig.BlendEndPosition, 0.5f), rig.transform.position,
                "another phase changes nothing else");
        }

        [Test]
        public void TheFixedViewsSetFieldOfViewPoseAndClearingOnBothLayerCameras()
        {
            rig.MainCamera.clearFlags = CameraClearFlags.Skybox;
            Vector3 wide = rig.SetWideView(false);
            Near(MainCameraRig.WideViewPosition, wide, "answered");
            Assert.AreEqual(25.0f, rig.MainCamera.fieldOfView);
            Assert.AreEqual(CameraClearFlags.Depth, rig.MainCamera.clearFlags);
            foreach (Camera layer in LayerCameras())
            {
                Assert.AreEqual(25.0f, layer.fieldOfView);
                Assert.IsNull(layer.transform.parent);
            }
            rig.SetCloseView();
            Assert.AreEqual(40.0f, rig.MainCamera.fieldOfView);
            Near(new Vector3(-2.488161f, 0.09759685f, -10.66729f), rig.transform.position, "close");
            NearAngles(new Vector3(354.222f, 353.5525f, 4.837797f), rig.transform.eulerAngles, "close");
            foreach (Camera layer in LayerCameras())
            {
                Assert.AreEqual(40.0f, layer.fieldOfView);
                Assert.AreSame(rig.transform, layer.transform.parent);
                Near(rig.transform.position, layer.transform.position, "on the rig");
            }
            rig.ResetView(false);
            Assert.AreEqual(45.0f, rig.MainCamera.fieldOfView);
            Near(Vector3.zero, rig.transform.position, "reset");
            Assert.AreEqual(Quaternion.identity, rig.transform.rotation);
            foreach (Camera layer in LayerCameras())
                Assert.AreEqual(45.0f, layer.fieldOfView);
        }

        [Test]
        public void TheCheckLogsNothingOnANeutralCameraAndRepairsAndReportsEachDifference()
        {
            rig.ResetView(false);
            TestHost.BeginLogCapture();
            rig.ResetView(true);
            CollectionAssert.IsEmpty(TestHost.EndLogCapture());

            rig.MainCamera.fieldOfView = 30.0f;
            rig.transform.position = new Vector3(1.0f, 2.0f, 3.0f);
            rig.transform.rotation = Quaternion.Euler(0.0f, 30.0f, 0.0f);
            TestHost.BeginLogCapture();
            rig.ResetView(true);
            string[] log = TestHost.EndLogCapture();
            string all = string.Join("\n", log);
            foreach (string text in new[] { MainCameraRig.WrongFieldOfViewText + "30", MainCameraRig.WrongPositionText,
                MainCameraRig.WrongRotationText })
                Assert.AreEqual(1, Array.FindAll(log, line => line.Contains(text)).Length, text + " in\n" + all);
            Assert.AreEqual(45.0f, rig.MainCamera.fieldOfView);
            Assert.AreEqual(Vector3.zero, rig.transform.position);
            Assert.AreEqual(Quaternion.identity, rig.transform.rotation);
            TestHost.BeginLogCapture();
            rig.ResetView(true);
            CollectionAssert.IsEmpty(TestHost.EndLogCapture(), "repaired");
        }

        [Test]
        public void WithoutALayerSetEveryViewWorksOnTheMainCameraAlone()
        {
            GameObject plain = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab(MainCameraRig.PrefabName, 0));
            try
            {
                MainCameraRig alone = plain.GetComponent<MainCameraRig>();
                alone.useCameraLayers = false;
                MainCameraRig.CameraLayers = null;
                alone.SetWideView(true);
                Assert.AreEqual(25.0f, alone.MainCamera.fieldOfView);
                alone.BlendView(0, 0.5f);
                alone.BlendView(1, 0.5f);
                alone.BlendView(2, 0.5f);
                alone.SetCloseView();
                alone.ResetView(false);
                alone.ResetView(true);
                Assert.AreEqual(45.0f, alone.MainCamera.fieldOfView);
                Assert.AreEqual(0, plain.transform.childCount);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(plain);
            }
        }
    }
}
