using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The hint pointer from its prefab drawn over black in the lower-left 64 x 64 pixels of the host's window,
    // one unit a pixel with the rig's centre at pixel (32, 32); its look is 10 x 10 units from an atlas of two
    // flat colours: mode 1's sprite red, mode 2's green. Targets lie 16 units left and right of the centre.
    [TestFixture]
    public class HintPointerDrawingTests
    {
        TouchScene scene;
        GameObject rig;
        HintPointer pointer;

        [SetUp]
        public void APointer()
        {
            scene = TouchScene.BeginDrawing();
            rig = CharacterIconListTests.MakeRig(scene.Made);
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
            GameObject holder = new GameObject("hint atlas");
            scene.Add(holder);
            UISpriteAtlas atlas = holder.AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            GameObject hints = new GameObject("hints");
            hints.layer = CharacterIconListTests.Layer;
            hints.transform.parent = rig.transform;
            hints.transform.localPosition = Vector3.zero;
            pointer = HintPointer.GetOrCreate(hints);
            GameUtils.SetLayerRecursively(pointer.gameObject, CharacterIconListTests.Layer);
            atlas.GetSpriteList().Add(new UISpriteData { name = pointer.firstLookSprite, x = 0, y = 0, width = 2, height = 2 });
            atlas.GetSpriteList().Add(new UISpriteData { name = pointer.secondLookSprite, x = 2, y = 0, width = 2, height = 2 });
            pointer.look.atlas = atlas;
            pointer.look.SetSize(10, 10);
            GameObject reader = new GameObject("hint reader");
            scene.Add(reader);
            Camera eye = reader.AddComponent<Camera>();
            eye.depth = 100;
            eye.clearFlags = CameraClearFlags.Nothing;
            eye.cullingMask = 0;
            UIFrameReader.Points = new[] { 16, 32, 48, 32 };
            reader.AddComponent<UIFrameReader>();
            Clock.Settle();
        }

        [TearDown]
        public void DropPointer()
        {
            scene.Dispose();
            UIRenderBatch.DestroyAll();
        }

        GameObject Target(float x)
        {
            GameObject target = new GameObject("target");
            target.layer = CharacterIconListTests.Layer;
            target.transform.parent = rig.transform;
            target.transform.localPosition = new Vector3(x, 0, 0);
            return target;
        }

        static string[] Seen()
        {
            UIFrameReader.Seen = null;
            Clock.Step();
            Assert.IsNotNull(UIFrameReader.Seen, "the reading camera rendered");
            string[] seen = new string[UIFrameReader.Seen.Length];
            for (int i = 0; i < seen.Length; ++i)
            {
                byte[] p = UIFrameReader.Seen[i];
                seen[i] = p[0] + "," + p[1] + "," + p[2];
            }
            return seen;
        }

        [Test]
        public void EachModeDrawsItsLookOverItsTargetAndHideDrawsNothing()
        {
            GameObject left = Target(-16);
            GameObject right = Target(16);
            pointer.PointAt(left, () => null, 1, false);
            CollectionAssert.AreEqual(new[] { "255,0,0", "0,0,0" }, Seen(), "mode 1 on the left");
            pointer.PointAt(right, p => null, 2, false);
            CollectionAssert.AreEqual(new[] { "0,0,0", "0,255,0" }, Seen(), "mode 2 on the right");
            pointer.PointAt(left, () => null, 2, false);
            CollectionAssert.AreEqual(new[] { "0,255,0", "0,0,0" }, Seen(), "mode 2 on the left");
            pointer.Hide();
            CollectionAssert.AreEqual(new[] { "0,0,0", "0,0,0" }, Seen(), "hidden");
        }
    }
}
