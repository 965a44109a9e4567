using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // The toolkit's premultiplied-alpha and packed-font shaders, as the data ships them, taken by an atlas and a
    // font whose material's shader names them.
    public partial class UIPanelDrawingTests
    {
        Material MaterialOf(string shaderName, int width, int height, System.Func<int, int, Color> colour)
        {
            Shader shader = Shader.Find(shaderName);
            Assert.IsNotNull(shader, shaderName + " ships with the data");
            Material material = FlatMaterial(width, height, colour);
            material.shader = shader;
            return material;
        }

        // A premultiplied half-red texel over the blue backdrop adds to half the blue: (128, 0, 128); at the
        // widget's alpha 0.5 the toolkit premultiplies its colour too: (64, 0, 191). (The tinted shader would
        // show (64, 0, 128) and (64, 0, 191) apart from the colour, which the test sees by the first pixel.)
        [Test]
        public void APremultipliedAtlasBlendsItsPremultipliedTexelsAndColours()
        {
            atlas.SetMaterial(MaterialOf("UI/Toolkit Premultiplied", 4, 4, (x, y) => new Color(0.5f, 0, 0, 0.5f)));
            Assert.IsTrue(atlas.IsPremultiplied(), "the shader's name says so");
            UISpriteWidget opaque = Sprite("red", panel.transform, -15, 0, 20, 20);
            UISpriteWidget faded = Sprite("red", panel.transform, 15, 0, 20, 20);
            opaque.color = Color.white;
            faded.color = new Color(1, 1, 1, 0.5f);
            byte[][] seen = Frames(3, Step, 32 - 15, 32, 32 + 15, 32);
            IsColour(128, 0, 128, seen[0], "the premultiplied texel over the backdrop");
            IsColour(64, 0, 191, seen[1], "at the widget's alpha 0.5");
        }

        // A packed font keeps one glyph in each channel of its texture: "r" in the red channel (the texture's
        // left half), "b" in the blue one (its right half), both over the same 8 x 8 texels; the label's yellow
        // shows where the glyph's own channel covers, and nothing where the other's does.
        [Test]
        public void APackedFontShowsEachGlyphFromItsOwnChannelInTheLabelsColour()
        {
            GameObject fontObject = Make("packed font");
            UIFontAsset font = fontObject.AddComponent<UIFontAsset>();
            font.material = MaterialOf("UI/Toolkit Packed Font", 8, 8,
                (x, y) => x < 4 ? new Color(1, 0, 0, 0) : new Color(0, 0, 1, 0));
            font.glyphSet.charSize = 8;
            font.glyphSet.texWidth = 8;
            font.glyphSet.texHeight = 8;
            foreach (char c in "rb")
            {
                BMGlyph glyph = font.glyphSet.FindGlyph(c, true);
                glyph.width = 8;
                glyph.height = 8;
                glyph.penAdvance = 14;
                glyph.textureChannel = c == 'r' ? 4 : 1;
            }
            Assert.IsTrue(font.isPacked, "the shader's name says so");
            GameObject labelObject = new GameObject("label");
            labelObject.layer = Layer;
            labelObject.transform.parent = panel.transform;
            UITextWidget label = labelObject.AddComponent<UITextWidget>();
            label.pivot = UIPivot.TopLeft;
            label.SetSize(40, 20);
            labelObject.transform.localPosition = new Vector3(-20, 10, 0);
            label.bitmapFont = font;
            label.fontSize = 8;
            label.color = new Color(1, 1, 0, 1);
            label.text = "rb";
            // r spans x -20..-12, b -6..2, both y 2..10; each glyph's left half is the red channel's.
            byte[][] seen = Frames(3, Step, 32 - 18, 32 + 6, 32 - 14, 32 + 6, 32 - 4, 32 + 6, 32, 32 + 6);
            // The colour comes back from its 0.49 share of a byte: within 5 levels.
            PackedColour(255, 255, 0, seen[0], "r in the red channel");
            PackedColour(0, 0, 255, seen[1], "r where only the blue channel covers");
            PackedColour(0, 0, 255, seen[2], "b where only the red channel covers");
            PackedColour(255, 255, 0, seen[3], "b in the blue channel");
        }

        static void PackedColour(int r, int g, int b, byte[] seen, string what)
        {
            string text = what + ": " + seen[0] + "/" + seen[1] + "/" + seen[2];
            Assert.AreEqual(r, seen[0], 5, text);
            Assert.AreEqual(g, seen[1], 5, text);
            Assert.AreEqual(b, seen[2], 5, text);
        }
    }
}
