using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class CameraTests
    {
        GameObject made;

        Camera MakeCamera(string name)
        {
            made = new GameObject(name);
            return (Camera)made.AddComponent(typeof(Camera));
        }

        [TearDown]
        public void DestroyMade()
        {
            if (made != null)
                NerraEngine.Object.DestroyImmediate(made);
            made = null;
        }

        [Test]
        public void ANewCameraHasTheDefaultsAndJoinsTheCameraList()
        {
            int before = Camera.allCamerasCount;
            Camera camera = MakeCamera("Script camera");
            Assert.AreEqual(60.0f, camera.fieldOfView);
            Assert.AreEqual(0.3f, camera.nearClipPlane, 1e-6f);
            Assert.AreEqual(1000.0f, camera.farClipPlane);
            Assert.AreEqual(CameraClearFlags.Skybox, camera.clearFlags);
            Assert.AreEqual(-1, camera.cullingMask);
            Assert.IsFalse(camera.orthographic);
            Assert.IsNull(camera.targetTexture);
            Assert.AreEqual(before + 1, Camera.allCamerasCount);
            Assert.Contains(camera, Camera.allCameras);
            camera.enabled = false;
            Assert.AreEqual(before, Camera.allCamerasCount);
        }

        [Test]
        public void ConversionsRoundTripThroughTheScriptCalls()
        {
            Camera camera = MakeCamera("Converting camera");
            camera.transform.position = new Vector3(1, 2, 3);
            camera.transform.rotation = Quaternion.Euler(0, 90, 0);
            camera.fieldOfView = 90;
            camera.aspect = 1;
            camera.nearClipPlane = 1;
            camera.farClipPlane = 101;
            // 5 ahead, 2 to the right, 1 up.
            Vector3 viewport = camera.WorldToViewportPoint(new Vector3(6, 3, 1));
            Near.Same(new Vector3(0.7f, 0.6f, 5), viewport, "viewport");
            Near.Same(new Vector3(6, 3, 1), camera.ViewportToWorldPoint(viewport), "back to world");
            Vector3 screen = camera.WorldToScreenPoint(new Vector3(6, 3, 1));
            Near.Same(new Vector3(6, 3, 1), camera.ScreenToWorldPoint(screen), "screen to world");
            Near.Same(viewport, camera.ScreenToViewportPoint(screen), "screen to viewport");
            Ray ray = camera.ScreenPointToRay(camera.WorldToScreenPoint(new Vector3(50, 2, 3)));
            Near.Same(new Vector3(2, 2, 3), ray.origin, "ray origin");
            Near.Same(new Vector3(1, 0, 0), ray.direction, "ray direction");
            Assert.AreEqual(-1.02f, camera.projectionMatrix[2, 2], 1e-4f);
            Matrix4x4 view = camera.worldToCameraMatrix;
            Near.Same(new Vector3(0, 0, -5), view.MultiplyPointAffine(new Vector3(6, 2, 3)), "view");
        }

        [Test]
        public void RectanglesMatricesAndCopying()
        {
            Camera camera = MakeCamera("Rect camera");
            float fullWidth = camera.pixelWidth;
            camera.rect = new Rect(-0.5f, 0, 1, 1);
            Assert.AreEqual(-0.5f, camera.rect.x);
            Assert.AreEqual(0.0f, camera.pixelRect.x);
            Assert.AreEqual(fullWidth * 0.5f, camera.pixelWidth, 1e-3f);

            Matrix4x4 projection = camera.projectionMatrix;
            projection[0, 2] = 0.25f;
            camera.projectionMatrix = projection;
            Assert.AreEqual(0.25f, camera.projectionMatrix[0, 2]);
            camera.ResetProjectionMatrix();
            Assert.AreEqual(0.0f, camera.projectionMatrix[0, 2]);

            GameObject otherObject = new GameObject("Other camera");
            Camera other = (Camera)otherObject.AddComponent(typeof(Camera));
            other.fieldOfView = 25;
            other.backgroundColor = new Color(1, 0, 0, 1);
            other.clearFlags = CameraClearFlags.SolidColor;
            camera.CopyFrom(other);
            Assert.AreEqual(25.0f, camera.fieldOfView);
            Assert.AreEqual(1.0f, camera.backgroundColor.r);
            Assert.AreEqual(CameraClearFlags.SolidColor, camera.clearFlags);
            NerraEngine.Object.DestroyImmediate(otherObject);

            TestHost.BeginLogCapture();
            camera.CopyFrom(null);
            string[] messages = TestHost.EndLogCapture();
            Assert.AreEqual(1, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Camera to copy from must not be null", messages[0]);
            Assert.AreEqual(25.0f, camera.fieldOfView);
        }
    }
}
