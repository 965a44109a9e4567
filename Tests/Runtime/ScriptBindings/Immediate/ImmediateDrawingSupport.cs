using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // A camera of its own over the lower left 64 x 64 pixels that draws nothing of the level (the level's
    // main cameras step aside), scripts on it that draw from "OnPostRender", and the shaders they draw with.
    public class ImmediateDrawingFixture
    {
        public const int Size = 64;

        // The texture coordinate of unit 0 written out as red and green.
        public const string kTexCoordShader =
            "Shader \"Test/TexCoordColour\" {\n" +
            "SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {\n" +
            "SubProgram \"gles \" { \"!!GLES\n" +
            "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n" +
            "uniform mat4 glstate_matrix_mvp;\nvarying vec2 uv;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n" +
            "#ifdef FRAGMENT\nvarying vec2 uv;\nvoid main() { gl_FragColor = vec4(uv, 0.0, 1.0); }\n#endif\n\" }\n" +
            "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\n" +
            "out vec2 uv;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n" +
            "#ifdef FRAGMENT\nin highp vec2 uv;\nout lowp vec4 colour;\n" +
            "void main() { colour = vec4(uv, 0.0, 1.0); }\n#endif\n\" }\n" +
            "} } }\nFallback Off\n}\n";

        // A flat colour with the given depth test and stencil block.
        public static string FlatShader(string name, string colour, string state)
        {
            return "Shader \"Test/" + name + "\" { SubShader { Pass { Cull Off ZWrite Off " + state +
                   " Color " + colour + " } } }\n";
        }

        readonly List<Object> made = new List<Object>();
        readonly List<Camera> parked = new List<Camera>();

        [TearDown]
        public void DestroyMade()
        {
            foreach (Object o in made)
            {
                if (o != null)
                    Object.DestroyImmediate(o);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
            PostRenderDrawing.Draw = null;
        }

        protected T Keep<T>(T o) where T : Object
        {
            made.Add(o);
            return o;
        }

        protected Material MakeMaterial(string shaderText)
        {
            Shader shader = Keep(TestHost.CreateShader(shaderText));
            Assert.IsNotNull(shader);
            return Keep(new Material(shader));
        }

        // Orthographic (size 2) at z -10 looking down +z, cleared to black, drawing no layer of the level.
        protected Camera MakeCamera(string name)
        {
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject holder = Keep(new GameObject(name));
            Camera camera = (Camera)holder.AddComponent(typeof(Camera));
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 2;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 0, 0, 1);
            camera.cullingMask = 1 << 12;
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);
            camera.enabled = false;
            holder.AddComponent(typeof(PostRenderDrawing));
            Assert.AreEqual((float)Size, camera.pixelWidth);
            return camera;
        }

        // The camera rendered once with the drawing run from its "OnPostRender".
        protected static void RenderWith(Camera camera, System.Action draw)
        {
            PostRenderDrawing.Draw = draw;
            PostRenderDrawing.Failure = null;
            PostRenderDrawing.Calls = 0;
            camera.Render();
            Assert.AreEqual(1, PostRenderDrawing.Calls, "OnPostRender ran");
            if (PostRenderDrawing.Failure != null)
                throw PostRenderDrawing.Failure;
        }

        protected static byte[] Pixel(int x, int y)
        {
            byte[] rgba = TestRendering.ReadPixel(x, y);
            return new[] { rgba[0], rgba[1], rgba[2] };
        }

        protected static void ExpectPixel(int x, int y, byte r, byte g, byte b, string what)
        {
            Assert.AreEqual(new[] { r, g, b }, Pixel(x, y), what + " at (" + x + ", " + y + ")");
        }

        // A quad over the unit square (z 0) in immediate mode, texture coordinates at its corners.
        public static void UnitQuad(float z)
        {
            GL.Begin(7);
            GL.TexCoord2(0, 0);
            GL.Vertex3(0, 0, z);
            GL.TexCoord2(1, 0);
            GL.Vertex3(1, 0, z);
            GL.TexCoord2(1, 1);
            GL.Vertex3(1, 1, z);
            GL.TexCoord2(0, 1);
            GL.Vertex3(0, 1, z);
            GL.End();
        }

        // A quad over x0..x1 and the whole height at depth z of the orthographic projection of LoadOrtho.
        public static void Band(float x0, float x1, float z)
        {
            GL.Begin(7);
            GL.Vertex3(x0, 0, z);
            GL.Vertex3(x1, 0, z);
            GL.Vertex3(x1, 1, z);
            GL.Vertex3(x0, 1, z);
            GL.End();
        }

        protected static Matrix4x4 Device(int which)
        {
            return TestImmediate.DeviceMatrix(which);
        }
    }

    // Runs the drawing it is given when its camera has rendered; what the drawing raised is kept for the test.
    public class PostRenderDrawing : MonoBehaviour
    {
        public static System.Action Draw;
        public static System.Exception Failure;
        public static int Calls;

        void OnPostRender()
        {
            ++Calls;
            if (Draw == null)
                return;
            try
            {
                Draw();
            }
            catch (System.Exception e)
            {
                Failure = e;
            }
        }
    }
}
