using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The style, belt and league tables over the sample data's language texts.
    [TestFixture]
    public class StylesAndBeltsTests
    {
        [TearDown]
        public void BackToTheDefaultLanguage()
        {
            LocalizedText.SetLanguage(LocalizedText.DefaultLanguage);
        }

        [TestCase(3, TextId.LeagueGold, "")]
        [TestCase(4, TextId.LeaguePlatinum, "I")]
        [TestCase(5, TextId.LeagueDiamond, "II")]
        [TestCase(6, TextId.LeagueDiamond, "III")]
        [TestCase(0, TextId.LeagueWood, "")]
        [TestCase(1, TextId.LeagueBronze, "")]
        public void LeagueNames(int league, TextId text, string numeral)
        {
            Assert.AreEqual(string.Format(LocalizedText.Get(text), numeral), RankBracket.GetLeagueName(league));
            StringAssert.Contains("League", RankBracket.GetLeagueName(league));
        }

        [Test]
        public void StylesAreBuiltOnceWithTheirTexts()
        {
            Assert.AreSame(CharacterDatabase.GetStyles(), CharacterDatabase.GetStyles());
            RockPaperScissorsData paper = CharacterDatabase.GetStyles()[RockPaperScissors.Style2];
            Assert.AreEqual(LocalizedText.Get(TextId.StylePaper), paper.Name);
            Assert.AreEqual(18, paper.Code);
            Assert.AreEqual(new byte[] { 182, 52, 162, 255 }, new[] { paper.Color.r, paper.Color.g, paper.Color.b, paper.Color.a });
            Assert.AreEqual(3, CharacterDatabase.GetStyles().Count);
            Assert.AreNotEqual(paper.GetSpriteName(1), paper.GetSpriteName(2));
            Assert.AreNotEqual(paper.GetSpriteName(1), paper.GetSpriteName(3));
            Assert.AreEqual(paper.GetSpriteName(3), paper.GetSpriteName(0));
            StringAssert.Contains("style2", paper.GetSpriteName(1));
        }

        [Test]
        public void TheFourthAndFifthBeltsTakeTheirTexts()
        {
            BeltRank[] belts = CharacterDatabase.GetBelts();
            Assert.AreEqual(9, belts.Length);
            Assert.AreEqual(LocalizedText.Get(TextId.BeltGreen), belts[3].Name);
            Assert.AreEqual(LocalizedText.Get((TextId)298), belts[3].Name);
            Assert.AreEqual(LocalizedText.Get((TextId)297), belts[4].Name);
            Assert.AreEqual(116, belts[3].Color.r);
            Assert.AreEqual(232, belts[4].Color.b);
        }
    }
}
