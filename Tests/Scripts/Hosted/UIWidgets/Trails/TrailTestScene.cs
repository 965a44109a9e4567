using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Wrenloft.Effects.Trails;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets.Trails
{
    // What the trail tests share: the main cameras parked (ribbons then face world forward), objects on one layer,
    // flat vertex-coloured materials, and every made object destroyed afterwards, trails first so the renderers'
    // shared state is dropped with the last of them.
    public class TrailTestScene
    {
        public const int Layer = 26;
        // Exact in binary, so ages sum without rounding.
        public const float Step = 0.0625f;

        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly List<GameObject> trails = new List<GameObject>();
        readonly List<Camera> parked = new List<Camera>();

        readonly int savedWidth = Screen.width;
        readonly int savedHeight = Screen.height;

        // The host draws into the lower-left 64 x 64 pixels of a 128 x 128 screen.
        public TrailTestScene()
        {
            TestGraphics.ResizeMainSurface(128, 128);
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
        }

        public void Drop()
        {
            foreach (GameObject trail in trails)
            {
                if (trail != null)
                    NerraEngine.Object.DestroyImmediate(trail);
            }
            trails.Clear();
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
            if (savedWidth > 0 && savedHeight > 0)
                TestGraphics.ResizeMainSurface(savedWidth, savedHeight);
            // Merged meshes of the last frame go at the end of the next one.
            TestHost.DrivenFrameLoop(1, Step);
        }

        public GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            made.Add(go);
            return go;
        }

        // An emitting trail on its own object at the origin; the emit state is acted on in the first frame.
        public T MakeTrail<T>(string name, Material material) where T : TrailRenderer_Base
        {
            GameObject go = new GameObject(name);
            go.layer = Layer;
            trails.Add(go);
            T trail = go.AddComponent<T>();
            trail.Reset();
            trail.settings.material = material;
            trail.emitOn = true;
            return trail;
        }

        // A camera over the trail layer looking along +z from (x, y, -10), orthographic, black behind, drawing
        // into the lower-left quarter of the screen (View x View pixels).
        public const int View = 64;

        public Camera MakeCamera(float x, float y, float size)
        {
            GameObject eye = Make("trail camera");
            Camera camera = eye.AddComponent<Camera>();
            camera.transform.position = new Vector3(x, y, -10);
            camera.orthographic = true;
            camera.orthographicSize = size;
            camera.nearClipPlane = 1;
            camera.farClipPlane = 21;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 0, 0, 1);
            camera.cullingMask = 1 << Layer;
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);
            return camera;
        }

        // Texture times vertex colour, alpha blended, over a white texel.
        public Material FlatMaterial()
        {
            Texture2D texture = new Texture2D(1, 1, TextureFormat.RGBA32, false);
            texture.SetPixel(0, 0, Color.white);
            texture.Apply();
            made.Add(texture);
            Shader shader = Shader.Find("UI/Toolkit Tinted");
            Assert.IsNotNull(shader, "the toolkit's shader ships with the data");
            Material material = new Material(shader);
            material.mainTexture = texture;
            made.Add(material);
            return material;
        }

        // Runs frames with a reading camera after all others; answers the pixels it read in the last one.
        public byte[][] Frames(int frames, params int[] points)
        {
            GameObject holder = new GameObject("reader");
            Camera reader = holder.AddComponent<Camera>();
            reader.depth = 100;
            reader.clearFlags = CameraClearFlags.Nothing;
            reader.cullingMask = 0;
            holder.AddComponent<TrailFrameReader>();
            TrailFrameReader.Points = points;
            TrailFrameReader.Seen = null;
            TestHost.DrivenFrameLoop(frames, Step);
            NerraEngine.Object.DestroyImmediate(holder);
            Assert.IsNotNull(TrailFrameReader.Seen, "the reading camera rendered");
            return TrailFrameReader.Seen;
        }
    }

    public class TrailFrameReader : MonoBehaviour
    {
        public static int[] Points;
        public static byte[][] Seen;

        void OnPostRender()
        {
            byte[][] seen = new byte[Points.Length / 2][];
            for (int i = 0; i < seen.Length; ++i)
                seen[i] = TestRendering.ReadPixel(Points[2 * i], Points[2 * i + 1]);
            Seen = seen;
        }
    }
}
