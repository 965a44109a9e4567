using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // A camera over quads on layer 12, alone in the frame, whose image goes through the effects on it in a
    // real player-loop frame; the back buffer read after every camera rendered.
    sealed class EffectCamera : System.IDisposable
    {
        readonly List<GameObject> made = new List<GameObject>();
        readonly List<Camera> parked = new List<Camera>();
        readonly int level;
        public readonly Camera Camera;

        public const string FlatShader =
            "Shader \"Test/EffectFlat\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n" +
            " SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Cull Off Color [_Color] } } }\n";

        public EffectCamera() : this(null)
        {
        }

        // With a target the camera renders into it, whole; else into the back buffer. Orthographic, near 1 and
        // far 21 from z = -10: a quad at z lies at depth (z + 9) / 20.
        public EffectCamera(RenderTexture target)
        {
            level = TestGraphics.CurrentQualityLevel();
            QualitySettings.SetQualityLevel(0, false);
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject holder = new GameObject("Effect camera");
            made.Add(holder);
            Camera = (Camera)holder.AddComponent(typeof(Camera));
            Camera.transform.position = new Vector3(0, 0, -10);
            Camera.orthographic = true;
            Camera.orthographicSize = 2;
            Camera.clearFlags = CameraClearFlags.SolidColor;
            Camera.backgroundColor = new Color(0, 0, 0, 1);
            Camera.cullingMask = 1 << 12;
            Camera.nearClipPlane = 1;
            Camera.farClipPlane = 21;
            if (target != null)
                Camera.targetTexture = target;
            else
                // The lower left quarter of the host's 128 x 128 window: its 64 x 64 surface.
                Camera.rect = new Rect(0, 0, 0.5f, 0.5f);
        }

        // A quad of side 1.5 at (x, 0, z) in world units (the camera shows -2 to 2 over its 64 pixels).
        public GameObject Quad(float x, float z, Color color)
        {
            return Quad(x, z, color, 1.5f);
        }

        public GameObject Quad(float x, float z, Color color, float side)
        {
            float h = side * 0.5f;
            GameObject quad = new GameObject("Quad");
            made.Add(quad);
            quad.layer = 12;
            quad.transform.position = new Vector3(x, 0, z);
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-h, -h, 0), new Vector3(h, -h, 0),
                                    new Vector3(h, h, 0), new Vector3(-h, h, 0) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            ((MeshFilter)quad.AddComponent(typeof(MeshFilter))).mesh = mesh;
            Material material = new Material(TestHost.CreateShader(FlatShader));
            material.SetColor("_Color", color);
            ((Renderer)quad.AddComponent("MeshRenderer")).sharedMaterial = material;
            return quad;
        }

        // One frame; the pixels at the points (x, y pairs).
        public byte[][] FrameAndRead(params int[] points)
        {
            return FramesAndRead(1, points);
        }

        public byte[][] FramesAndRead(int frames, params int[] points)
        {
            GameObject holder = new GameObject("Reader");
            Camera reader = (Camera)holder.AddComponent(typeof(Camera));
            reader.depth = 100;
            reader.clearFlags = CameraClearFlags.Nothing;
            reader.cullingMask = 0;
            holder.AddComponent(typeof(EffectFrameReader));
            EffectFrameReader.Points = points;
            EffectFrameReader.Seen = null;
            TestHost.DrivenFrameLoop(frames, 0.02f);
            NerraEngine.Object.DestroyImmediate(holder);
            Assert.IsNotNull(EffectFrameReader.Seen, "the reading camera rendered");
            return EffectFrameReader.Seen;
        }

        public void Dispose()
        {
            foreach (GameObject gameObject in made)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            foreach (Camera camera in parked)
                camera.enabled = true;
            QualitySettings.SetQualityLevel(level, false);
            RenderTexture.active = null;
        }
    }

    public class EffectFrameReader : MonoBehaviour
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
