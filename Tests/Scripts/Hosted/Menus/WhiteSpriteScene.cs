using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The scene of the menus' drawing fixtures over white sprites: the back-buffer scene with an atlas of one
    // white sprite and a panel, at game speed 1.
    public abstract class WhiteSpriteScene : BackBufferScene
    {
        protected UISpriteAtlas atlas;
        protected Transform panel;

        protected override void BeforeCamera()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
        }

        [SetUp]
        public void MakeScene()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    texture.SetPixel(x, y, Color.white);
            texture.Apply();
            made.Add(texture);
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            made.Add(material);
            atlas = Make("white atlas", null).AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "white", x = 0, y = 0, width = 4, height = 4 });
            panel = Make("drawing panel", null).AddComponent<UIPanel>().transform;
        }

        [TearDown]
        public void DropScene()
        {
            GameSpeedManager.SetSpeed(1.0f);
        }

        protected UISpriteWidget White(string name, Transform parent, float x, float y, int width, int height)
        {
            UISpriteWidget sprite = Make(name, parent).AddComponent<UISpriteWidget>();
            sprite.atlas = atlas;
            sprite.spriteName = "white";
            sprite.transform.localPosition = new Vector3(x, y, 0);
            sprite.SetSize(width, height);
            return sprite;
        }
    }
}
