using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The character icon list drawn over black in the lower-left 64 x 64 pixels of the host's window, ten UI
    // units a pixel with the list's centre at pixel (32, 32); its icons' backgrounds and obtainable markers
    // given an atlas of one white sprite (the other sprites are taken off the menus' atlas and stay undrawn). The
    // back buffer is read after every camera rendered.
    [TestFixture]
    public class CharacterIconDrawingTests
    {
        const float Step = 0.3f;
        const int Viewport = 64;
        const float UnitsPerPixel = 10;

        TouchScene scene;
        GameIsolation isolation;
        CharacterIconList list;
        GameObject reader;

        [SetUp]
        public void AList()
        {
            scene = TouchScene.BeginDrawing();
            isolation = GameIsolation.Begin();
            list = CharacterIconListTests.MakeList(scene.Made);
            list.Initialize();
            Camera drawing = list.transform.parent.GetComponentInChildren<Camera>();
            drawing.orthographicSize = Viewport * UnitsPerPixel / 2;
            drawing.rect = new Rect(0, 0, 0.5f, 0.5f);

            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture.SetPixel(x, y, Color.white);
            texture.Apply();
            scene.Add(texture);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            scene.Add(material);
            GameObject holder = new GameObject("icon atlas");
            scene.Add(holder);
            UISpriteAtlas atlas = holder.AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "icon_back", x = 0, y = 0, width = 4, height = 4 });
            atlas.GetSpriteList().Add(new UISpriteData { name = "icon_glow", x = 0, y = 0, width = 4, height = 4 });
            foreach (UISpriteWidget widget in list.iconPrefab.GetComponentsInChildren<UISpriteWidget>(true))
            {
                string name = widget.spriteName;
                // The others leave the menus' atlas, so that only the two white sprites draw.
                widget.atlas = name == "icon_back" || name == "icon_glow" ? atlas : null;
            }

            reader = new GameObject("icon reader");
            scene.Add(reader);
            Camera eye = reader.AddComponent<Camera>();
            eye.depth = 100;
            eye.clearFlags = CameraClearFlags.Nothing;
            eye.cullingMask = 0;
            UIFrameReader.Points = new[] { 0, 0 };
            reader.AddComponent<UIFrameReader>();
            Clock.Settle();
        }

        [TearDown]
        public void DropList()
        {
            scene.Dispose();
            UIRenderBatch.DestroyAll();
            isolation.Dispose();
        }

        // The pixels at the points (x, y from the bottom left) once the next frame has drawn.
        static byte[][] NextFrame(params int[] points)
        {
            UIFrameReader.Points = points;
            UIFrameReader.Seen = null;
            Clock.Step();
            Assert.IsNotNull(UIFrameReader.Seen, "the reading camera rendered");
            return UIFrameReader.Seen;
        }

        // The pixel whose square holds the list's point at units from its centre.
        static int Pixel(float units)
        {
            return Mathf.FloorToInt(Viewport / 2 + units / UnitsPerPixel);
        }

        static string Text(byte[] p)
        {
            return p[0] + "," + p[1] + "," + p[2];
        }

        static void AssertColour(Color expected, byte[] seen, string what)
        {
            string text = what + ": " + Text(seen);
            Assert.AreEqual(255 * expected.r, seen[0], 2.5f, text);
            Assert.AreEqual(255 * expected.g, seen[1], 2.5f, text);
            Assert.AreEqual(255 * expected.b, seen[2], 2.5f, text);
        }

        [Test]
        public void EachBackgroundShowsItsStylesColourAndTheMarkersPulseOverIt()
        {
            List<CharacterInformation> owned = new List<CharacterInformation>
            {
                CharacterIconListTests.Owned(CharacterType.Fighter2, 1),
                CharacterIconListTests.Owned(CharacterType.Fighter3, 1),
            };
            list.Build(owned, owned[1], true, null);
            // Per icon: the pixel under a point of the background 30 units left of and below its centre, and the
            // one under the marker's centre 30 units above the icon's.
            int[] points = new int[24];
            for (int i = 0; i < 6; ++i)
            {
                float x = list.icons[i].transform.localPosition.x;
                points[4 * i] = Pixel(x - 30);
                points[4 * i + 1] = Pixel(-30);
                points[4 * i + 2] = Pixel(x);
                points[4 * i + 3] = Pixel(30);
            }
            for (int frame = 1; frame <= 6; ++frame)
            {
                byte[][] seen = NextFrame(points);
                float a = (Mathf.Sin(Step * frame) + 1) / 2;
                for (int i = 0; i < 6; ++i)
                {
                    GameSelectionCharIcon icon = list.icons[i];
                    Color32 c = icon.GetCharacterData().Style.Color;
                    Color bg = new Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
                    string what = icon.GetCharacterData().Type + " at frame " + frame;
                    AssertColour(bg, seen[2 * i], what + ", background");
                    // The owned icons (states 1 and 2) show no marker.
                    Color marker = icon.GetState() == 4 ? Color.Lerp(bg, Color.white, a) : bg;
                    AssertColour(marker, seen[2 * i + 1], what + ", marker");
                }
            }

            GameSpeedManager.SetPaused(true);
            byte[][] paused = NextFrame(points);
            for (int frame = 0; frame < 4; ++frame)
            {
                byte[][] still = NextFrame(points);
                for (int i = 0; i < 6; ++i)
                    Assert.AreEqual(Text(paused[2 * i + 1]), Text(still[2 * i + 1]), "paused, icon " + i);
            }
        }
    }

    // A tab's background in the lower-left 64 x 64 pixels of the host's window, one unit a pixel: "TabUp" red,
    // "TabDown" green from an atlas of two flat colours; the press reaches the tab through its input hooks as the
    // input camera delivers it.
    [TestFixture]
    public class TabButtonDrawingTests
    {
        TouchScene scene;
        TabButton tab;

        [SetUp]
        public void ATab()
        {
            scene = TouchScene.BeginDrawing();
            GameObject rig = CharacterIconListTests.MakeRig(scene.Made);
            Camera drawing = rig.GetComponentInChildren<Camera>();
            drawing.orthographicSize = 32;
            drawing.rect = new Rect(0, 0, 0.5f, 0.5f);
            Texture2D texture = new Texture2D(4, 2, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            for (int x = 0; x < 4; ++x)
            {
                texture.SetPixel(x, 0, x < 2 ? Color.red : Color.green);
                texture.SetPixel(x, 1, x < 2 ? Color.red : Color.green);
            }
            texture.Apply();
            scene.Add(texture);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            scene.Add(material);
            GameObject holder = new GameObject("tab atlas");
            scene.Add(holder);
            UISpriteAtlas atlas = holder.AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "TabUp", x = 0, y = 0, width = 2, height = 2 });
            atlas.GetSpriteList().Add(new UISpriteData { name = "TabDown", x = 2, y = 0, width = 2, height = 2 });
            GameObject button = new GameObject("Tab");
            button.layer = CharacterIconListTests.Layer;
            button.transform.parent = rig.transform;
            button.transform.localPosition = Vector3.zero;
            button.AddComponent<BoxCollider>().size = new Vector3(20, 20, 1);
            tab = new TabButton();
            tab.background = button.AddComponent<UISpriteWidget>();
            tab.background.atlas = atlas;
            tab.background.SetSize(20, 20);
            tab.normalSprite = "TabUp";
            tab.selectedSprite = "TabDown";
            tab.buttonObject = button;
            tab.AddClickHandler(go => { });
            tab.SetSelected(false);
            GameObject reader = new GameObject("tab reader");
            scene.Add(reader);
            Camera eye = reader.AddComponent<Camera>();
            eye.depth = 100;
            eye.clearFlags = CameraClearFlags.Nothing;
            eye.cullingMask = 0;
            UIFrameReader.Points = new[] { 32, 32 };
            reader.AddComponent<UIFrameReader>();
            Clock.Settle();
        }

        [TearDown]
        public void DropTab()
        {
            scene.Dispose();
            UIRenderBatch.DestroyAll();
        }

        static string Centre()
        {
            UIFrameReader.Seen = null;
            Clock.Step();
            Assert.IsNotNull(UIFrameReader.Seen, "the reading camera rendered");
            byte[] p = UIFrameReader.Seen[0];
            return p[0] + "," + p[1] + "," + p[2];
        }

        [Test]
        public void ThePressedAndSelectedTabDrawTheSelectedSprite()
        {
            Assert.AreEqual("255,0,0", Centre(), "normal");
            UIInputHooks hooks = tab.buttonObject.GetComponent<UIInputHooks>();
            hooks.NotifyPress(true);
            Assert.AreEqual("0,255,0", Centre(), "pressed");
            hooks.NotifyPress(false);
            Assert.AreEqual("255,0,0", Centre(), "released");
            tab.SetSelected(true);
            Assert.AreEqual("0,255,0", Centre(), "selected");
        }
    }
}
