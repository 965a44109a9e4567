using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // A pooled fighter's body in front of a camera of its own: the highlight mode draws it unlit, its colour
    // lifted halfway to white, and mode 0 gives its own material back; pixels read back from the device.
    [TestFixture]
    public class FighterHighlightPixelTests
    {
        const int ViewLayer = 29;

        static Color Centre(RenderTexture texture)
        {
            RenderTexture.active = texture;
            Texture2D copy = new Texture2D(texture.width, texture.height);
            copy.ReadPixels(new Rect(0, 0, texture.width, texture.height), 0, 0);
            copy.Apply();
            RenderTexture.active = null;
            Color centre = copy.GetPixel(texture.width / 2, texture.height / 2);
            NerraEngine.Object.DestroyImmediate(copy);
            return centre;
        }

        [Test]
        public void TheHighlightModeDrawsTheBodyUnlitAndLiftedAndModeZeroRestoresIt()
        {
            Assert.IsNotNull(Shader.Find(GearItemVisual.HighlightShaderName), "a built-in shader");
            Character fighter = PoolRegistry.CharacterPool.Spawn("FighterBruno");
            GameObject viewObject = new GameObject("Highlight view");
            RenderTexture target = new RenderTexture(16, 16, 16);
            Material body = null;
            Material original = null;
            try
            {
                fighter.transform.position = new Vector3(40, 0, 0);
                Renderer bodyRenderer = fighter.transform.Find("Body").GetComponent<Renderer>();
                body = new Material(bodyRenderer.sharedMaterial);
                body.color = new Color(0.2f, 0.4f, 0.6f, 1.0f);
                body.mainTexture = null;
                original = bodyRenderer.sharedMaterial;
                fighter.SetLayers(ViewLayer);
                fighter.SetBodyMaterial(body);
                // Looking at the body block's front from 3 units away, only it in view.
                viewObject.transform.position = new Vector3(40, 0.9f, -3);
                Camera view = viewObject.AddComponent<Camera>();
                view.targetTexture = target;
                view.orthographic = true;
                view.orthographicSize = 0.2f;
                view.aspect = 1;
                view.nearClipPlane = 0.5f;
                view.farClipPlane = 10;
                view.depth = 50;
                view.cullingMask = 1 << ViewLayer;
                view.clearFlags = CameraClearFlags.SolidColor;
                view.backgroundColor = new Color(0, 0, 0, 1);

                fighter.SetMaterialMode(1);
                TestHost.DrivenFrameLoop(2, 0.02f);
                Color lifted = Centre(target);
                Assert.AreEqual(0.6f, lifted.r, 0.02f, "0.2 halfway to 1");
                Assert.AreEqual(0.7f, lifted.g, 0.02f);
                Assert.AreEqual(0.8f, lifted.b, 0.02f);

                fighter.SetMaterialMode(0);
                TestHost.DrivenFrameLoop(2, 0.02f);
                Color own = Centre(target);
                Assert.Less(own.r, 0.45f, "the body's own material again");
                Assert.AreNotEqual(lifted, own);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(viewObject);
                PoolRegistry.CharacterPool.Despawn(fighter);
                if (original != null)
                    fighter.SetBodyMaterial(original);
                fighter.transform.position = Vector3.zero;
                NerraEngine.Object.DestroyImmediate(target);
                if (body != null)
                    NerraEngine.Object.DestroyImmediate(body);
            }
        }
    }
}
