using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets
{
    [TestFixture]
    public class UITextureWidgetTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        readonly BetterList<Vector3> verts = new BetterList<Vector3>();
        readonly BetterList<Vector2> uvs = new BetterList<Vector2>();
        readonly BetterList<Color32> cols = new BetterList<Color32>();

        [TearDown]
        public void Drop()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
        }

        UITextureWidget Widget(int textureWidth, int textureHeight)
        {
            GameObject go = new GameObject("texture widget");
            made.Add(go);
            UITextureWidget w = go.AddComponent<UITextureWidget>();
            if (textureWidth > 0)
            {
                Texture2D t = new Texture2D(textureWidth, textureHeight);
                made.Add(t);
                w.mainTexture = t;
            }
            return w;
        }

        void Fill(UIWidget w)
        {
            verts.Clear();
            uvs.Clear();
            cols.Clear();
            w.WriteGeometry(verts, uvs, cols);
        }

        [Test]
        public void AnOddTextureFitsToEvenPixelsAndDrawsOneTexelShortOnTheFarSide()
        {
            UITextureWidget w = Widget(33, 20);
            w.pivot = UIPivot.BottomLeft;
            w.transform.localPosition = new Vector3(0.6f, 0, 0);
            w.FitToPixels();
            Assert.AreEqual(34, w.width);
            Assert.AreEqual(20, w.height);
            Assert.AreEqual(1, w.transform.localPosition.x, "positions are rounded first");
            Vector4 r = w.drawingRect;
            Assert.AreEqual(0, r.x);
            Assert.AreEqual(0, r.y);
            Assert.AreEqual(34 - 34f / 33, r.z, 1e-4f);
            Assert.AreEqual(20, r.w);
            w.mirror = UIImageWidget.Mirror.MirrorX;
            r = w.drawingRect;
            Assert.AreEqual(34f / 33, r.x, 1e-4f);
            Assert.AreEqual(34, r.z);

            // Tiled: the full rectangle, the size kept.
            w.drawMode = UIImageWidget.DrawMode.Tiled;
            w.SetSize(50, 50);
            Assert.AreEqual(new Vector4(0, 0, 50, 50), w.drawingRect);
            w.FitToPixels();
            Assert.AreEqual(50, w.width);
            // A bordered sliced texture keeps its size, an unbordered one fits.
            w.drawMode = UIImageWidget.DrawMode.Sliced;
            w.border = new Vector4(1, 0, 0, 0);
            w.FitToPixels();
            Assert.AreEqual(50, w.width);
            w.border = Vector4.zero;
            w.FitToPixels();
            Assert.AreEqual(34, w.width);

            UITextureWidget none = Widget(0, 0);
            none.SetSize(30, 30);
            none.FitToPixels();
            Assert.AreEqual(30, none.width, "no texture: the size stays");
            Fill(none);
            Assert.AreEqual(0, verts.size, "nothing drawn");
        }

        [Test]
        public void TheRectangleAndBorderBecomeOuterAndInnerTextureCoordinatesWithoutAFlip()
        {
            UITextureWidget w = Widget(64, 64);
            w.uvRect = new Rect(0.5f, 0, 0.5f, 1);
            Fill(w);
            Assert.AreEqual(new Rect(0.5f, 0, 0.5f, 1), w.outerTexRect);
            Assert.AreEqual(new Vector2(0.5f, 0), uvs[0]);
            Assert.AreEqual(new Vector2(1, 1), uvs[2]);

            w.uvRect = new Rect(0, 0, 1, 1);
            w.border = new Vector4(4, 4, 4, 4);
            w.drawMode = UIImageWidget.DrawMode.Sliced;
            w.SetSize(100, 100);
            Fill(w);
            Rect inner = w.innerTexRect;
            Assert.AreEqual(0.0625f, inner.xMin, 1e-6f);
            Assert.AreEqual(0.0625f, inner.yMin, 1e-6f);
            Assert.AreEqual(0.9375f, inner.xMax, 1e-6f);
            Assert.AreEqual(0.9375f, inner.yMax, 1e-6f);
            Assert.AreEqual(36, verts.size, "nine cells");

            // Each edge moves on its own.
            w.uvRect = new Rect(0.25f, 0.5f, 0.5f, 0.5f);
            w.border = new Vector4(8, 0, 0, 16);
            Fill(w);
            inner = w.innerTexRect;
            Assert.AreEqual(0.25f + 8 / 64f, inner.xMin, 1e-6f);
            Assert.AreEqual(0.5f, inner.yMin, 1e-6f);
            Assert.AreEqual(0.75f, inner.xMax, 1e-6f);
            Assert.AreEqual(1 - 16 / 64f, inner.yMax, 1e-6f);

            int reported = -1;
            w.onGeometryFilled = (widget, offset, p, t, c) => reported = offset;
            verts.Add(Vector3.zero);
            uvs.Add(Vector2.zero);
            cols.Add(new Color32());
            w.WriteGeometry(verts, uvs, cols);
            Assert.AreEqual(37, reported, "the count before this fill");
        }

        [Test]
        public void MaterialAndShaderClearEachOtherAndOnlyAMaterialIsTestedForPremultipliedAlpha()
        {
            UITextureWidget w = Widget(8, 8);
            Shader fallback = w.shader;
            Assert.IsNotNull(fallback, "the toolkit's shader by its fixed name");
            Assert.AreEqual(UITextureWidget.DefaultShaderName, fallback.name);
            Assert.IsFalse(w.premultipliedAlpha, "no material");

            Shader other = Shader.Find("Diffuse");
            Assert.IsNotNull(other);
            Material m = new Material(other);
            made.Add(m);
            w.material = m;
            Assert.AreSame(m, w.material);
            Assert.AreSame(other, w.shader, "the material's shader");
            w.shader = fallback;
            Assert.IsNull(w.material, "a shader clears the material");
            Assert.AreSame(fallback, w.shader);
            w.material = m;
            w.material = null;
            Assert.AreEqual(UITextureWidget.DefaultShaderName, w.shader.name,
                "the material cleared the shader: looked up again");

            // Without a texture of its own the material's is drawn.
            UITextureWidget bare = Widget(0, 0);
            Texture2D t = new Texture2D(4, 4);
            made.Add(t);
            m.mainTexture = t;
            bare.material = m;
            Assert.AreSame(t, bare.mainTexture);
        }

        [Test]
        public void AFixedAspectNarrowsTheDrawRegionAndSwitchingItOffRestoresIt()
        {
            object[][] cases =
            {
                new object[] { 64, 32, new Vector4(0, 0.25f, 1, 0.75f) },
                new object[] { 32, 64, new Vector4(0.25f, 0, 0.75f, 1) },
                new object[] { 63, 31, new Vector4(0, 0.25f, 1, 0.75f) },
            };
            foreach (object[] c in cases)
            {
                UITextureWidget w = Widget((int)c[0], (int)c[1]);
                w.SetSize(100, 100);
                w.fixedAspect = true;
                w.UpdateElement();
                Assert.AreEqual(c[2], w.drawRegion, c[0] + " x " + c[1]);
                w.fixedAspect = false;
                Assert.AreEqual(new Vector4(0, 0, 1, 1), w.drawRegion);
            }
            UITextureWidget empty = Widget(0, 0);
            empty.drawRegion = new Vector4(0.1f, 0, 1, 1);
            empty.fixedAspect = true;
            empty.drawRegion = new Vector4(0.1f, 0, 1, 1);
            empty.UpdateElement();
            Assert.AreEqual(new Vector4(0.1f, 0, 1, 1), empty.drawRegion, "no texture: the region stays");
        }
    }
}
