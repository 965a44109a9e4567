using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // GL from a camera's "OnPostRender", read back from the device, and the matrix stacks and projection
    // conversion on their own.
    [TestFixture]
    public class GLTests : ImmediateDrawingFixture
    {
        static void ExpectNear(int x, int y, float u, float v, string what)
        {
            byte[] rgb = Pixel(x, y);
            Assert.That((int)rgb[0], Is.InRange((int)(u * 255) - 2, (int)(u * 255) + 3), what + ": red of " + x + ", " + y);
            Assert.That((int)rgb[1], Is.InRange((int)(v * 255) - 2, (int)(v * 255) + 3), what + ": green of " + x + ", " + y);
            Assert.AreEqual(0, rgb[2], what + ": blue");
        }

        [Test]
        public void AnOrthoQuadFromPostRenderInterpolatesItsTexCoordsAndLeavesTheCameraMatrices()
        {
            Camera camera = MakeCamera("Quad camera");
            Material material = MakeMaterial(kTexCoordShader);
            Matrix4x4[] before = new Matrix4x4[3], inside = new Matrix4x4[3], after = new Matrix4x4[3];
            RenderWith(camera, () => {
                for (int i = 0; i < 3; ++i)
                    before[i] = Device(i);
                GL.PushMatrix();
                GL.LoadOrtho();
                Assert.IsTrue(material.SetPass(0));
                UnitQuad(0);
                for (int i = 0; i < 3; ++i)
                    inside[i] = Device(i);
                GL.PopMatrix();
                for (int i = 0; i < 3; ++i)
                    after[i] = Device(i);
            });
            foreach (int[] p in new[] { new[] { 8, 8 }, new[] { 40, 24 }, new[] { 56, 60 }, new[] { 20, 50 } })
                ExpectNear(p[0], p[1], (p[0] + 0.5f) / Size, (p[1] + 0.5f) / Size, "the interpolated coordinate");

            Assert.AreEqual(camera.worldToCameraMatrix, before[TestImmediate.View], "the camera's view while it renders");
            Assert.AreEqual(Matrix4x4.identity, inside[TestImmediate.View], "LoadOrtho's identity view");
            Assert.AreNotEqual(before[TestImmediate.Projection], inside[TestImmediate.Projection]);
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(before[i], after[i], "matrix " + i + " put back by PopMatrix");
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(1, TestImmediate.MatrixStackDepth(i));
        }

        // Four vertices each: (0,0) (1,0) (1,1) (0,1), strips (0,0) (1,0) (0,1) (1,1), a line across at half
        // height. Which of the lower right, upper left and middle-row-edge pixels each mode covers.
        [TestCase(7, true, true, true, TestName = "Quads cover the square")]
        [TestCase(5, true, true, true, TestName = "A strip of two triangles covers the square")]
        [TestCase(4, true, false, true, TestName = "Triangles draw the first three vertices only")]
        [TestCase(1, false, false, true, TestName = "Lines draw the row they cross")]
        public void BeginModesDrawTheirPrimitive(int mode, bool lowerRight, bool upperLeft, bool row)
        {
            Camera camera = MakeCamera("Mode camera");
            Material white = MakeMaterial(FlatShader("White", "(1,1,1,1)", "ZTest Always"));
            RenderWith(camera, () => {
                GL.PushMatrix();
                GL.LoadOrtho();
                white.SetPass(0);
                GL.Begin(mode);
                if (mode == 1)
                {
                    GL.Vertex3(0, 32.5f / Size, 0);
                    GL.Vertex3(1, 32.5f / Size, 0);
                }
                else if (mode == 5)
                {
                    GL.Vertex3(0, 0, 0);
                    GL.Vertex3(1, 0, 0);
                    GL.Vertex3(0, 1, 0);
                    GL.Vertex3(1, 1, 0);
                }
                else
                {
                    GL.Vertex3(0, 0, 0);
                    GL.Vertex3(1, 0, 0);
                    GL.Vertex3(1, 1, 0);
                    GL.Vertex3(0, 1, 0);
                }
                GL.End();
                GL.PopMatrix();
            });
            byte on = 255, off = 0;
            byte lr = lowerRight ? on : off, ul = upperLeft ? on : off, r = row ? on : off;
            ExpectPixel(48, 8, lr, lr, lr, "the lower right");
            ExpectPixel(8, 48, ul, ul, ul, "the upper left");
            ExpectPixel(50, 32, r, r, r, "the middle row");
        }

        [Test]
        public void BeginRaisesForEveryOtherModeAndBeginsNothing()
        {
            foreach (int mode in new[] { 0, 2, 3, 6, 8, -1 })
            {
                NerraException raised = Assert.Throws<NerraException>(() => GL.Begin(mode), "mode " + mode);
                Assert.AreEqual("Invalid mode for GL.Begin", raised.Message);
            }
            GL.End();
        }

        static Matrix4x4 Scaled(float s)
        {
            return Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(s, s, s));
        }

        [Test]
        public void SixteenPushesLogTheFullStackOncePerStackAndPopsRestoreInReverse()
        {
            Matrix4x4 projection = Device(TestImmediate.Projection);
            GL.LoadIdentity();
            TestHost.BeginLogCapture();
            for (int i = 1; i <= 16; ++i)
            {
                GL.LoadProjectionMatrix(Scaled(i));
                GL.PushMatrix();
            }
            string[] logged = TestHost.EndLogCapture();
            Assert.AreEqual(3, logged.Count(line => line.Contains("Matrix stack full depth reached")),
                string.Join("\n", logged));
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(16, TestImmediate.MatrixStackDepth(i));

            TestHost.BeginLogCapture();
            for (int i = 15; i >= 1; --i)
            {
                GL.PopMatrix();
                Assert.AreEqual(Scaled(i), Device(TestImmediate.Projection), "pop " + (16 - i));
            }
            Assert.IsEmpty(TestHost.EndLogCapture());
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(1, TestImmediate.MatrixStackDepth(i));

            // At depth 1: logged for each stack, and the bottom entries applied again.
            GL.LoadProjectionMatrix(projection);
            TestHost.BeginLogCapture();
            GL.PopMatrix();
            logged = TestHost.EndLogCapture();
            Assert.AreEqual(3, logged.Count(line => line.Contains("Matrix stack empty")), string.Join("\n", logged));
            Assert.AreEqual(Scaled(1), Device(TestImmediate.Projection), "the bottom entry the first push stored");
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(1, TestImmediate.MatrixStackDepth(i));
            GL.LoadProjectionMatrix(projection);
        }

        [Test]
        public void LoadIdentityResetsTheViewAndTheWorld()
        {
            GL.LoadProjectionMatrix(Scaled(3));
            Assert.AreEqual(Scaled(3), Device(TestImmediate.Projection));
            GL.LoadIdentity();
            Assert.AreEqual(Matrix4x4.identity, Device(TestImmediate.View));
            Assert.AreEqual(Matrix4x4.identity, Device(TestImmediate.World));
            Assert.AreEqual(Scaled(3), Device(TestImmediate.Projection), "the projection stays");
        }

        static Matrix4x4 Perspective()
        {
            Matrix4x4 m = new Matrix4x4();
            m[0, 0] = 1.5f;
            m[1, 1] = 2.0f;
            m[2, 2] = -1.02f;
            m[2, 3] = -0.2f;
            m[3, 2] = -1.0f;
            return m;
        }

        static Matrix4x4 Ortho()
        {
            Matrix4x4 m = Matrix4x4.identity;
            m[0, 0] = 0.25f;
            m[1, 1] = 0.5f;
            m[2, 2] = -0.02f;
            m[0, 3] = -0.5f;
            m[2, 3] = -1.0f;
            return m;
        }

        // The OpenGL ES devices already take the scripts' clip space: the projection comes back as it went.
        [Test]
        public void GPUProjectionMatrixOnTheGLESDevicesIsTheProjectionItself()
        {
            object[][] cases = {
                new object[] { "perspective", Perspective(), false },
                new object[] { "perspective into a texture", Perspective(), true },
                new object[] { "orthographic", Ortho(), false },
                new object[] { "orthographic into a texture", Ortho(), true },
                new object[] { "identity into a texture", Matrix4x4.identity, true },
            };
            foreach (object[] c in cases)
                Assert.AreEqual((Matrix4x4)c[1], GL.GetGPUProjectionMatrix((Matrix4x4)c[1], (bool)c[2]), (string)c[0]);
        }
    }
}
