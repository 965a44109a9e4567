using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The style record of each challenge status code, with the texts of the sample data's text table.
    [TestFixture]
    public class ChallengeStatusStyleTests
    {
        const string A1 = ChallengeStatusStyles.SpriteA1;
        const string A2 = ChallengeStatusStyles.SpriteA2;
        const string B1 = ChallengeStatusStyles.SpriteB1;
        const string C1 = ChallengeStatusStyles.SpriteC1;
        const string C2 = ChallengeStatusStyles.SpriteC2;
        const string D1 = ChallengeStatusStyles.SpriteD1;

        static string Describe(ChallengeStatusStyle style)
        {
            return style.rowSprite + " " + style.buttonNormalSprite + " " + style.buttonPressedSprite + " | "
                + (style.message ?? "null") + " | " + style.labelStyle + " " + style.secondFlag + " " + style.buttonEnabled;
        }

        static string Expected(string row, string normal, string pressed, TextId text, int labelStyle, bool second, bool enabled)
        {
            return row + " " + normal + " " + pressed + " | " + LocalizedText.Get(text) + " | " + labelStyle + " "
                + second + " " + enabled;
        }

        [TestCase(-5)]
        [TestCase(-4)]
        [TestCase(-3)]
        [TestCase(-2)]
        [TestCase(-1)]
        [TestCase(0)]
        [TestCase(1)]
        [TestCase(2)]
        [TestCase(3)]
        [TestCase(4)]
        [TestCase(5)]
        [TestCase(6)]
        [TestCase(7)]
        public void EachCodeHasItsRow(int code)
        {
            string expected;
            switch (code)
            {
            case -5: expected = Expected(D1, D1, D1, TextId.ChallengeStatusDeclined, 1, false, false); break;
            case -4: expected = Expected(C1, C1, C2, TextId.ChallengeStatusFinished, 1, true, true); break;
            case -3: expected = Expected(A1, A1, A2, TextId.ChallengeStatusNew, 1, false, true); break;
            case -2: expected = Expected(C1, C1, C2, TextId.ChallengeNoMessage, 1, true, true); break;
            case -1: expected = Expected(B1, B1, B1, TextId.ChallengeStatusWaiting, 13, false, false); break;
            case 0: expected = Expected(C1, C1, C2, TextId.ChallengeStatusOpen, 1, true, true); break;
            case 2: expected = Expected(C1, C1, C2, TextId.ChallengeStatusFinished, 1, true, true); break;
            case 3: expected = Expected(B1, B1, B1, TextId.ChallengeStatusWaiting, 13, false, false); break;
            case 4: expected = Expected(A1, A1, A2, TextId.ChallengeStatusWon, 1, false, true); break;
            case 5: expected = Expected(A1, A1, A2, TextId.ChallengeStatusLost, 1, false, true); break;
            case 6: expected = Expected(D1, D1, D1, TextId.ChallengeStatusExpired, 1, false, false); break;
            default: expected = "   | null | 0 False False"; break;
            }
            Assert.AreEqual(expected, Describe(ChallengeStatusStyles.GetStyle(code, "")), "code " + code);
        }

        [Test]
        public void CodeZeroShowsItsOwnTextWhenItHasOne()
        {
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeStatusOpen), ChallengeStatusStyles.GetStyle(0, null).message);
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeStatusOpen), ChallengeStatusStyles.GetStyle(0, "").message);
            Assert.AreEqual("Rematch?", ChallengeStatusStyles.GetStyle(0, "Rematch?").message);
            // The text is only code 0's.
            Assert.AreEqual(LocalizedText.Get(TextId.ChallengeStatusWon), ChallengeStatusStyles.GetStyle(4, "Rematch?").message);
        }

        [Test]
        public void EachCallMakesANewRecord()
        {
            ChallengeStatusStyle first = ChallengeStatusStyles.GetStyle(2, null);
            ChallengeStatusStyle second = ChallengeStatusStyles.GetStyle(-4, null);
            Assert.AreNotSame(first, second);
            Assert.AreEqual(Describe(first), Describe(second), "codes 2 and -4 look alike");
            first.message = "changed";
            Assert.AreNotEqual("changed", ChallengeStatusStyles.GetStyle(2, null).message);
        }
    }
}
