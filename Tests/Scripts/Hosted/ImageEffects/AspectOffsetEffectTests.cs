using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The offset effect with its shipped shader (Shaders/AspectOffset.shader): the destination texel (x, y)
    // shows (s(uv + v.xy).r, s(uv + v.xy).g, s(uv - v.zw).r) of a source whose texel (x, y) holds
    // (4 x, 5 y, 0) / 255, so each channel tells the texel it was read from.
    [TestFixture]
    public class AspectOffsetEffectTests
    {
        static RenderTexture Coded(int width, int height)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    texture.SetPixel(x, y, new Color(4 * x / 255.0f, 5 * y / 255.0f, 0, 1));
            texture.Apply();
            RenderTexture target = new RenderTexture(width, height, 0);
            Graphics.Blit(texture, target);
            return target;
        }

        // width, height, amount x, amount y, texel x, y; expected r g b.
        static readonly object[][] Cases = {
            // 64 x 48: a = 0.6 * 4/3 * 0.15625 = 0.125 (8 texels), b = 0.8 * 0.15625 = 0.125 (6 texels).
            new object[] { 64, 48, 0.6f, 0.8f, 20, 20, 112, 130, 48 },
            new object[] { 64, 48, 0.6f, 0.8f, 40, 30, 192, 180, 128 },
            // Square: a = b = 0.125, 6 texels each way.
            new object[] { 48, 48, 0.8f, 0.8f, 20, 20, 104, 130, 56 },
        };

        [Test]
        public void TheImageIsReadAtTheAspectCorrectedOffsets()
        {
            GameObject holder = new GameObject("Offset holder");
            try
            {
                ((Camera)holder.AddComponent(typeof(Camera))).enabled = false;
                AspectOffsetEffect effect = (AspectOffsetEffect)holder.AddComponent(typeof(AspectOffsetEffect));
                Assert.AreEqual(0.05f, effect.offsetAmountX);
                Assert.AreEqual(0.05f, effect.offsetAmountY);
                effect.mainShader = Shader.Find("Hidden/AspectOffset");
                Assert.IsNotNull(effect.mainShader, "the sample data's offset shader");
                foreach (object[] row in Cases)
                {
                    int width = (int)row[0], height = (int)row[1];
                    effect.offsetAmountX = (float)row[2];
                    effect.offsetAmountY = (float)row[3];
                    RenderTexture source = Coded(width, height);
                    RenderTexture destination = new RenderTexture(width, height, 0);
                    EffectFixtures.RenderImage(effect, source, destination);
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, (int)row[4], (int)row[5]),
                        (int)row[6], (int)row[7], (int)row[8], width + " x " + height + " at " + row[4] + ", " + row[5]);
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
                RenderTexture.active = null;
            }
        }
    }
}
