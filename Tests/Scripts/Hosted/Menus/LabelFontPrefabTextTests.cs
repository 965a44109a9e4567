using System;
using System.IO;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The labels' font of the data: the shipped font prefab over the built-in dynamic font, labels of prefab
    // texts taking it (or the built-in font) by resource path, and a path with no font there naming its line.
    [TestFixture]
    public class LabelFontPrefabTextTests
    {
        static string TempPath()
        {
            return Path.Combine(Path.GetTempPath(), "nerra-font-prefab-" + Guid.NewGuid().ToString("N"));
        }

        [Test]
        public void TheShippedLabelFontWrapsTheBuiltinDynamicFontAtItsDefaultSize()
        {
            UIFontAsset font = PrefabLoader.LoadPrefab("UI/LabelFont", 0).GetComponent<UIFontAsset>();
            Assert.IsTrue(font.isDynamic);
            Assert.AreSame(Resources.Load("Fonts/DejaVuSans", typeof(Font)), font.dynamicFont);
            CollectionAssert.AreEqual(new[] { "DejaVu Sans" }, font.dynamicFont.fontNames);
            Assert.AreEqual(24, font.defaultSize);
            Assert.IsNotNull(font.material, "the dynamic font's material");
            Assert.IsNotNull(font.dynamicTexture, "its glyph texture");
        }

        [Test]
        public void ALabelTakesTheFontPrefabByPathAndAFontPrefabTakesTheBuiltinFontByPath()
        {
            string path = TempPath();
            TestShell.AddPrefabs("prefab 0 FontTests/SmallFont\nobject root\n  script UIFontAsset\n" +
                "  field mDynamicFont Fonts/DejaVuSans\n  field mDynamicFontSize 12\n" +
                "prefab 11 FontTestLabels\nobject root\n  script UITextWidget\n  field mFont UI/LabelFont\n" +
                "  field mFontSize 30\nobject Small under root\n  script UITextWidget\n" +
                "  field mFont FontTests/SmallFont\n",
                path);
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("FontTestLabels", 11));
            try
            {
                UIFontAsset shipped = PrefabLoader.LoadPrefab("UI/LabelFont", 0).GetComponent<UIFontAsset>();
                UIFontAsset small = PrefabLoader.LoadPrefab("FontTests/SmallFont", 0).GetComponent<UIFontAsset>();
                UITextWidget label = copy.GetComponent<UITextWidget>();
                Assert.AreSame(shipped, label.bitmapFont, "the prefab's own font, not a copy");
                Assert.AreEqual(30, label.fontSize);
                UITextWidget other = copy.transform.Find("Small").GetComponent<UITextWidget>();
                Assert.AreSame(small, other.bitmapFont);
                Assert.AreEqual(12, small.defaultSize);
                Assert.AreSame(shipped.dynamicFont, small.dynamicFont, "one built-in font");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(copy);
            }
        }

        // A font prefab path with nothing there, one to a prefab without a font, a font prefab written later,
        // and a built-in font path with no font there.
        [TestCase("prefab 11 MissingFontUser\nobject root\n  script UITextWidget\n  field mFont UI/NoSuchFont\n", 4,
            "no UIFontAsset at the resource path \"UI/NoSuchFont\"")]
        [TestCase("prefab 0 FontTests/NotAFont\nobject root\n  script UIWidget\nprefab 11 NotAFontUser\nobject root\n" +
            "  script UITextWidget\n  field mFont FontTests/NotAFont\n", 7,
            "no UIFontAsset at the resource path \"FontTests/NotAFont\"")]
        [TestCase("prefab 11 LaterFontUser\nobject root\n  script UITextWidget\n  field mFont FontTests/LaterFont\n" +
            "prefab 0 FontTests/LaterFont\nobject root\n  script UIFontAsset\n", 4,
            "no UIFontAsset at the resource path \"FontTests/LaterFont\"")]
        [TestCase("prefab 0 FontTests/NoFace\nobject root\n  script UIFontAsset\n" +
            "  field mDynamicFont Fonts/NoSuchFace\n", 4,
            "no Font at the resource path \"Fonts/NoSuchFace\"")]
        public void AFontPathWithoutAFontNamesItsLine(string text, int line, string reason)
        {
            string path = TempPath();
            try
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => TestShell.AddPrefabs(text, path));
                Assert.AreEqual("prefab text:" + line + ": " + reason, e.Message);
            }
            finally
            {
                File.Delete(path);
            }
        }
    }
}
