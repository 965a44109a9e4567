using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The runtime quad, 10 times its size (20 units across), at the origin, under the scene's orthographic camera
    // turned to look along +x from (-10, 0, 0): over the lower-left 64 x 64 pixels, one unit one pixel, its centre
    // at pixel (32, 32), over blue. The quad's texture is plain red.
    [TestFixture]
    public class RuntimeQuadDrawingTests : BackBufferScene
    {
        RuntimeQuad Quad()
        {
            Camera eye = null;
            foreach (NerraEngine.Object item in made)
            {
                GameObject go = item as GameObject;
                if (go != null && go.GetComponent<Camera>() != null)
                    eye = go.GetComponent<Camera>();
            }
            Assert.IsNotNull(eye, "the scene's camera");
            eye.transform.position = new Vector3(-10, 0, 0);
            eye.transform.rotation = Quaternion.Euler(0, 90, 0);

            Texture2D red = new Texture2D(2, 2, TextureFormat.RGBA32, false);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    red.SetPixel(x, y, Color.red);
            red.Apply();
            made.Add(red);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = red;
            made.Add(material);
            GameObject holder = Make("quad");
            holder.SetActive(false);
            holder.transform.localScale = Vector3.one * 10;
            RuntimeQuad quad = holder.AddComponent<RuntimeQuad>();
            quad.material = material;
            holder.SetActive(true);
            return quad;
        }

        [Test]
        public void UnderACameraTurnedAboutUpTheQuadIsTurnedToFaceIt()
        {
            RuntimeQuad quad = Quad();
            byte[][] seen = Frames(2, 0.05f, 32, 32, 38, 32, 32, 38, 45, 32);
            made.Add(quad.mesh);
            Assert.IsNotNull(quad.GetComponent<MeshFilter>());
            Quaternion turn = Quaternion.Euler(0, 90, 0);
            Vector3[] corners = { new Vector3(-1, -1, 0), new Vector3(-1, 1, 0), new Vector3(1, 1, 0), new Vector3(1, -1, 0) };
            Vector3[] drawn = quad.mesh.vertices;
            for (int i = 0; i < 4; ++i)
            {
                Vector3 expected = turn * corners[i];
                Assert.AreEqual(0.0f, (expected - drawn[i]).magnitude, 1e-5f, "corner " + i + ": " + drawn[i]);
                Assert.AreEqual(corners[i], quad.vertices[i], "the kept corners are not changed");
            }
            IsColour(255, 0, 0, seen[0], "the centre shows the quad");
            IsColour(255, 0, 0, seen[1], "6 pixels right");
            IsColour(255, 0, 0, seen[2], "6 pixels up");
            IsColour(0, 0, 255, seen[3], "13 pixels right: past its edge");

            // Left with its own corners it stands edge-on to the camera.
            quad.enabled = false;
            quad.mesh.vertices = quad.vertices;
            seen = Frames(1, 0.05f, 32, 32, 38, 32);
            IsColour(0, 0, 255, seen[0], "edge-on: the background");
            IsColour(0, 0, 255, seen[1], "edge-on: the background");
        }
    }
}
