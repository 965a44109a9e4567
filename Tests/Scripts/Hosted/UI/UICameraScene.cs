using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // The scene of the UI drawing fixtures: an orthographic UI camera on Layer clearing to Backdrop, aimed by the
    // scene kind (a render texture, a corner of the back buffer); the level's main cameras parked while it
    // stands. What a fixture makes goes in made (Make puts its objects there) and is destroyed after each test,
    // last first.
    public abstract class UICameraScene
    {
        protected const int Layer = 27;

        protected readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<Camera> parked = new List<Camera>();

        protected abstract float OrthographicSize { get; }
        protected abstract Color Backdrop { get; }

        // Where the camera draws: set before its UI camera is added, which reads it.
        protected abstract void Aim(Camera camera);

        // What has to stand before the camera is made: this SetUp runs before a fixture's own.
        protected virtual void BeforeCamera()
        {
        }

        // What has to go after the scene is dropped: this TearDown runs after a fixture's own.
        protected virtual void AfterScene()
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
            camera.nearClipPlane = 1;
            camera.farClipPlane = 21;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Backdrop;
            camera.cullingMask = 1 << Layer;
            Aim(camera);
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
            AfterScene();
        }

        protected GameObject Make(string name)
        {
            return Make(name, null);
        }

        protected GameObject Make(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            if (parent != null)
                go.transform.parent = parent;
            made.Add(go);
            return go;
        }
    }
}
