using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets.Drawing
{
    // A 400 x 400 screen drawn into a render target of that size by an orthographic camera of size 1 over a
    // flexible root: one UI pixel is one pixel. A soft-edged panel, region (0, 0, 300, 200) and softness
    // (4, 4), clips a white 400 x 400 sprite over a blue backdrop.
    [TestFixture]
    public class UIPanelClipPixelTests : RenderTextureScene
    {
        const int Size = 400;

        int screenWidth, screenHeight;
        UIPanel panel;

        protected override int TargetWidth { get { return Size; } }
        protected override int TargetHeight { get { return Size; } }
        protected override float OrthographicSize { get { return 1; } }
        protected override Color Backdrop { get { return new Color(0, 0, 1, 1); } }

        // The UI camera takes the screen's size when it is made.
        protected override void BeforeCamera()
        {
            screenWidth = Screen.width;
            screenHeight = Screen.height;
            TestGraphics.ResizeMainSurface(Size, Size);
        }

        [SetUp]
        public void MakeScene()
        {
            Texture2D white = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    white.SetPixel(x, y, Color.white);
            white.Apply();
            made.Add(white);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = white;
            made.Add(material);
            UISpriteAtlas atlas = Make("atlas", null).AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "white", x = 0, y = 0, width = 4, height = 4 });

            UIScaleRoot root = Make("root", null).AddComponent<UIScaleRoot>();
            panel = Make("panel", root.transform).AddComponent<UIPanel>();
            panel.clipping = UIPanel.PanelClipping.SoftEdges;
            UISpriteWidget sprite = Make("white", panel.transform).AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "white";
            sprite.SetSize(400, 400);
        }

        [TearDown]
        public void DropScene()
        {
            RenderTexture.active = null;
            TestGraphics.ResizeMainSurface(screenWidth, screenHeight);
        }

        // White over blue by the alpha a: (255 a, 255 a, 255), within 2.
        void IsBlend(float a, int x, int y, List<string> wrong)
        {
            byte[] seen = ReadTarget(x, y)[0];
            int e = Mathf.RoundToInt(255 * a);
            if (Mathf.Abs(seen[0] - e) > 2 || Mathf.Abs(seen[1] - e) > 2 || Mathf.Abs(seen[2] - 255) > 2)
                wrong.Add("(" + x + ", " + y + "): " + seen[0] + "," + seen[1] + "," + seen[2] + " for alpha " + a);
        }

        // Pixel (x, y) shows the panel point (x + 0.5 - 200, y + 0.5 - 200). Across an edge at e the alpha is
        // clamp01((1 - |p| / half) x half / 4) = (e - |p|) / 4: sharpness 150 / 4 across x, 100 / 4 across y.
        [Test]
        public void TheSoftEdgeFadesOverItsSoftnessAndMovesWithTheOffset()
        {
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.AreEqual(2 / 400.0f, panel.transform.parent.localScale.x, "one UI pixel per pixel");
            List<string> wrong = new List<string>();
            IsBlend(1, 200, 200, wrong);
            IsBlend(1, 345, 200, wrong);
            IsBlend(1, 54, 200, wrong);
            IsBlend(1, 200, 294, wrong);
            IsBlend(1, 200, 105, wrong);
            IsBlend(0, 352, 200, wrong);
            IsBlend(0, 47, 200, wrong);
            IsBlend(0, 200, 302, wrong);
            IsBlend(0, 200, 97, wrong);
            IsBlend(0, 10, 10, wrong);
            IsBlend(1.5f / 4, 348, 200, wrong);
            IsBlend(3.5f / 4, 346, 200, wrong);
            IsBlend(1.5f / 4, 51, 200, wrong);
            IsBlend(1.5f / 4, 200, 298, wrong);
            IsBlend(2.5f / 4, 200, 297, wrong);
            IsBlend(2.5f / 4, 200, 102, wrong);
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));

            // The region's centre moves to y 50: its band now lies 50 rows higher.
            panel.SetOffset(0, 50);
            TestHost.DrivenFrameLoop(1, 0.02f);
            IsBlend(1, 200, 302, wrong);
            IsBlend(1.5f / 4, 200, 348, wrong);
            IsBlend(0, 200, 352, wrong);
            IsBlend(2.5f / 4, 200, 152, wrong);
            IsBlend(0, 200, 147, wrong);
            IsBlend(1.5f / 4, 348, 250, wrong);
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }
    }
}
