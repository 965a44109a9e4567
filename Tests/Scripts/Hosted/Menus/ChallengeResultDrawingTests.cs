using System.Collections.Generic;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The shipped challenge result screen scaled by 0.05, slid in: the characters' icons (80 wide, 4 pixels) at
    // x -10 (opponent) and 10 (player) pixels, 3.5 above the centre, both sides the first character, whose
    // winner icon is white and its normal icon red, over the screen's flat backdrop (34, 85, 136). A white bar
    // 400 x 60 (20 x 3 pixels) on the stats panel shows where the layout put it (its places counted from an anchor
    // 200 units below the top): 5.5 pixels below the centre for the detailed layout, 11 for the short one.
    [TestFixture]
    public class ChallengeResultDrawingTests : WhiteSpriteScene
    {
        static RoundSide Side(int winsCode, int third)
        {
            CharacterInformation information = new CharacterInformation();
            information.characterData = CharacterDatabase.Get()[CharacterType.Fighter1];
            information.levelEntry = new CharacterLevel(1, 0, 0);
            RoundSide side = new RoundSide(information, third, 0, 10);
            side.TotalPoints = winsCode;
            return side;
        }

        // The normal icon red, the winner icon white, both 80 x 80: the screen fits the icons to their sprites.
        UISpriteAtlas IconAtlas(string normal, string winner)
        {
            Texture2D texture = new Texture2D(160, 80, TextureFormat.RGBA32, false);
            texture.filterMode = FilterMode.Point;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 160; ++x)
                    texture.SetPixel(x, y, x < 80 ? Color.red : Color.white);
            texture.Apply();
            Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
            material.mainTexture = texture;
            UISpriteAtlas icons = new GameObject("icon atlas").AddComponent<UISpriteAtlas>();
            icons.SetMaterial(material);
            icons.GetSpriteList().Add(new UISpriteData { name = normal, x = 0, y = 0, width = 80, height = 80 });
            icons.GetSpriteList().Add(new UISpriteData { name = winner, x = 80, y = 0, width = 80, height = 80 });
            return icons;
        }

        // The wins-codes, the opponent's third number, whether each side draws its winner icon and whether the
        // short layout shows.
        static readonly object[] Results =
        {
            new object[] { 0, 1, 5, true, false, false },
            new object[] { 1, 0, 0, false, true, true },
            new object[] { 0, 0, 2, true, true, false },
        };

        [TestCaseSource("Results")]
        public void TheWinnersIconAndTheLayoutsPlaceAreDrawn(int playerCode, int opponentCode, int opponentThird,
            bool playerLit, bool opponentLit, bool shortLayout)
        {
            UserInformation userBefore = UserManager.CurrentUser;
            UserManager.CurrentUser = null;
            CharacterData data = CharacterDatabase.Get()[CharacterType.Fighter1];
            UISpriteAtlas icons = IconAtlas(data.GetIconName(ChallengeResultScreen.NormalIcon),
                data.GetIconName(ChallengeResultScreen.WinnerIcon));
            GameObject holder = Make("result holder", panel);
            holder.transform.localScale = new Vector3(0.05f, 0.05f, 1);
            GameObject made = UITools.AddChild(holder, PrefabLoader.LoadPrefab(ChallengeResultScreen.ScreenName, 2));
            try
            {
                GameUtils.SetLayerRecursively(made, Layer);
                ChallengeResultScreen screen = made.GetComponent<ChallengeResultScreen>();
                screen.Initialize();
                screen.playerCharacterIcon.atlas = icons;
                screen.opponentCharacterIcon.atlas = icons;
                White("layout bar", screen.statsPanel, 0, 0, 400, 60).transform.localScale = Vector3.one;

                Challenge challenge = new Challenge("c-3", ChallengeStatus.Two, new ChallengeOpponent("u-3", "Rin", 0),
                    new List<ChallengeEntry> { new ChallengeEntry(1, 0, true) }, null);
                Cinematic fight = new Cinematic(new MatchSetup(Side(10, 10), Side(10, 10), true, true));
                fight.SideA = Side(playerCode, 3);
                fight.SideB = Side(opponentCode, opponentThird);
                challenge.Cinematic = fight;
                screen.Show(challenge);

                int[] points = { 42, 35, 22, 35, 32, 26, 32, 20 };
                byte[][] seen = Frames(12, 0.05f, points);
                Assert.AreEqual(Tweener.InternalState.AtEnd, screen.tweener.GetState(), "slid in");
                IsColour(255, playerLit ? 255 : 0, playerLit ? 255 : 0, seen[0], "the player's icon");
                IsColour(255, opponentLit ? 255 : 0, opponentLit ? 255 : 0, seen[1], "the opponent's icon");
                IsColour(shortLayout ? 34 : 255, shortLayout ? 85 : 255, shortLayout ? 136 : 255, seen[2],
                    "the stats panel at the detailed place");
                IsColour(shortLayout ? 255 : 34, shortLayout ? 255 : 85, shortLayout ? 255 : 136, seen[3],
                    "the stats panel at the short place");
                screen.Hide();
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(made);
                NerraEngine.Object.DestroyImmediate(icons.GetMaterial().mainTexture);
                NerraEngine.Object.DestroyImmediate(icons.GetMaterial());
                NerraEngine.Object.DestroyImmediate(icons.gameObject);
                UserManager.CurrentUser = userBefore;
            }
        }
    }
}
