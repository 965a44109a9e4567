using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // The scene of the UI drawing fixtures that read a render texture back: a UI camera drawing into a render
    // texture, clearing to Backdrop, on Layer; the level's main cameras parked while it stands. By default 128 x
    // 128 at orthographic size 64 over black: one unit one pixel, pixel (px, py) showing the unit square from
    // (px - 64, py - 64). What a fixture makes goes in made (Make puts its objects there) and is destroyed after
    // each test, last first.
    public abstract class RenderTextureScene
    {
        protected const int Layer = 27;

        protected readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();
        protected RenderTexture target;

        protected virtual int TargetWidth { get { return 128; } }
        protected virtual int TargetHeight { get { return 128; } }
        protected virtual float OrthographicSize { get { return 64; } }
        // 0 leaves the camera's own.
        protected virtual float Aspect { get { return 0; } }
        protected virtual Color Backdrop { get { return Color.black; } }

        // What has to stand before the camera is made: this SetUp runs before a fixture's own.
        protected virtual void BeforeCamera()
        {
        }

        [SetUp]
        public void MakeCameraScene()
        {
            BeforeCamera();
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject eye = Make("ui camera");
            Camera camera = eye.AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = OrthographicSize;
            if (Aspect > 0)
                camera.aspect = Aspect;
            camera.nearClipPlane = 1;
            camera.farClipPlane = 21;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Backdrop;
            camera.cullingMask = 1 << Layer;
            target = new RenderTexture(TargetWidth, TargetHeight, 24);
            made.Add(target);
            camera.targetTexture = target;
            eye.AddComponent<UICamera>();
        }

        [TearDown]
        public void DropCameraScene()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
            UIRenderBatch.DestroyAll();
        }

        protected GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            made.Add(go);
            return go;
        }
    }
}
