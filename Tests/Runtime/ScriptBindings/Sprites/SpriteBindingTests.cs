using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // Sprites and sprite renderers from a script: the sample level's sprite as the player loaded it, the
    // sprite's rectangles and the renderer's sprite and tint, the sprite curve binding.
    [TestFixture]
    public class SpriteBindingTests
    {
        SpriteRenderer sample;
        Sprite sampleSprite;
        Texture2D picture;

        [SetUp]
        public void FindSample()
        {
            GameObject gameObject = GameObject.Find("Sprite");
            Assert.IsNotNull(gameObject);
            sample = gameObject.GetComponent<SpriteRenderer>();
            Assert.IsNotNull(sample);
            Object[] sprites = TestHost.LoadedObjectsOfClass("Sprite");
            foreach (Object sprite in sprites)
                if (sprite.name == "SampleSprite")
                    sampleSprite = (Sprite)sprite;
            Assert.IsNotNull(sampleSprite);
            picture = sampleSprite.texture;
            sample.color = new Color(1, 1, 1, 1);
        }

        // The picture's texels times the tint over black: opaque texels tinted, clear ones black and clear.
        byte[] Expected(Color tint)
        {
            Color[] texels = picture.GetPixels();
            byte[] frame = new byte[16 * 16 * 4];
            for (int i = 0; i < 16 * 16; ++i)
            {
                if (texels[i].a < 0.5f)
                    continue;
                frame[i * 4] = (byte)Math.Round(texels[i].r * tint.r * 255f);
                frame[i * 4 + 1] = (byte)Math.Round(texels[i].g * tint.g * 255f);
                frame[i * 4 + 2] = (byte)Math.Round(texels[i].b * tint.b * 255f);
                frame[i * 4 + 3] = 255;
            }
            return frame;
        }

        [Test]
        public void TheSampleSpriteDrawsItsPictureWithTheDefaultMaterialFoundAtStartUp()
        {
            Material material = TestSprites.DefaultSpriteMaterial();
            Assert.IsNotNull(material);
            Assert.AreEqual("Sprites-Default.mat", material.name);
            Assert.AreSame(material, sample.sharedMaterial);
            Assert.AreEqual(16, picture.width);
            Assert.AreEqual(16, picture.height);
            // The picture has an opaque square with a hole on a clear field.
            Assert.AreEqual(0f, picture.GetPixel(0, 0).a);
            Assert.AreEqual(1f, picture.GetPixel(3, 3).a);
            Assert.AreEqual(0f, picture.GetPixel(7, 7).a);

            CollectionAssert.AreEqual(Expected(new Color(1, 1, 1, 1)), TestSprites.DrawBatched(new Renderer[] { sample }));
            sample.color = new Color(1, 0, 0, 1);
            Assert.AreEqual(new Color(1, 0, 0, 1), sample.color);
            byte[] red = TestSprites.DrawBatched(new Renderer[] { sample });
            CollectionAssert.AreEqual(Expected(new Color(1, 0, 0, 1)), red);
            for (int i = 0; i < red.Length; i += 4)
                Assert.AreEqual(0, red[i + 1] + red[i + 2]);
        }

        [Test]
        public void TextureRectanglesAnswerUnlessTheSpriteIsTightlyPacked()
        {
            foreach (uint settings in new uint[] { 0, 3 })
            {
                Sprite sprite = TestSprites.MakeSprite(picture, settings);
                Assert.AreEqual(new Rect(1, 2, 3, 4), sprite.rect);
                Assert.AreEqual(new Rect(5, 6, 7, 8), sprite.textureRect);
                Assert.AreEqual(new Vector2(9, 10), sprite.textureRectOffset);
                Assert.AreSame(picture, sprite.texture);
                Object.DestroyImmediate(sprite, true);
            }
            Sprite tight = TestSprites.MakeSprite(picture, 1);
            NerraException rect = Assert.Throws<NerraException>(() => { Rect r = tight.textureRect; });
            Assert.AreEqual("Sprite is not rectangle-packed. TextureRect is invalid.", rect.Message);
            NerraException offset = Assert.Throws<NerraException>(() => { Vector2 v = tight.textureRectOffset; });
            Assert.AreEqual("Sprite is not rectangle-packed. TextureRectOffset is invalid.", offset.Message);
            Assert.AreEqual(new Rect(1, 2, 3, 4), tight.rect);
            Object.DestroyImmediate(tight, true);

            // Without a texture the getter answers null.
            Sprite bare = TestSprites.MakeSprite(null, 0);
            Assert.IsNull(bare.texture);
            Object.DestroyImmediate(bare, true);
        }

        [Test]
        public void ANewRendererTakesTheDefaultMaterialAndShowsTheSpriteItIsGiven()
        {
            GameObject gameObject = new GameObject("scripted sprite");
            SpriteRenderer renderer = gameObject.AddComponent<SpriteRenderer>();
            try
            {
                Assert.AreSame(TestSprites.DefaultSpriteMaterial(), renderer.sharedMaterial);
                Assert.AreEqual(new Color(1, 1, 1, 1), renderer.color);
                CollectionAssert.AreEqual(new byte[16 * 16 * 4], TestSprites.DrawBatched(new Renderer[] { renderer }));
                renderer.sprite = sampleSprite;
                CollectionAssert.AreEqual(Expected(new Color(1, 1, 1, 1)),
                    TestSprites.DrawBatched(new Renderer[] { renderer }));
                // Its bounds are the sprite's: 16 pixels at 8 a unit.
                Assert.AreEqual(1f, renderer.bounds.extents.x, 1e-5f);
                renderer.color = new Color(0, 1, 0, 1);
                CollectionAssert.AreEqual(Expected(new Color(0, 1, 0, 1)),
                    TestSprites.DrawBatched(new Renderer[] { renderer }));
                // Two renderers batched: the second drawn over the first.
                CollectionAssert.AreEqual(Expected(new Color(0, 1, 0, 1)),
                    TestSprites.DrawBatched(new Renderer[] { sample, renderer }));
                renderer.sprite = null;
                CollectionAssert.AreEqual(new byte[16 * 16 * 4], TestSprites.DrawBatched(new Renderer[] { renderer }));
            }
            finally
            {
                Object.DestroyImmediate(gameObject);
            }
        }

        [Test]
        public void AnObjectReferenceCurveOfTheSpriteSwapsTheDrawnSprite()
        {
            GameObject gameObject = new GameObject("animated sprite");
            SpriteRenderer renderer = gameObject.AddComponent<SpriteRenderer>();
            try
            {
                int index;
                Assert.AreEqual(213, TestRendering.BindCurve(renderer, TestSprites.SpriteBinding, "m_Sprite", true, out index));
                Assert.AreEqual(0, index);
                Assert.AreEqual(TestRendering.NotMatched,
                    TestRendering.BindCurve(renderer, TestSprites.SpriteBinding, "m_Sprite", false, out index));
                Assert.IsNull(TestRendering.GetBoundReference(renderer, TestSprites.SpriteBinding, 0));
                TestRendering.SetBoundReference(renderer, TestSprites.SpriteBinding, 0, sampleSprite);
                Assert.AreSame(sampleSprite, TestRendering.GetBoundReference(renderer, TestSprites.SpriteBinding, 0));
                CollectionAssert.AreEqual(Expected(new Color(1, 1, 1, 1)),
                    TestSprites.DrawBatched(new Renderer[] { renderer }));
                TestRendering.SetBoundReference(renderer, TestSprites.SpriteBinding, 0, null);
                CollectionAssert.AreEqual(new byte[16 * 16 * 4], TestSprites.DrawBatched(new Renderer[] { renderer }));
                // A mesh renderer has no sprite binding.
                Assert.AreEqual(TestRendering.NoBinding,
                    TestRendering.BindCurve(GameObject.Find("Stage").renderer, TestSprites.SpriteBinding, "m_Sprite",
                                            true, out index));
            }
            finally
            {
                Object.DestroyImmediate(gameObject);
            }
        }
    }
}
