using System.Reflection;
using Nerra.Tests.GameScripts.ImageEffects;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // What the camera-effect tests share: the shipped shaders by name, effects on a camera that does not
    // render, engine messages called as the player calls them, ramps and three frames through a camera.
    static class CameraEffectFixtures
    {
        public static Shader Shipped(string name)
        {
            Shader shader = Shader.Find(name);
            Assert.IsNotNull(shader, "the sample data's " + name);
            return shader;
        }

        // An effect on a camera of its own that is not drawn; the holder is the caller's to destroy.
        public static T Make<T>(out GameObject holder) where T : MonoBehaviour
        {
            holder = new GameObject(typeof(T).Name + " holder");
            ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
            return (T)holder.AddComponent(typeof(T));
        }

        public static void Send(MonoBehaviour effect, string message)
        {
            for (System.Type type = effect.GetType(); type != null; type = type.BaseType)
            {
                MethodInfo method = type.GetMethod(message, BindingFlags.Instance | BindingFlags.Public |
                    BindingFlags.NonPublic | BindingFlags.DeclaredOnly);
                if (method != null)
                {
                    method.Invoke(effect, null);
                    return;
                }
            }
            Assert.Fail(effect.GetType().Name + " handles " + message);
        }

        // A ramp of point-filtered texels, one per colour.
        public static Texture2D Ramp(params Color[] texels)
        {
            Texture2D ramp = new Texture2D(texels.Length, 1, TextureFormat.RGBA32, false);
            ramp.filterMode = FilterMode.Point;
            ramp.wrapMode = TextureWrapMode.Clamp;
            for (int x = 0; x < texels.Length; ++x)
                ramp.SetPixel(x, 0, texels[x]);
            ramp.Apply();
            return ramp;
        }

        public static void SetColor(GameObject quad, Color color)
        {
            ((Renderer)quad.GetComponent(typeof(Renderer))).sharedMaterial.SetColor("_Color", color);
        }

        // Three frames through the camera's filter chain, the quad coloured anew before each: frame i reads
        // the points and checks them against expected(i) (r, g, b triples, one per point).
        public static void ThreeFrames(EffectCamera view, GameObject quad, Color[] colours,
                                       System.Func<int, int[]> expected, params int[] points)
        {
            for (int frame = 0; frame < 3; ++frame)
            {
                SetColor(quad, colours[frame]);
                byte[][] seen = view.FrameAndRead(points);
                int[] want = expected(frame);
                for (int i = 0; i < seen.Length; ++i)
                    EffectFixtures.ExpectRGB(seen[i], want[3 * i], want[3 * i + 1], want[3 * i + 2],
                        "frame " + frame + ", point (" + points[2 * i] + ", " + points[2 * i + 1] + ")");
            }
        }

        public static int Byte(double value)
        {
            return (int)System.Math.Round(System.Math.Min(1.0, System.Math.Max(0.0, value)) * 255.0);
        }
    }
}
