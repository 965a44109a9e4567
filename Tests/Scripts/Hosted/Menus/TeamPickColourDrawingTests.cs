using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The team pick's two side widgets as white sprites (30 x 60, x -16 and 16; pixels 16 and 48 of row 32)
    // tinted by the screen for the selected tab, over the game data's styles: type 2 is style 2
    // (182, 52, 162), types 1 and 4 style 1 (6, 148, 212).
    [TestFixture]
    public class TeamPickColourDrawingTests : WhiteSpriteScene
    {
        GameIsolation isolation;
        CharacterInformation savedCurrent;

        [SetUp]
        public void TheGameData()
        {
            isolation = GameIsolation.Begin();
            savedCurrent = CharacterSelection.Current;
        }

        [TearDown]
        public void DataBack()
        {
            CharacterSelection.Current = savedCurrent;
            isolation.Dispose();
        }

        [Test]
        public void TheWinnersSideShowsItsStyleColourTheLosersWhiteAndThePickedRoundThePlayersColour()
        {
            GameObject root = Make("team pick", panel);
            CharacterTeamPickUI screen = root.AddComponent<CharacterTeamPickUI>();
            screen.playerColorWidget = White("player", root.transform, -16, 0, 30, 60);
            screen.opponentColorWidget = White("opponent", root.transform, 16, 0, 30, 60);
            screen.selectedTab = new CharacterTeamPickUI.TabButtons { round = new ChallengeEntry(2, 4, false) };
            screen.RefreshColors();
            byte[][] seen = Frames(1, 0.02f, 16, 32, 48, 32);
            IsColour(255, 255, 255, seen[0], "the loser");
            IsColour(6, 148, 212, seen[1], "the winning opponent's style");

            screen.selectedTab = new CharacterTeamPickUI.TabButtons { round = new ChallengeEntry(2, 4, true) };
            screen.RefreshColors();
            seen = Frames(1, 0.02f, 16, 32, 48, 32);
            IsColour(182, 52, 162, seen[0], "the winning player's style");
            IsColour(255, 255, 255, seen[1], "the loser");

            CharacterSelection.Current = UserManager.CurrentUser.characters.Find(c => c.id == "c-1");
            screen.selectedTab = new CharacterTeamPickUI.TabButtons();
            screen.RefreshColors();
            seen = Frames(1, 0.02f, 16, 32, 48, 32);
            IsColour(6, 148, 212, seen[0], "the selected fighter (type 1) for the round being picked");
            IsColour(255, 255, 255, seen[1], "no opponent yet");
        }
    }
}
