using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // The scene of the UI drawing fixtures that read a render texture back: a UI camera drawing into a 128 x 128
    // render texture, one unit one pixel (pixel (px, py) shows the unit square from (px - 64, py - 64)), clearing
    // to black, on Layer; the level's main cameras parked while it stands. What a fixture makes goes in made (Make
    // puts its objects there) and is destroyed after each test, last first.
    public abstract class RenderTextureScene
    {
        protected const int Layer = 27;

        protected readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();
        protected RenderTexture target;

        [SetUp]
        public void MakeCameraScene()
        {
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject eye = Make("ui camera");
            Camera camera = eye.AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 64;
            camera.nearClipPlane = 1;
            camera.farClipPlane = 21;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.black;
            camera.cullingMask = 1 << Layer;
            target = new RenderTexture(128, 128, 24);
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
