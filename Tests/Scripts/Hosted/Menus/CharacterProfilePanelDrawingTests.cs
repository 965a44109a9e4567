using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The sample data's profile panel drawn by a UI camera into a 512 x 256 render texture cleared to black, one
    // unit one pixel with the panel's centre at pixel (256, 128): its frame grey over 400 x 240, the bar's frame
    // blue and the bar green, both 290 x 20 from x -145 at y 15 (pixels 111..401 by 133..153). A Fighter3 at
    // level 1 with 50 of 100 done, in levels 0 to 3 (3 the last).
    [TestFixture]
    public class CharacterProfilePanelDrawingTests : RenderTextureScene
    {
        const int BarLeft = 111;
        const int BarRow = 143;

        static readonly Color32 Grey = new Color32(128, 128, 128, 255);
        static readonly Color32 Blue = new Color32(0, 0, 255, 255);
        static readonly Color32 Green = new Color32(0, 255, 0, 255);
        static readonly Color32 Black = new Color32(0, 0, 0, 255);

        UISpriteAtlas atlas;
        List<CharacterLevel> levelsBefore;
        CharacterInformation selectedBefore;
        CharacterInformation character;
        CharacterProfilePanel panel;

        protected override int TargetWidth { get { return 512; } }
        protected override int TargetHeight { get { return 256; } }
        protected override float OrthographicSize { get { return 128; } }
        // The target's shape, not the screen's.
        protected override float Aspect { get { return 2; } }

        [SetUp]
        public void MakeScene()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
            // Four flat 4 x 4 sprites: grey, blue, green, white.
            Color32[] colours = { Grey, Blue, Green, new Color32(255, 255, 255, 255) };
            Texture2D texture = new Texture2D(16, 4, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 16; ++x)
                    texture.SetPixel(x, y, colours[x / 4]);
            texture.Apply();
            made.Add(texture);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            made.Add(material);
            atlas = Make("atlas").AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            string[] names = { "grey", "blue", "green", "white" };
            for (int i = 0; i < names.Length; ++i)
                atlas.GetSpriteList().Add(new UISpriteData { name = names[i], x = 4 * i + 1, y = 1, width = 2, height = 2 });

            levelsBefore = CharacterDatabase.CharacterLevels;
            CharacterDatabase.CharacterLevels = new List<CharacterLevel>
            {
                new CharacterLevel(0, 100, 0), new CharacterLevel(1, 100, 10), new CharacterLevel(2, 100, 20),
                new CharacterLevel(3, 100, 30),
            };
            selectedBefore = CharacterSelection.Current;
            character = new CharacterInformation
            {
                characterData = CharacterDatabase.Get()[CharacterType.Fighter3],
                levelEntry = CharacterDatabase.CharacterLevels[1],
                secondValue = 50,
            };
            CharacterSelection.Current = character;

            GameObject parent = Make("profile parent");
            parent.AddComponent<UIPanel>();
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("CharacterProfilePanel", 3));
            made.Add(copy);
            copy.transform.parent = parent.transform;
            GameUtils.SetLayerRecursively(copy, Layer);
            panel = copy.GetComponent<CharacterProfilePanel>();
            Paint(GameUtils.FindInChild<UISpriteWidget>(WidgetFrame.ChildName, copy), "grey");
            Paint(panel.experienceBarFrame, "blue");
            Paint(panel.experienceBar, "green");
            Paint(panel.levelUpFlash, "white");
            panel.levelUpFlash.enabled = false;
            panel.Initialize();
            panel.Show();
        }

        [TearDown]
        public void DropScene()
        {
            CharacterSelection.Current = selectedBefore;
            CharacterDatabase.CharacterLevels = levelsBefore;
        }

        void Paint(UIWidget widget, string sprite)
        {
            UISpriteWidget s = (UISpriteWidget)widget;
            s.atlas = atlas;
            s.spriteName = sprite;
        }

        protected override float FrameTime { get { return 0.05f; } }

        [Test]
        public void TheBarShowsTheLevelsPartAndTheAwardsEnd()
        {
            // 50 % of 290 is 145: pixels 111..255 green, the frame's blue from 256.
            byte[][] seen = Frames(2, BarLeft + 1, BarRow, BarLeft + 143, BarRow, BarLeft + 147, BarRow, BarLeft + 287, BarRow,
                BarLeft - 3, BarRow, 256, 200);
            IsColour(Green, seen[0], "the bar's left end");
            IsColour(Green, seen[1], "just inside half");
            IsColour(Blue, seen[2], "just past half");
            IsColour(Blue, seen[3], "the frame's right end");
            IsColour(Grey, seen[4], "left of the bar");
            IsColour(Grey, seen[5], "the panel's frame");

            // A zero-length fill of 30 more: 80 % is 232 wide.
            panel.experienceFillSound = null;
            int ended = 0;
            panel.PlayExperienceGain(new RewardData(0, 30, 0), (record, next) => ++ended);
            Assert.AreEqual(1, ended);
            seen = Frames(2, BarLeft + 229, BarRow, BarLeft + 235, BarRow);
            IsColour(Green, seen[0], "inside 80 %");
            IsColour(Blue, seen[1], "past 80 %");
        }

        [Test]
        public void AtTheLastLevelTheBarAndItsFrameAreNotDrawn()
        {
            character.levelEntry = CharacterDatabase.CharacterLevels[3];
            panel.Refresh();
            byte[][] seen = Frames(2, BarLeft + 1, BarRow, BarLeft + 200, BarRow, BarLeft + 287, BarRow);
            for (int i = 0; i < seen.Length; ++i)
                IsColour(Grey, seen[i], "the panel's frame where the bar was, point " + i);
        }

        [Test]
        public void CollapsingDrawsTheFrameAtHalfHeight()
        {
            // The frame spans 240 rows (8..248) expanded and 120 (68..188) collapsed.
            byte[][] seen = Frames(2, 256, 10, 256, 70, 256, 245);
            IsColour(Grey, seen[0], "low, expanded");
            IsColour(Grey, seen[2], "high, expanded");
            panel.SetExpandState(0);
            seen = Frames(2, 256, 10, 256, 70, 256, 186, 256, 245);
            IsColour(Black, seen[0], "low, collapsed");
            IsColour(Grey, seen[1], "inside the lower edge");
            IsColour(Grey, seen[2], "inside the upper edge");
            IsColour(Black, seen[3], "high, collapsed");
        }
    }
}
