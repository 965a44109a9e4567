using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // What the effect tests share: sources of known texels, targets read back from the device, shaders of
    // known formulas and an effect's "OnRenderImage" called as the camera calls it.
    static class EffectFixtures
    {
        // A texture of one colour, without mips (a blit larger than a mipmapped texture reads its last mip).
        public static Texture2D Solid(int width, int height, Color color)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texture.SetPixel(x, y, color);
            texture.Apply();
            return texture;
        }

        // A render texture filled from a texture of one colour.
        public static RenderTexture Filled(int width, int height, Color color)
        {
            RenderTexture target = new RenderTexture(width, height, 0);
            Graphics.Blit(Solid(4, 4, color), target);
            return target;
        }

        public static byte[] Read(RenderTexture target, int x, int y)
        {
            RenderTexture.active = target;
            byte[] rgba = TestRendering.ReadPixel(x, y);
            RenderTexture.active = null;
            return rgba;
        }

        // The target is the active one: its viewport is the device's (checked before any read, which changes it).
        public static void AssertActive(RenderTexture target, string what)
        {
            Assert.AreEqual(target.width, TestRendering.ViewportComponent(2), what + ": viewport width");
            Assert.AreEqual(target.height, TestRendering.ViewportComponent(3), what + ": viewport height");
        }

        public static void ExpectRGB(byte[] rgba, int r, int g, int b, string what)
        {
            Assert.IsTrue(System.Math.Abs(rgba[0] - r) <= 2 && System.Math.Abs(rgba[1] - g) <= 2 &&
                          System.Math.Abs(rgba[2] - b) <= 2,
                what + ": " + rgba[0] + " " + rgba[1] + " " + rgba[2] + ", expected " + r + " " + g + " " + b);
        }

        // As ExpectRGB, noting a mismatch for a table's one report.
        public static void CheckRGB(byte[] rgba, int r, int g, int b, string what, System.Collections.Generic.List<string> wrong)
        {
            if (System.Math.Abs(rgba[0] - r) > 2 || System.Math.Abs(rgba[1] - g) > 2 || System.Math.Abs(rgba[2] - b) > 2)
                wrong.Add(what + ": " + rgba[0] + " " + rgba[1] + " " + rgba[2] + ", expected " + r + " " + g + " " + b);
        }

        public static void RenderImage(MonoBehaviour effect, RenderTexture source, RenderTexture destination)
        {
            MethodInfo handler = effect.GetType().GetMethod("OnRenderImage",
                BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
            Assert.IsNotNull(handler, "the effect handles OnRenderImage");
            handler.Invoke(effect, new object[] { source, destination });
        }

        // A shader of one pass per fragment expression (vec4; TEX(sampler, uv) samples), each pass with `state`
        // (for example a blend) before its programs.
        public static Shader Passes(string name, string uniforms, string state, params string[] fragments)
        {
            string[][] passes = new string[fragments.Length][];
            for (int i = 0; i < fragments.Length; ++i)
                passes[i] = new[] { state, fragments[i] };
            return PassesWithStates(name, uniforms, passes);
        }

        // As Passes, each pass its own (state, fragment) pair.
        public static Shader PassesWithStates(string name, string uniforms, string[][] passes)
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            text.Append("Shader \"" + name + "\" {\nProperties { _MainTex (\"Texture\", 2D) = \"white\" {} }\nSubShader {\n");
            foreach (string[] pass in passes)
            {
                string state = pass[0], fragment = pass[1];
                text.Append(" Pass { ZTest Always Cull Off ZWrite Off " + state + "\n Program \"vp\" {\n");
                text.Append("  SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n" +
                    "attribute vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\nvarying mediump vec2 uv;\n" +
                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n" +
                    "#endif\n#ifdef FRAGMENT\n#define TEX texture2D\n" + uniforms + "\nvarying mediump vec2 uv;\n" +
                    "void main() { gl_FragColor = " + fragment + "; }\n#endif\n\" }\n");
                text.Append("  SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n" +
                    "in vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\nout mediump vec2 uv;\n" +
                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n" +
                    "#endif\n#ifdef FRAGMENT\n#define TEX texture\n" + uniforms + "\nin mediump vec2 uv;\n" +
                    "out lowp vec4 _glesFragColor;\nvoid main() { _glesFragColor = " + fragment + "; }\n#endif\n\" }\n");
                text.Append(" } }\n");
            }
            text.Append("}\nFallback Off\n}\n");
            return TestHost.CreateShader(text.ToString());
        }

        // A shader without a form this device runs.
        public static Shader Unsupported()
        {
            return TestHost.CreateShader("Shader \"Test/Unsupported\" { SubShader { Pass {\n" +
                " Program \"vp\" { SubProgram \"d3d11 \" { \"nothing\" } } } }\nFallback Off\n}\n");
        }
    }

    // An effect that only exposes the base class's state and answers its check as its protocol says.
    public class ProbeEffect : ImageEffectBase
    {
        public Shader mainShader;
        public Material mainMaterial;
        public int checks;

        public bool Supported { get { return effectSupported; } }
        public bool HDR { get { return hdrTexturesSupported; } }

        public override bool ValidateResources()
        {
            ++checks;
            VerifySupport(false);
            mainMaterial = PrepareMaterial(mainShader, mainMaterial);
            if (!effectSupported)
                LogAutoDisabled();
            return effectSupported;
        }
    }
}
