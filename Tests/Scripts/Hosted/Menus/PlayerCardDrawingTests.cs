using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The fight screen's player card from its prefab, its two bars over the white sprite (the front red above
    // the yellow trail) and drawn at a quarter of its size: the full bar is 50 pixels across, centred on pixel
    // (32, 32); pixel (52, 32) lies inside the full bar but outside the half one. Frames of 0.05 s; the fill and
    // the trail take 0.7 s.
    [TestFixture]
    public class PlayerCardDrawingTests : WhiteSpriteScene
    {
        UserInformation savedUser;

        [SetUp]
        public void APlayer()
        {
            savedUser = UserManager.CurrentUser;
            UserManager.CurrentUser = new UserInformation("u-3", "", "Player", 0, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 3, new List<ExtendedTutorialManager.Tips>(), false);
        }

        [TearDown]
        public void PlayerBack()
        {
            UserManager.CurrentUser = savedUser;
        }

        HealthBar Card()
        {
            GameObject side = Make("side", panel);
            side.transform.localScale = new Vector3(0.25f, 0.25f, 1);
            HealthBar card = MenuScreen.CreatePopup<HealthBar>(FightHudScreen.PlayerCardName, side);
            GameUtils.SetLayerRecursively(card.gameObject, Layer);
            Paint(card.frontBar, new Color(1, 0, 0, 1));
            Paint(card.trailBar, new Color(1, 1, 0, 1));
            card.Show();
            return card;
        }

        void Paint(UIWidget bar, Color colour)
        {
            UISpriteWidget sprite = (UISpriteWidget)bar;
            sprite.atlas = atlas;
            sprite.spriteName = "white";
            sprite.color = colour;
        }

        [Test]
        public void DamageCutsTheFrontBarAtOnceAndTheTrailFollowsUntilAnEmptyBarIsGone()
        {
            HealthBar card = Card();
            card.ShowFighter(true);
            byte[][] seen = Frames(16, 0.05f, 20, 32, 52, 32);
            IsColour(255, 0, 0, seen[0], "filled: the front bar");
            IsColour(255, 0, 0, seen[1], "filled to its full width");

            card.Damage(0.5f);
            seen = Frames(1, 0.05f, 20, 32, 52, 32);
            IsColour(255, 0, 0, seen[0], "half the front bar is left");
            IsColour(255, 255, 0, seen[1], "the trail still shows what was lost");
            seen = Frames(16, 0.05f, 20, 32, 52, 32);
            IsColour(255, 0, 0, seen[0], "half");
            IsColour(0, 0, 255, seen[1], "the trail caught up");

            card.Damage(0.5f);
            seen = Frames(16, 0.05f, 20, 32, 52, 32);
            IsColour(0, 0, 255, seen[0], "empty: both bars hidden");
            Assert.IsFalse(card.frontBar.gameObject.activeSelf);
        }
    }
}
