using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The shipped game selection's backdrop drawn over the blue scene: its sprite, from the screen's own atlas
    // over the flat sprites' material, fills the 64 x 64 view with one colour, edges and middle alike.
    [TestFixture]
    public class GameSelectionBackdropDrawingTests : WhiteSpriteScene
    {
        GameObject screen;

        [TearDown]
        public void DropScreen()
        {
            if (screen != null)
                NerraEngine.Object.DestroyImmediate(screen);
        }

        [Test]
        public void TheBackdropDrawsItsFlatColourOverTheWholeView()
        {
            screen = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab(GameFlow.ScreenC, 1));
            screen.SetActive(false);
            UISpriteWidget backdrop = screen.transform.Find("Backdrop").GetComponent<UISpriteWidget>();
            Assert.IsNotNull(backdrop.atlas, "the screen's own atlas");
            Assert.IsNotNull(backdrop.atlas.GetMaterial(), "the flat sprites' material");
            backdrop.transform.parent = panel;
            backdrop.gameObject.layer = Layer;
            backdrop.transform.localPosition = Vector3.zero;
            backdrop.gameObject.SetActive(true);
            byte[][] seen = Frames(2, 0.02f, 1, 1, 32, 32, 62, 62, 1, 62);
            string[] where = { "lower left", "middle", "upper right", "upper left" };
            for (int i = 0; i < where.Length; ++i)
                IsColour(34, 85, 136, seen[i], where[i]);
        }
    }
}
