using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Meshes drawn at once with the current material pass, GL clears and the skybox clear, from a camera's
    // "OnPostRender" and read back from the device.
    [TestFixture]
    public class DrawMeshNowTests : ImmediateDrawingFixture
    {
        const string kNoPass = "DrawMesh requires material.SetPass before!";

        // Submesh 0 a square left of the middle, submesh 1 one right of it, in front of the camera.
        Mesh TwoSquares()
        {
            Mesh mesh = Keep(new Mesh());
            mesh.vertices = new[] {
                new Vector3(-1.5f, -0.5f, 0), new Vector3(-0.5f, -0.5f, 0), new Vector3(-0.5f, 0.5f, 0), new Vector3(-1.5f, 0.5f, 0),
                new Vector3(0.5f, -0.5f, 0), new Vector3(1.5f, -0.5f, 0), new Vector3(1.5f, 0.5f, 0), new Vector3(0.5f, 0.5f, 0),
            };
            mesh.subMeshCount = 2;
            mesh.SetTriangles(new[] { 0, 2, 1, 0, 3, 2 }, 0);
            mesh.SetTriangles(new[] { 4, 6, 5, 4, 7, 6 }, 1);
            return mesh;
        }

        static string[] Logged(System.Action action)
        {
            TestHost.BeginLogCapture();
            action();
            return TestHost.EndLogCapture();
        }

        static int Count(string[] logged, string text)
        {
            return logged.Count(line => line.Contains(text));
        }

        // First in the process (fixtures and tests run in name order), so that no SetPass came before it.
        [Test]
        public void ADrawMeshNowBeforeAnySetPassLogsAndDrawsNothing()
        {
            Camera camera = MakeCamera("No pass camera");
            Mesh mesh = TwoSquares();
            string[] logged = null;
            RenderWith(camera, () => logged = Logged(() => Graphics.DrawMeshNow(mesh, Matrix4x4.identity)));
            Assert.AreEqual(1, Count(logged, kNoPass), string.Join("\n", logged));
            ExpectPixel(16, 32, 0, 0, 0, "nothing drawn");
        }

        [Test]
        public void DrawMeshNowAfterSetPassDrawsBothSubmeshesOrTheOneAsked()
        {
            Camera camera = MakeCamera("Mesh camera");
            Mesh mesh = TwoSquares();
            Material white = MakeMaterial(FlatShader("MeshWhite", "(1,1,1,1)", "ZTest Always"));
            RenderWith(camera, () => {
                Assert.IsTrue(white.SetPass(0));
                Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
            });
            ExpectPixel(16, 32, 255, 255, 255, "submesh 0");
            ExpectPixel(48, 32, 255, 255, 255, "submesh 1");
            ExpectPixel(32, 32, 0, 0, 0, "between them");

            RenderWith(camera, () => {
                white.SetPass(0);
                Graphics.DrawMeshNow(mesh, Matrix4x4.TRS(new Vector3(0, 0.25f, 0), Quaternion.identity, Vector3.one), 1);
            });
            ExpectPixel(16, 32, 0, 0, 0, "submesh 0 left out");
            ExpectPixel(48, 40, 255, 255, 255, "submesh 1 at the matrix");
            ExpectPixel(48, 25, 0, 0, 0, "submesh 1 moved up by the matrix");
        }

        [Test]
        public void FailedSetPassKeepsThePreviousPass()
        {
            Camera camera = MakeCamera("Kept pass camera");
            Mesh mesh = TwoSquares();
            Material red = MakeMaterial(FlatShader("MeshRed", "(1,0,0,1)", "ZTest Always"));
            Material green = MakeMaterial(FlatShader("MeshGreen", "(0,1,0,1)", "ZTest Always"));
            string[] logged = null;
            RenderWith(camera, () => {
                Assert.IsTrue(red.SetPass(0));
                logged = Logged(() => Assert.IsFalse(green.SetPass(green.passCount)));
                Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
            });
            Assert.AreEqual(1, Count(logged, "Trying to access pass 1, but material"), string.Join("\n", logged));
            ExpectPixel(16, 32, 255, 0, 0, "drawn with the pass set before");
        }

        [Test]
        public void DrawMeshNowAfterThePassShaderWasDestroyedLogs()
        {
            Camera camera = MakeCamera("Destroyed pass camera");
            Mesh mesh = TwoSquares();
            Shader shader = TestHost.CreateShader(FlatShader("MeshDoomed", "(1,1,1,1)", "ZTest Always"));
            Material material = Keep(new Material(shader));
            string[] logged = null;
            RenderWith(camera, () => {
                Assert.IsTrue(material.SetPass(0));
                Object.DestroyImmediate(shader);
                logged = Logged(() => Graphics.DrawMeshNow(mesh, Matrix4x4.identity, 0));
            });
            Assert.AreEqual(1, Count(logged, kNoPass), string.Join("\n", logged));
            ExpectPixel(16, 32, 0, 0, 0, "nothing drawn");
        }

        [Test]
        public void DrawMeshNowOfANullOrDestroyedMeshRaises()
        {
            Material white = MakeMaterial(FlatShader("MeshRaise", "(1,1,1,1)", "ZTest Always"));
            white.SetPass(0);
            Mesh destroyed = new Mesh();
            Object.DestroyImmediate(destroyed);
            Assert.Throws<System.NullReferenceException>(() => Graphics.DrawMeshNow(null, Matrix4x4.identity));
            Assert.Throws<System.NullReferenceException>(() => Graphics.DrawMeshNow(destroyed, Matrix4x4.identity, 0));
        }

        // Depth at 0.5 after the clear: a band nearer than that passes a less-or-equal depth test, a farther
        // one does not; the colour is left as the camera cleared it.
        [TestCase(0.5f, false, TestName = "Clear of depth to 0.5 keeps the colour and hides what lies behind")]
        [TestCase(-1.0f, true, TestName = "Clear of depth with three arguments clears to 1")]
        public void ClearOfDepthOnlySetsTheDepthAndLeavesTheColour(float depth, bool farShows)
        {
            Camera camera = MakeCamera("Clear camera");
            Material white = MakeMaterial(FlatShader("DepthWhite", "(1,1,1,1)", "ZTest LEqual"));
            RenderWith(camera, () => {
                if (depth < 0)
                    GL.Clear(true, false, new Color(0, 0, 1, 1));
                else
                    GL.Clear(true, false, new Color(0, 0, 1, 1), depth);
                GL.PushMatrix();
                GL.LoadOrtho();
                white.SetPass(0);
                // Near -1 and far 100: z -20 lies at depth 0.21, z -80 at depth 0.80.
                Band(0, 0.5f, -20);
                Band(0.5f, 1, -80);
                GL.PopMatrix();
            });
            ExpectPixel(16, 32, 255, 255, 255, "the near band");
            byte far = farShows ? (byte)255 : (byte)0;
            ExpectPixel(48, 32, far, far, far, "the far band");
        }

        [Test]
        public void ClearOfDepthClearsTheStencilAndColourAloneLeavesIt()
        {
            // Into a texture of its own: the host's back buffer has no stencil.
            Camera camera = MakeCamera("Stencil camera");
            RenderTexture target = Keep(new RenderTexture(Size, Size, 24));
            camera.targetTexture = target;
            camera.rect = new Rect(0, 0, 1, 1);
            Material mark = MakeMaterial(FlatShader("StencilMark", "(0,0,0,1)",
                "ZTest Always ColorMask 0 Stencil { Ref 1 Comp Always Pass Replace }"));
            Material unmarked = MakeMaterial(FlatShader("StencilUnmarked", "(1,1,1,1)",
                "ZTest Always Stencil { Ref 0 Comp Equal }"));
            foreach (bool clearDepth in new[] { false, true })
            {
                RenderWith(camera, () => {
                    GL.PushMatrix();
                    GL.LoadOrtho();
                    mark.SetPass(0);
                    Band(0, 1, 0);
                    GL.Clear(clearDepth, true, new Color(0, 0, 1, 1));
                    unmarked.SetPass(0);
                    Band(0, 0.5f, 0);
                    GL.PopMatrix();
                });
                RenderTexture.active = target;
                try
                {
                    byte shown = clearDepth ? (byte)255 : (byte)0;
                    ExpectPixel(16, 32, shown, shown, 255,
                        clearDepth ? "drawn where the stencil was cleared" : "held back by the stencil a colour clear kept");
                    ExpectPixel(48, 32, 0, 0, 255, "the clear's colour");
                }
                finally
                {
                    RenderTexture.active = null;
                }
            }
        }

        [Test]
        public void ClearWithSkyboxDrawsTheRenderSettingsSkyboxForACameraAndNothingForNull()
        {
            Camera camera = MakeCamera("Skybox camera");
            camera.orthographic = false;
            // A skybox takes no fog, whatever fog the level's render settings ask for.
            Material sky = MakeMaterial(FlatShader("FlatSky", "(0,1,0,1)", "ZTest Always Fog { Mode Off }"));
            Material level = TestImmediate.SetSkybox(sky);
            try
            {
                RenderWith(camera, () => GL.ClearWithSkybox(false, null));
                ExpectPixel(32, 32, 0, 0, 0, "nothing for no camera");
                RenderWith(camera, () => GL.ClearWithSkybox(true, camera));
                ExpectPixel(32, 32, 0, 255, 0, "the skybox");
                ExpectPixel(2, 60, 0, 255, 0, "the skybox in the corner");
                TestImmediate.SetSkybox(null);
                RenderWith(camera, () => GL.ClearWithSkybox(true, camera));
                ExpectPixel(32, 32, 0, 0, 0, "nothing without a skybox");
            }
            finally
            {
                TestImmediate.SetSkybox(level);
            }
        }
    }
}
