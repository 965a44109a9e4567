using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class CameraTests
    {
        GameObject made;
        readonly List<GameObject> others = new List<GameObject>();
        readonly List<Camera> parked = new List<Camera>();

        Camera MakeCamera(string name)
        {
            made = new GameObject(name);
            return (Camera)made.AddComponent(typeof(Camera));
        }

        // Another camera, destroyed after the test.
        Camera MakeOther(string name)
        {
            GameObject gameObject = new GameObject(name);
            others.Add(gameObject);
            return (Camera)gameObject.AddComponent(typeof(Camera));
        }

        static Camera[] AllCameras()
        {
            Camera[] cameras = new Camera[Camera.allCamerasCount];
            Assert.AreEqual(cameras.Length, Camera.GetAllCameras(cameras));
            return cameras;
        }

        static int IndexOf(Camera camera)
        {
            return Array.IndexOf(AllCameras(), camera);
        }

        [TearDown]
        public void DestroyMade()
        {
            if (made != null)
                NerraEngine.Object.DestroyImmediate(made);
            made = null;
            foreach (GameObject gameObject in others)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            others.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
        }

        // The level's own main cameras step aside (enabled again after the test).
        void ParkMainCameras()
        {
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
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
            Assert.Contains(camera, AllCameras());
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
            Assert.AreEqual(0.0f, camera.projectionMatrix[0, 2]);

            GameObject otherObject = new GameObject("Other camera");
            Camera other = (Camera)otherObject.AddComponent(typeof(Camera));
            other.fieldOfView = 25;
            other.backgroundColor = new Color(1, 0, 0, 1);
            other.clearFlags = CameraClearFlags.SolidColor;
            camera.CopyFrom(other);
            Assert.AreEqual(25.0f, camera.fieldOfView);
            Assert.AreEqual(CameraClearFlags.SolidColor, camera.clearFlags);
            NerraEngine.Object.DestroyImmediate(otherObject);

            TestHost.BeginLogCapture();
            camera.CopyFrom(null);
            string[] messages = TestHost.EndLogCapture();
            Assert.AreEqual(1, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Camera to copy from must not be null", messages[0]);
            Assert.AreEqual(25.0f, camera.fieldOfView);
        }

        [Test]
        public void TheSettingsAScriptChangesGiveTheHandComputedProjection()
        {
            Camera camera = MakeCamera("Projecting camera");
            camera.fieldOfView = 50;
            camera.nearClipPlane = 0.5f;
            camera.farClipPlane = 200;
            camera.aspect = 2;
            camera.rect = new Rect(0.25f, 0, 0.5f, 1);
            Assert.AreEqual(new Rect(0.25f, 0, 0.5f, 1), camera.rect);
            // An explicit aspect outlives the new rectangle.
            Assert.AreEqual(2.0f, camera.aspect);

            float f = 1.0f / (float)Math.Tan(25.0 * Math.PI / 180.0);
            Matrix4x4 perspective = new Matrix4x4();
            perspective[0, 0] = f / 2;
            perspective[1, 1] = f;
            perspective[2, 2] = (200 + 0.5f) / (0.5f - 200);
            perspective[2, 3] = 2 * 200 * 0.5f / (0.5f - 200);
            perspective[3, 2] = -1;
            Near.Same(perspective, camera.projectionMatrix, "perspective");

            camera.orthographic = true;
            camera.orthographicSize = 4;
            Assert.IsTrue(camera.isOrthographic);
            Assert.AreEqual(4.0f, camera.orthographicSize);
            Matrix4x4 orthographic = new Matrix4x4();
            orthographic[0, 0] = 1.0f / (4 * 2);
            orthographic[1, 1] = 1.0f / 4;
            orthographic[2, 2] = -2.0f / (200 - 0.5f);
            orthographic[2, 3] = -(200 + 0.5f) / (200 - 0.5f);
            orthographic[3, 3] = 1;
            Near.Same(orthographic, camera.projectionMatrix, "orthographic");
            camera.orthographic = false;
            Assert.IsFalse(camera.isOrthographic);
        }

        [Test]
        public void DepthAndTheTargetTextureOrderTheCameraList()
        {
            Camera first = MakeCamera("Low camera");
            Camera second = MakeOther("High camera");
            first.depth = 1;
            second.depth = 2;
            Assert.Less(IndexOf(first), IndexOf(second));
            first.depth = 3;
            Assert.AreEqual(3.0f, first.depth);
            Assert.Greater(IndexOf(first), IndexOf(second));
            first.depth = 1;

            // Drawing into a texture puts the camera after every screen camera; the screen brings it back.
            RenderTexture texture = new RenderTexture(32, 32, 16);
            try
            {
                first.targetTexture = texture;
                Assert.AreEqual(texture, first.targetTexture);
                Camera[] all = AllCameras();
                Assert.AreEqual(first, all[all.Length - 1]);
                first.targetTexture = null;
                Assert.IsNull(first.targetTexture);
                Assert.Less(IndexOf(first), IndexOf(second));
            }
            finally
            {
                first.targetTexture = null;
                NerraEngine.Object.DestroyImmediate(texture);
            }
        }

        [Test]
        public void ScreenPointsTurnIntoRaysWhateverTheirDepth()
        {
            Camera camera = MakeCamera("Ray camera");
            camera.transform.position = new Vector3(0, 1, -10);
            Vector3 screen = camera.WorldToScreenPoint(new Vector3(2, 3, 5));
            Near.Same(new Vector3(2, 3, 5), camera.ScreenToWorldPoint(screen), "round trip");
            Ray near = camera.ScreenPointToRay(new Vector3(screen.x, screen.y, 0));
            Ray far = camera.ScreenPointToRay(new Vector3(screen.x, screen.y, 500));
            Near.Same(near.origin, far.origin, "origin");
            Near.Same(near.direction, far.direction, "direction");
            Near.Same(new Vector3(2, 2, 15).normalized, near.direction, "towards the point");
        }

        // On ES 3 the HDR format is the half-float one; the ES 2 device falls back to its default format.
        [Test]
        public void HdrIsInEffectOnlyWhereTheDeviceRendersIt()
        {
            bool es3 = TestGraphics.DeviceIsGLES30();
            Camera camera = MakeCamera("HDR camera");
            int level = TestGraphics.CurrentQualityLevel();
            bool offered = TestGraphics.SetRenderTextureFormatSupported(2, true);
            try
            {
                // Without anti-aliasing, as the fastest level has it.
                QualitySettings.SetQualityLevel(0, false);
                Assert.IsFalse(camera.hdr, "not asked for");
                camera.hdr = true;
                Assert.IsTrue(camera.hdr, "the half-float format offered");
                TestGraphics.SetRenderTextureFormatSupported(2, false);
                Assert.AreEqual(!es3, camera.hdr, "the half-float format hidden");
                TestGraphics.SetRenderTextureFormatSupported(2, true);
                camera.hdr = false;
                Assert.IsFalse(camera.hdr, "no longer asked for");
            }
            finally
            {
                TestGraphics.SetRenderTextureFormatSupported(2, offered);
                QualitySettings.SetQualityLevel(level, false);
            }
        }

        [Test]
        public void TheMainCameraIsTheFirstEnabledOneTaggedAsMain()
        {
            ParkMainCameras();
            Assert.IsNull(Camera.main);
            Camera first = MakeCamera("First main camera");
            Camera second = MakeOther("Second main camera");
            first.gameObject.tag = "MainCamera";
            second.gameObject.tag = "MainCamera";
            Assert.AreEqual(first, Camera.main);
            first.enabled = false;
            Assert.AreEqual(second, Camera.main);
            second.enabled = false;
            Assert.IsNull(Camera.main);
            first.enabled = true;
            Assert.AreEqual(first, Camera.main);
        }

        [Test]
        public void TheCameraListFillsAnArrayLargeEnough()
        {
            MakeCamera("Listed camera");
            MakeOther("Other listed camera");
            int count = Camera.allCamerasCount;
            Camera[] exact = new Camera[count];
            Assert.AreEqual(count, Camera.GetAllCameras(exact));
            CollectionAssert.AllItemsAreNotNull(exact);

            Camera kept = MakeOther("Kept in the last element");
            kept.enabled = false;
            Camera[] larger = new Camera[count + 1];
            larger[count] = kept;
            Assert.AreEqual(count, Camera.GetAllCameras(larger));
            Assert.AreEqual(kept, larger[count]);
            CollectionAssert.AreEqual(exact, larger.Take(count).ToArray());

            ArgumentException small =
                Assert.Throws<ArgumentException>(() => Camera.GetAllCameras(new Camera[count - 1]));
            Assert.AreEqual("Passed in array to fill with cameras is to small to hold the number of cameras. " +
                            "Use Camera.allCamerasCount to get the needed size.", small.Message);
            NullReferenceException missing = Assert.Throws<NullReferenceException>(() => Camera.GetAllCameras(null));
            Assert.AreEqual("(null)", missing.Message);
        }

        [Test]
        public void CopyingTakesPoseAndSettingsButKeepsTheListPlace()
        {
            Camera camera = MakeCamera("Copying camera");
            Camera middle = MakeOther("Middle camera");
            Camera source = MakeOther("Source camera");
            camera.depth = 1;
            middle.depth = 2;
            source.depth = 9;
            source.transform.position = new Vector3(4, 5, 6);
            source.transform.rotation = Quaternion.Euler(10, 20, 30);
            source.transform.localScale = new Vector3(2, 2, 2);
            source.orthographic = true;
            source.orthographicSize = 7;
            source.nearClipPlane = 2;
            source.farClipPlane = 50;
            source.cullingMask = 0x0F;
            source.rect = new Rect(0, 0, 0.5f, 0.5f);

            camera.CopyFrom(source);
            Near.Same(new Vector3(4, 5, 6), camera.transform.position, "position");
            Near.Same(Quaternion.Euler(10, 20, 30), camera.transform.rotation, "rotation");
            Near.Same(new Vector3(2, 2, 2), camera.transform.localScale, "scale");
            Assert.IsTrue(camera.orthographic);
            Assert.AreEqual(7.0f, camera.orthographicSize);
            Assert.AreEqual(2.0f, camera.nearClipPlane);
            Assert.AreEqual(50.0f, camera.farClipPlane);
            Assert.AreEqual(0x0F, camera.cullingMask);
            Assert.AreEqual(new Rect(0, 0, 0.5f, 0.5f), camera.rect);
            Assert.AreEqual(9.0f, camera.depth);
            Assert.Less(IndexOf(camera), IndexOf(middle), "the copied depth does not re-sort the list");
        }

        [Test]
        public void FloatGettersTestTheirReceiverFirst()
        {
            Camera camera = MakeCamera("Reflected camera");
            camera.fieldOfView = 35;
            PropertyInfo property = typeof(Camera).GetProperty("fieldOfView");
            Assert.AreEqual(35.0f, property.GetValue(camera, null));
            foreach (string name in new[] { "fieldOfView", "nearClipPlane", "farClipPlane", "orthographicSize",
                                            "depth", "aspect", "pixelWidth", "pixelHeight" })
            {
                MethodInfo getter = typeof(Camera).GetProperty(name).GetGetMethod();
                var open = (Func<Camera, float>)Delegate.CreateDelegate(typeof(Func<Camera, float>), getter);
                Assert.AreEqual(camera.GetType().GetProperty(name).GetValue(camera, null), open(camera), name);
                NullReferenceException raised = Assert.Throws<NullReferenceException>(() => open(null), name);
                Assert.AreEqual(new NullReferenceException().Message, raised.Message, name);
            }
        }
    }
}
