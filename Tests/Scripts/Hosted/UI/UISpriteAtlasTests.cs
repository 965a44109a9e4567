using System.Collections.Generic;
using System.Reflection;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UISpriteDataTests
    {
        [Test]
        public void BordersAndPaddingsCountAnyNonZeroValueAndSetInLeftBottomRightTopOrder()
        {
            UISpriteData s = new UISpriteData();
            Assert.AreEqual("Sprite", s.name);
            Assert.IsFalse(s.hasBorder);
            Assert.IsFalse(s.hasPadding);
            s.borderLeft = -1;
            Assert.IsTrue(s.hasBorder, "a negative border counts");
            s.paddingTop = -3;
            Assert.IsTrue(s.hasPadding);

            s.SetPadding(1, 2, 3, 4);
            Assert.AreEqual(new[] { 1, 2, 3, 4 }, new[] { s.paddingLeft, s.paddingBottom, s.paddingRight, s.paddingTop });
            s.SetBorder(5, 6, 7, 8);
            Assert.AreEqual(new[] { 5, 6, 7, 8 }, new[] { s.borderLeft, s.borderBottom, s.borderRight, s.borderTop });
            s.SetRect(9, 10, 11, 12);
            Assert.AreEqual(new[] { 9, 10, 11, 12 }, new[] { s.x, s.y, s.width, s.height });
            s.name = "source";

            UISpriteData copy = new UISpriteData();
            copy.CopyFrom(s);
            Assert.AreEqual(
                new object[] { "source", 9, 10, 11, 12, 5, 7, 8, 6, 1, 3, 4, 2 },
                new object[]
                {
                    copy.name, copy.x, copy.y, copy.width, copy.height, copy.borderLeft, copy.borderRight,
                    copy.borderTop, copy.borderBottom, copy.paddingLeft, copy.paddingRight, copy.paddingTop,
                    copy.paddingBottom,
                });

            UISpriteData borders = new UISpriteData { name = "kept", x = 1, width = 2, paddingLeft = 3 };
            borders.CopyBorderFrom(s);
            Assert.AreEqual(new[] { 5, 6, 7, 8 },
                new[] { borders.borderLeft, borders.borderBottom, borders.borderRight, borders.borderTop });
            Assert.AreEqual("kept", borders.name);
            Assert.AreEqual(new[] { 1, 2, 3 }, new[] { borders.x, borders.width, borders.paddingLeft });
        }
    }

    [TestFixture]
    public class UISpriteAtlasTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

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

        UISpriteAtlas Atlas(string name, params string[] sprites)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            UISpriteAtlas atlas = go.AddComponent<UISpriteAtlas>();
            for (int i = 0; i < sprites.Length; ++i)
                atlas.GetSpriteList().Add(new UISpriteData { name = sprites[i], x = i });
            return atlas;
        }

        Material MaterialWith(Shader shader, Texture texture)
        {
            Material m = new Material(shader);
            m.mainTexture = texture;
            made.Add(m);
            return m;
        }

        UISpriteWidget Widget(UISpriteAtlas atlas, string sprite)
        {
            GameObject go = new GameObject("widget " + sprite);
            made.Add(go);
            UISpriteWidget w = go.AddComponent<UISpriteWidget>();
            w.atlas = atlas;
            w.spriteName = sprite;
            return w;
        }

        [Test]
        public void LookupsFollowTheListThroughDuplicatesRenamesAndRemovals()
        {
            UISpriteAtlas atlas = Atlas("atlas", "a", "b", "b", "c");
            Assert.AreEqual(2, atlas.GetSprite("b").x, "the later duplicate holds the name");
            Assert.IsNull(atlas.GetSprite(""));
            Assert.IsNull(atlas.GetSprite(null));
            Assert.IsNull(atlas.GetSprite("B"), "names are case-sensitive");

            // A rename misses the index, is found in the list and rebuilds the index.
            atlas.GetSpriteList()[3].name = "d";
            Assert.AreEqual(3, atlas.GetSprite("d").x);
            Assert.IsNull(atlas.GetSprite("c"), "the old name is gone");

            // Removing the first sprite moves every later one: the count mismatch rebuilds the index.
            atlas.GetSpriteList().RemoveAt(0);
            Assert.AreEqual(3, atlas.GetSprite("d").x);
            Assert.AreEqual(2, atlas.GetSprite("b").x);
            Assert.IsNull(atlas.GetSprite("a"));

            Assert.IsNull(Atlas("empty").GetSprite("a"), "an empty atlas without legacy sprites");
        }

        [Test]
        public void PixelSizeIsClampedAndAChangeRefreshesItsWidgets()
        {
            UISpriteAtlas atlas = Atlas("atlas", "a");
            float[,] cases = { { 10, 4 }, { 0.1f, 0.25f }, { 2, 2 }, { -3, 0.25f } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                atlas.SetPixelSize(cases[i, 0]);
                Assert.AreEqual(cases[i, 1], atlas.GetPixelSize(), "SetPixelSize(" + cases[i, 0] + ")");
            }
            UISpriteWidget w = Widget(atlas, "a");
            w.SetAtlasSprite(atlas.GetSprite("a"));
            Assert.IsNotNull(w.GetAtlasSprite());
            atlas.GetSpriteList()[0] = new UISpriteData { name = "a", x = 7 };
            Assert.AreEqual(0, w.GetAtlasSprite().x, "the widget keeps its cached record");
            atlas.SetPixelSize(1);
            Assert.AreEqual(1, w.pixelScale);
            Assert.AreEqual(7, w.GetAtlasSprite().x, "the change made the widget look its sprite up again");
        }

        [Test]
        public void NameQueriesTakeACaseInsensitiveMatchAloneElseEveryNameWithAllKeywords()
        {
            UISpriteAtlas atlas = Atlas("atlas", "Button", "button_big", "Big_Red_Button", "red_icon", "", "red big");
            object[][] cases =
            {
                new object[] { "BUTTON", new[] { "Button" } },
                new object[] { "red button", new[] { "Big_Red_Button" } },
                new object[] { "  big   RED ", new[] { "Big_Red_Button", "red big" } },
                new object[] { "red", new[] { "Big_Red_Button", "red_icon", "red big" } },
                new object[] { "missing", new string[0] },
                new object[] { "", new[] { "Button", "button_big", "Big_Red_Button", "red_icon", "red big" } },
                new object[] { null, new[] { "Button", "button_big", "Big_Red_Button", "red_icon", "red big" } },
            };
            foreach (object[] c in cases)
            {
                string[] names = atlas.GetSpriteNames((string)c[0]).ToArray() ?? new string[0];
                Assert.AreEqual(c[1], names, "query '" + c[0] + "'");
            }
        }

        [Test]
        public void SortingOrdersTheAtlasOwnListByCultureAwareNames()
        {
            UISpriteAtlas atlas = Atlas("atlas", "b_2", "a_1", "B_1", "b_1");
            atlas.SortByName();
            List<string> names = new List<string>();
            foreach (UISpriteData s in atlas.GetSpriteList())
                names.Add(s.name);
            List<string> expected = new List<string> { "b_2", "a_1", "B_1", "b_1" };
            expected.Sort((x, y) => string.Compare(x, y, System.StringComparison.CurrentCulture));
            Assert.AreEqual(expected, names);
            Assert.AreEqual("a_1", names[0]);
            Assert.AreEqual("b_2", names[3]);
        }

        [Test]
        public void TheFirstMaterialIsNotPremultipliedUntilASecondOneReplacesIt()
        {
            // The data ship no premultiplied shader: the cached answer is read where the test would stand.
            FieldInfo cached = typeof(UISpriteAtlas).GetField("premultiplied",
                BindingFlags.NonPublic | BindingFlags.Instance);
            Texture2D texture = new Texture2D(4, 4);
            made.Add(texture);
            UISpriteAtlas atlas = Atlas("atlas", "a");
            UISpriteWidget w = Widget(atlas, "a");
            w.SetAtlasSprite(atlas.GetSprite("a"));
            Material first = MaterialWith(Shader.Find("UI/Toolkit Tinted"), texture);
            Assert.AreEqual(-1, cached.GetValue(atlas));
            atlas.SetMaterial(first);
            Assert.AreEqual(0, cached.GetValue(atlas), "the first material is taken as not premultiplied untested");
            Assert.IsFalse(atlas.IsPremultiplied());
            Assert.AreSame(first, w.material);
            Assert.IsTrue(w.isValid, "no notification: the widget kept its record");

            atlas.SetMaterial(MaterialWith(Shader.Find("UI/Toolkit Tinted"), texture));
            Assert.AreEqual(-1, cached.GetValue(atlas), "a second material is tested anew");
            Assert.IsFalse(atlas.IsPremultiplied(), "a shader without the marker");
            Assert.AreEqual(0, cached.GetValue(atlas));
        }

        [Test]
        public void ReplacementsForwardQueriesAndNeverPointBothWaysOrInALoop()
        {
            Texture2D textureA = new Texture2D(8, 8);
            Texture2D textureB = new Texture2D(16, 16);
            made.Add(textureA);
            made.Add(textureB);
            UISpriteAtlas a = Atlas("A", "a1");
            UISpriteAtlas b = Atlas("B", "b1", "b2");
            UISpriteAtlas c = Atlas("C", "c1");
            a.SetMaterial(MaterialWith(Shader.Find("UI/Toolkit Tinted"), textureA));
            b.SetMaterial(MaterialWith(Shader.Find("UI/Toolkit Tinted"), textureB));
            b.SetPixelSize(2);
            UISpriteWidget w = Widget(a, "b2");
            Assert.IsFalse(w.isValid);

            a.SetReplacement(a);
            Assert.IsNull(a.GetReplacement(), "itself counts as none");

            b.SetReplacement(a);
            Assert.AreSame(a.GetMaterial(), b.GetMaterial(), "B forwards to A");
            a.SetReplacement(b);
            Assert.AreSame(b, a.GetReplacement());
            Assert.IsNull(b.GetReplacement(), "B's link back to A was cleared");
            Assert.IsNull(b.GetMaterial(), "B gave up its own material when it was replaced");
            b.SetMaterial(MaterialWith(Shader.Find("UI/Toolkit Tinted"), textureB));
            Assert.AreSame(textureB, a.GetTexture());
            Assert.AreSame(b.GetMaterial(), a.GetMaterial());
            Assert.AreEqual(2, a.GetPixelSize());
            Assert.AreSame(b.GetSpriteList(), a.GetSpriteList());
            Assert.AreEqual(new[] { "b1", "b2" }, a.GetSpriteNames().ToArray());
            Assert.AreSame(b.GetSprite("b2"), a.GetSprite("b2"));
            Assert.IsTrue(w.isValid, "the widget on A finds B's sprite");
            Assert.AreSame(textureB, w.mainTexture);
            Assert.AreEqual(2, w.pixelScale);
            a.SetPixelSize(3);
            Assert.AreEqual(3, b.GetPixelSize(), "changes are forwarded too");

            Assert.IsTrue(a.References(b));
            Assert.IsFalse(b.References(a));
            Assert.IsFalse(a.References(null));
            Assert.IsTrue(UISpriteAtlas.CheckIfRelated(b, a));
            Assert.IsFalse(UISpriteAtlas.CheckIfRelated(a, c));
            Assert.IsFalse(UISpriteAtlas.CheckIfRelated(a, null));

            // A -> B -> C, then C -> A would close a loop of three: refused, C keeps none.
            b.SetReplacement(c);
            TestHost.BeginLogCapture();
            c.SetReplacement(a);
            string[] log = TestHost.EndLogCapture();
            Assert.IsNull(c.GetReplacement());
            Assert.AreEqual(1, System.Array.FindAll(log, l => l.Contains(UISpriteAtlas.ReplacementLoopText)).Length,
                string.Join("\n", log));
            Assert.AreSame(c.GetSpriteList(), a.GetSpriteList(), "the chain ends at C");
            Assert.IsFalse(w.isValid, "C has no sprite of that name");

            a.SetReplacement(null);
            Assert.IsNull(a.GetMaterial(), "a replaced atlas gave up its own material");
            Assert.AreEqual(new[] { "a1" }, a.GetSpriteNames().ToArray());
        }

        [Test]
        public void LegacySpritesAreConvertedOnceWithBordersMeasuredDownwards()
        {
            UISpriteAtlas atlas = Atlas("legacy");
            List<UILegacySprite> legacy = (List<UILegacySprite>)typeof(UISpriteAtlas)
                .GetField("legacySprites", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(atlas);
            FieldInfo unit = typeof(UISpriteAtlas).GetField("legacyCoordinates",
                BindingFlags.NonPublic | BindingFlags.Instance);
            legacy.Add(new UILegacySprite
            {
                name = "pixels", outer = new Rect(10, 20, 40, 30), inner = new Rect(14, 23, 30, 20), paddingLeft = 0.1f,
                paddingRight = 0.25f, paddingTop = 0.5f, paddingBottom = 0.2f,
            });
            Assert.IsFalse(atlas.Upgrade(), "no material: nothing is converted");
            Assert.AreEqual(0, atlas.GetSpriteNames().size);

            atlas.SetMaterial(MaterialWith(Shader.Find("UI/Toolkit Tinted"), null));
            UISpriteData s = atlas.GetSprite("pixels");
            Assert.IsNotNull(s, "converted on the first lookup");
            Assert.AreEqual(new[] { 10, 20, 40, 30 }, new[] { s.x, s.y, s.width, s.height });
            Assert.AreEqual(new[] { 4, 6, 3, 7 }, new[] { s.borderLeft, s.borderRight, s.borderTop, s.borderBottom },
                "top from the rectangles' y, bottom from their far edges");
            Assert.AreEqual(new[] { 4, 10, 15, 6 }, new[] { s.paddingLeft, s.paddingRight, s.paddingTop, s.paddingBottom });
            Assert.AreEqual(0, legacy.Count);
            Assert.IsFalse(atlas.Upgrade(), "once");

            // Texture coordinates of a material without a texture count in a 512 x 512 texture.
            UISpriteAtlas fractions = Atlas("fractions");
            legacy = (List<UILegacySprite>)typeof(UISpriteAtlas)
                .GetField("legacySprites", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(fractions);
            unit.SetValue(fractions, UISpriteAtlas.LegacyCoordinates.TexCoords);
            legacy.Add(new UILegacySprite
            {
                name = "uv", outer = new Rect(0.25f, 0.5f, 0.5f, 0.25f), inner = new Rect(0.25f, 0.5f, 0.5f, 0.25f),
            });
            fractions.SetMaterial(MaterialWith(Shader.Find("UI/Toolkit Tinted"), null));
            UISpriteData uv = fractions.GetSpriteList()[0];
            Assert.AreEqual(new[] { 128, 128, 256, 128 }, new[] { uv.x, uv.y, uv.width, uv.height });
            Assert.IsFalse(uv.hasBorder);
        }
    }

    [TestFixture]
    public class UISpriteWidgetRulesTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        UISpriteAtlas atlas;

        [SetUp]
        public void MakeAtlas()
        {
            GameObject go = new GameObject("atlas");
            made.Add(go);
            atlas = go.AddComponent<UISpriteAtlas>();
            Texture2D texture = new Texture2D(64, 64);
            made.Add(texture);
            Material m = new Material(Shader.Find("UI/Toolkit Tinted"));
            m.mainTexture = texture;
            made.Add(m);
            atlas.SetMaterial(m);
            atlas.GetSpriteList().Add(new UISpriteData { name = "first", width = 8, height = 8 });
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "sliced", width = 30, height = 30, borderLeft = 10, borderRight = 11, borderBottom = 3,
                borderTop = 4,
            });
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "trimmed", width = 33, height = 20, paddingLeft = 2, paddingRight = 1,
            });
            atlas.GetSpriteList().Add(new UISpriteData
            {
                name = "odd", width = 33, height = 19, paddingLeft = 1, paddingBottom = 2, paddingRight = 1,
                paddingTop = 0,
            });
        }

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

        UISpriteWidget Widget(string sprite)
        {
            GameObject go = new GameObject("widget");
            made.Add(go);
            UISpriteWidget w = go.AddComponent<UISpriteWidget>();
            w.spriteName = sprite;
            w.atlas = atlas;
            return w;
        }

        [Test]
        public void NamesAndAtlasesSelectTheRecord()
        {
            UISpriteWidget w = Widget(null);
            Assert.AreEqual("first", w.spriteName, "an empty name takes the atlas's first sprite");
            Assert.IsTrue(w.isValid);

            w.changed = false;
            w.spriteName = "first";
            Assert.IsFalse(w.changed, "the same name changes nothing");
            w.spriteName = "sliced";
            Assert.IsTrue(w.changed);
            Assert.AreEqual(new Vector4(10, 3, 11, 4), w.border, "left, bottom, right, top");

            w.spriteName = "missing";
            Assert.IsFalse(w.isValid);
            Assert.AreEqual(Vector4.zero, w.border);
            Assert.AreEqual("missing", w.spriteName, "the name is kept");
            atlas.GetSpriteList().Add(new UISpriteData { name = "missing", width = 2 });
            Assert.IsTrue(w.isValid, "the sprite appears once the atlas has it");

            w.spriteName = "";
            w.changed = false;
            w.spriteName = null;
            Assert.IsFalse(w.changed, "an empty name on an empty name does nothing");

            // Another atlas keeps the name and looks it up there.
            GameObject other = new GameObject("other atlas");
            made.Add(other);
            UISpriteAtlas second = other.AddComponent<UISpriteAtlas>();
            second.GetSpriteList().Add(new UISpriteData { name = "x" });
            second.GetSpriteList().Add(new UISpriteData { name = "sliced", width = 5 });
            w.spriteName = "sliced";
            w.atlas = second;
            Assert.AreEqual("sliced", w.spriteName);
            Assert.AreEqual(5, w.GetAtlasSprite().width);

            w.atlas = null;
            Assert.IsNull(w.material);
            Assert.IsNull(w.mainTexture);
            Assert.AreEqual(1, w.pixelScale);
            Assert.IsFalse(w.premultipliedAlpha);
            Assert.AreEqual(Vector4.zero, w.border);

            UISpriteData kept = second.GetSprite("x");
            w.atlas = second;
            w.SetAtlasSprite(kept);
            w.SetAtlasSprite(null);
            Assert.AreEqual("x", w.spriteName, "clearing the record keeps the cached record's name");
            Assert.AreSame(kept, w.GetAtlasSprite(), "looked up again by that name");
        }

        [Test]
        public void FillCenterSwitchesTheCentreModeOnlyOnAChange()
        {
            UISpriteWidget w = Widget("sliced");
            Assert.IsTrue(w.fillCenter);
            w.changed = false;
            w.fillCenter = true;
            Assert.IsFalse(w.changed);
            w.fillCenter = false;
            Assert.AreEqual(UIImageWidget.RegionMode.Hidden, w.centerMode);
            w.centerMode = UIImageWidget.RegionMode.Tiled;
            Assert.IsTrue(w.fillCenter);
            w.fillCenter = false;
            w.fillCenter = true;
            Assert.AreEqual(UIImageWidget.RegionMode.Stretched, w.centerMode);
        }

        [Test]
        public void MinimumSizesCountBordersTimesPixelSizeAndPaddingsInEvenPixels()
        {
            UISpriteWidget w = Widget("sliced");
            Assert.AreEqual(2, w.minWidth, "a stretched sprite keeps the base minimum");
            w.drawMode = UIImageWidget.DrawMode.Sliced;
            Assert.AreEqual(22, w.minWidth, "10 + 11, odd, raised");
            Assert.AreEqual(8, w.minHeight, "3 + 4, odd, raised");
            atlas.SetPixelSize(2);
            Assert.AreEqual(42, w.minWidth);
            atlas.SetPixelSize(1);
            atlas.GetSpriteList()[1].paddingLeft = 3;
            atlas.GetSpriteList()[1].paddingTop = 2;
            Assert.AreEqual(24, w.minWidth, "21 + 3 padding");
            Assert.AreEqual(10, w.minHeight, "7 + 2, odd, raised");
            w.drawMode = UIImageWidget.DrawMode.PerRegion;
            Assert.AreEqual(24, w.minWidth);
            w.drawMode = UIImageWidget.DrawMode.Tiled;
            Assert.AreEqual(2, w.minWidth);
        }

        [Test]
        public void FittingToPixelsAndTheDrawingRectangleKeepTheTrimmedPadding()
        {
            UISpriteWidget w = Widget("trimmed");
            w.pivot = UIPivot.BottomLeft;
            w.FitToPixels();
            Assert.AreEqual(36, w.width, "33 + 2 + 1");
            Assert.AreEqual(20, w.height);
            Vector4 r = w.drawingRect;
            // 36 even: no extra pixel; scale 1.
            Assert.AreEqual(new Vector4(2, 0, 35, 20), r);
            w.mirror = UIImageWidget.Mirror.MirrorX;
            Assert.AreEqual(new Vector4(1, 0, 34, 20), w.drawingRect, "mirrored: the paddings swap sides");

            // 35 x 21 with its padding: the odd sizes add one to the right and top paddings before scaling.
            w.mirror = UIImageWidget.Mirror.None;
            w.spriteName = "odd";
            w.SetSize(70, 42);
            r = w.drawingRect;
            Assert.AreEqual(1 * 2, r.x, 1e-4f);
            Assert.AreEqual(2 * 2, r.y, 1e-4f);
            Assert.AreEqual(70 - 2 * 2, r.z, 1e-4f);
            Assert.AreEqual(42 - 1 * 2, r.w, 1e-4f);
            w.mirror = UIImageWidget.Mirror.MirrorBoth;
            r = w.drawingRect;
            Assert.AreEqual(new Vector4(4, 2, 68, 38), r, "both axes swap");
            w.FitToPixels();
            Assert.AreEqual(36, w.width, "35, raised to even");
            Assert.AreEqual(22, w.height, "21, raised to even");

            w.drawMode = UIImageWidget.DrawMode.Tiled;
            w.SetSize(50, 50);
            Assert.AreEqual(new Vector4(0, 0, 50, 50), w.drawingRect, "tiled: no padding");
            w.FitToPixels();
            Assert.AreEqual(50, w.width, "tiled sprites keep their size");

            // A bordered sliced sprite keeps its size; an invalid sprite is not even rounded.
            w.drawMode = UIImageWidget.DrawMode.Sliced;
            w.spriteName = "sliced";
            w.FitToPixels();
            Assert.AreEqual(50, w.width);
            w.spriteName = "missing";
            w.transform.localPosition = new Vector3(0.4f, 0, 0);
            w.FitToPixels();
            Assert.AreEqual(0.4f, w.transform.localPosition.x, 1e-6f);
            w.spriteName = "first";
            w.FitToPixels();
            Assert.AreEqual(0, w.transform.localPosition.x);
        }

        [Test]
        public void TheFillReportsItsOffsetAndTheLegacyCentreFlagIsConvertedOnce()
        {
            UISpriteWidget w = Widget("sliced");
            w.drawMode = UIImageWidget.DrawMode.Sliced;
            w.SetSize(60, 60);
            BetterList<Vector3> p = new BetterList<Vector3>();
            BetterList<Vector2> t = new BetterList<Vector2>();
            BetterList<Color32> c = new BetterList<Color32>();
            for (int i = 0; i < 3; ++i)
            {
                p.Add(Vector3.zero);
                t.Add(Vector2.zero);
                c.Add(new Color32());
            }
            int reported = -1;
            w.onGeometryFilled = (widget, offset, positions, texCoords, colors) =>
            {
                Assert.AreSame(w, widget);
                reported = offset;
            };
            w.WriteGeometry(p, t, c);
            Assert.AreEqual(3, reported);
            Assert.AreEqual(3 + 36, p.size);
            // The outer rectangle's top-left texel row 0 is v 1 in texture coordinates.
            Assert.AreEqual(new Rect(0, 1 - 30 / 64f, 30 / 64f, 30 / 64f), w.outerTexRect);
            Assert.AreEqual(10 / 64f, w.innerTexRect.x, 1e-6f);
            Assert.AreEqual(1 - (30 - 3) / 64f, w.innerTexRect.y, 1e-6f);

            GameObject go = new GameObject("legacy");
            made.Add(go);
            go.SetActive(false);
            UISpriteWidget legacy = go.AddComponent<UISpriteWidget>();
            typeof(UISpriteWidget).GetField("mLegacyFillCenter", BindingFlags.NonPublic | BindingFlags.Instance)
                .SetValue(legacy, false);
            legacy.atlas = atlas;
            go.SetActive(true);
            legacy.InitElement();
            Assert.IsFalse(legacy.fillCenter, "the older layout's flag switched the centre off");
            legacy.fillCenter = true;
            legacy.InitElement();
            Assert.IsTrue(legacy.fillCenter, "converted once");
        }
    }
}
