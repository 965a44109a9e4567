using NerraEngine;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UIWidgets
{
    // Shows the tooltip box with a text when the input camera tells its object to show a tooltip, as a
    // game object with a tooltip does; it leaves the hiding to the box.
    public class TooltipSource : MonoBehaviour
    {
        public string text = "aaaaa";

        public void NotifyTooltip(bool show)
        {
            if (show)
                UITooltipBox.Show(text);
        }
    }

    // The tooltip box in the input camera's scene (a 640 x 960 surface, one world unit a pixel, the origin at
    // the screen's centre, boxes A and B under the mouse), with the mouse switched on after the camera woke,
    // as the player's input camera has it off. The box hangs from a panel at the origin: a sliced background
    // with borders of 4 from its top-left corner and the label at (8, -6) in a font whose 'a' is 10 wide and
    // whose line is 20 high with a line spacing of 4.
    [TestFixture]
    public class UITooltipBoxTests : UICameraSceneFixture
    {
        TestBitmapFont font;
        UITooltipBox box;
        UISpriteWidget background;
        UITextWidget label;

        [SetUp]
        public void MakeBox()
        {
            font = new TestBitmapFont();
            UISpriteData frame = new UISpriteData { name = "frame" };
            frame.SetRect(0, 0, 32, 32);
            frame.SetBorder(4, 4, 4, 4);
            font.atlas.GetSpriteList().Add(frame);

            UIPanel panel = Add<UIPanel>("tooltip panel", null);
            GameObject go = Make("tooltip", panel.transform);
            background = Add<UISpriteWidget>("background", go.transform);
            background.atlas = font.atlas;
            background.spriteName = "frame";
            background.drawMode = UIImageWidget.DrawMode.Sliced;
            background.pivot = UIPivot.TopLeft;
            label = Add<UITextWidget>("label", go.transform);
            label.pivot = UIPivot.TopLeft;
            label.SetFontAsset(font.font);
            label.spacingY = 4;
            label.overflowMode = UITextWidget.OverflowMode.ResizeFreely;
            label.transform.localPosition = new Vector3(8, -6, 0);
            box = go.AddComponent<UITooltipBox>();
            box.textLabel = label;
            box.background = background;
            box.uiCamera = eye;
            EndFrame();
        }

        [TearDown]
        public void DropFont()
        {
            font.Destroy();
        }

        void AlphaIs(float expected, string message)
        {
            Assert.AreEqual(expected, background.color.a, 1e-3f, message + " (background)");
            Assert.AreEqual(expected, label.color.a, 1e-3f, message + " (label)");
        }

        [Test]
        public void TheBackgroundFramesTheTextAndTheBoxFadesAndGrowsIn()
        {
            Assert.AreSame(box, UITooltipBox.instance);
            AlphaIs(0, "hidden at start");
            // Over nothing, at (30, 300) of the screen.
            Mouse(30, 300, false);
            UITooltipBox.Show("aaaaaaaaaa");
            Assert.AreEqual(new Vector2(100, 20), label.GetPrintedSize(), "ten letters of 10, one line of 20");
            Assert.AreEqual(116, background.width, "100 + 4 + 4 + (8 - 4) x 2");
            Assert.AreEqual(32, background.height, "20 + 4 + 4 + (6 - 4) x 2");
            Assert.AreEqual(new Vector3(116, 32, 0), box.size);
            Assert.IsTrue(UITooltipBox.isVisible);
            Assert.AreEqual(new Vector2(-290, -180), (Vector2)box.position, "the pointer's place");
            Assert.AreEqual((Vector2)box.position, (Vector2)box.transform.localPosition);

            // 30 frames a second at an appear speed of 10: a third of the way, squared on the widgets.
            TestHost.DrivenFrameLoop(1, 1 / 30f);
            Assert.AreEqual(1 / 3f, box.currentAlpha, 1e-4f);
            AlphaIs(1 / 9f, "0.111");
            Assert.AreEqual(4 / 3f, box.transform.localScale.x, 1e-4f, "1.5 - 1/3 x 0.5");
            // A quarter of the size up and to the left, a third of the way back.
            Vector3 at = box.transform.localPosition;
            Assert.AreEqual(-290 - 29 * (2 / 3f), at.x, 1e-3f);
            Assert.AreEqual(-180 + 8 * (2 / 3f), at.y, 1e-3f);

            Frames(2);
            Assert.AreEqual(1, box.currentAlpha);
            AlphaIs(1, "settled");
            Assert.AreEqual(Vector3.one, box.transform.localScale);
            Assert.AreEqual(new Vector2(-290, -180), (Vector2)box.transform.localPosition);

            UITooltipBox.Hide();
            Assert.IsFalse(UITooltipBox.isVisible);
            Frames(2);
            AlphaIs(0, "hidden again");
            Assert.AreEqual(1.5f, box.transform.localScale.x, 1e-4f);
        }

        [Test]
        public void TheBoxStaysOnTheScreenAtItsEdges()
        {
            // Right edge: the box's right side at the screen's; bottom edge: its bottom side there.
            Mouse(640, 0, false);
            UITooltipBox.Show("aaaaaaaaaa");
            Assert.AreEqual(320, box.position.x + box.size.x, 1e-3f, "right side on the right edge");
            Assert.AreEqual(-480, box.position.y - box.size.y, 1e-3f, "bottom side on the bottom edge");
            Mouse(0, 960, false);
            UITooltipBox.Show("aaaaaaaaaa");
            Assert.AreEqual(new Vector2(-320, 480), (Vector2)box.position, "the top-left corner needs no move");
        }

        [Test]
        public void WithoutACameraTheBoxIsLaidOutInScreenPixels()
        {
            box.uiCamera = null;
            box.scalingTransitions = false;
            Vector3 before = box.transform.localPosition;
            Mouse(630, 10, false);
            UITooltipBox.Show("aaaaaaaaaa");
            Assert.AreEqual(new Vector3(524 - 320, 32 - 480, 0), box.position, "kept inside, then centred");
            Frames(1);
            AlphaIs(1, "faded in");
            Assert.AreEqual(before, box.transform.localPosition, "no scaling transitions: never moved");
        }

        [Test]
        public void TheInputCamerasTooltipShowsTheBoxAndLeavingTheObjectFadesItOut()
        {
            b.AddComponent<TooltipSource>();
            UseMouse();
            input.tooltipDelay = 0.3f;
            Mouse(360, 480, false);
            Frames(1);
            Assert.AreSame(b, box.hoverObject, "shown for B");
            Assert.AreEqual(1, box.targetAlpha);
            Assert.Greater(box.currentAlpha, 0.9f);
            Assert.AreEqual("aaaaa", label.text);

            // Onto A: the source ignores the hide; the box sees the pointer on another object.
            Mouse(160, 480, false);
            EndFrame();
            Assert.IsNull(box.hoverObject);
            Assert.AreEqual(0, box.targetAlpha);
            float fading = box.currentAlpha;
            Assert.Less(fading, 0.6f);
            EndFrame();
            Assert.Less(box.currentAlpha, fading);
            Frames(1);
            Assert.AreEqual(0, box.currentAlpha);
            AlphaIs(0, "faded out");

            // Over no object the box stays until it is hidden.
            Mouse(30, 300, false);
            UITooltipBox.Show("aa");
            Frames(0.5f);
            Assert.IsTrue(UITooltipBox.isVisible);
            UITooltipBox.Show("");
            Assert.IsFalse(UITooltipBox.isVisible, "an empty text hides it");
        }

        [Test]
        public void WithoutALabelOrABoxNothingShows()
        {
            box.textLabel = null;
            UITooltipBox.Show("aaa");
            Assert.IsFalse(UITooltipBox.isVisible);
            NerraEngine.Object.DestroyImmediate(box);
            Assert.IsNull(UITooltipBox.instance);
            UITooltipBox.Show("aaa");
            UITooltipBox.Hide();
            Assert.IsFalse(UITooltipBox.isVisible);
        }
    }
}
