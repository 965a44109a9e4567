using System.Collections.Generic;
using System.Text;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Menus
{
    // Awards played into a level table of five levels (0 to 4, 4 the last) with totals 10, 100, 100, 200, 300,
    // step by step as the profile plays them: each step shows the bar's values, then applies.
    [TestFixture]
    public class ExperienceGainTests
    {
        static readonly int[] Totals = { 10, 100, 100, 200, 300 };
        List<CharacterLevel> levelsBefore;

        [SetUp]
        public void ALevelTable()
        {
            levelsBefore = CharacterDatabase.CharacterLevels;
            List<CharacterLevel> levels = new List<CharacterLevel>();
            for (int i = 0; i < Totals.Length; ++i)
                levels.Add(new CharacterLevel(i, Totals[i], 10 * i));
            CharacterDatabase.CharacterLevels = levels;
        }

        [TearDown]
        public void PutTheTableBack()
        {
            CharacterDatabase.CharacterLevels = levelsBefore;
        }

        static CharacterInformation Character(int level, int experience)
        {
            return new CharacterInformation
            {
                levelEntry = CharacterDatabase.CharacterLevels[level],
                secondValue = experience,
            };
        }

        // Each step as "current+add/total", "^" for a level-up, then the state the chain ends in.
        static string Play(ExperienceGain gain, CharacterInformation character)
        {
            StringBuilder trace = new StringBuilder();
            bool levelUp;
            for (int guard = 0; guard < 10 && gain.HasExperienceToShow(character, out levelUp); ++guard)
            {
                int current, add, total;
                gain.GetBarValues(character, out current, out add, out total);
                trace.Append(current).Append('+').Append(add).Append('/').Append(total).Append(levelUp ? "^ " : " ");
                gain.Apply(character);
            }
            trace.Append("| level ").Append(character.levelEntry.Level).Append(" at ").Append(character.secondValue)
                .Append(", award ").Append(gain.award.firstValue);
            return trace.ToString();
        }

        [TestCase(1, 50, 0, "| level 1 at 50, award 0", TestName = "An award of 0 shows nothing")]
        [TestCase(1, 50, -5, "| level 1 at 50, award -5", TestName = "A negative award shows nothing")]
        [TestCase(1, 50, 30, "50+30/100 | level 1 at 80, award 0", TestName = "An award within the level")]
        [TestCase(1, 50, 49, "50+49/100 | level 1 at 99, award 0", TestName = "One short of the level")]
        [TestCase(1, 50, 50, "50+50/100^ | level 2 at 0, award 0", TestName = "An award exactly completing a level")]
        [TestCase(1, 50, 160, "50+50/100^ 0+100/100^ 0+10/200 | level 3 at 10, award 0",
            TestName = "An award spanning two levels")]
        [TestCase(0, 0, 10, "0+10/10^ | level 1 at 0, award 0", TestName = "The first level")]
        [TestCase(3, 150, 1000, "150+50/200^ | level 4 at 0, award 950",
            TestName = "Reaching the last level keeps the rest of the award")]
        [TestCase(4, 20, 30, "| level 4 at 20, award 30", TestName = "An award at the last level")]
        public void AnAwardIsPlayedALevelAtATime(int level, int experience, int award, string expected)
        {
            RewardData reward = new RewardData(0, award, 0);
            ExperienceGain gain = ExperienceGain.Create(reward);
            Assert.AreEqual(expected, Play(gain, Character(level, experience)));
            Assert.AreSame(reward, gain.award, "the award's own record is used up");
        }

        [Test]
        public void NoAwardMakesNoGainAndNoCharacterShowsNothing()
        {
            Assert.IsNull(ExperienceGain.Create(null));
            bool levelUp = true;
            Assert.IsFalse(ExperienceGain.Create(new RewardData(0, 30, 0)).HasExperienceToShow(null, out levelUp));
            Assert.IsFalse(levelUp);
        }

        [Test]
        public void TheNextLevelIsTheFirstRecordOfTheNextNumber()
        {
            // Records out of number order, and two of number 2: the first in list order wins.
            CharacterLevel first2 = new CharacterLevel(2, 40, 0);
            CharacterDatabase.CharacterLevels = new List<CharacterLevel>
            {
                new CharacterLevel(1, 100, 0), first2, new CharacterLevel(0, 10, 0), new CharacterLevel(2, 70, 0),
                new CharacterLevel(3, 90, 0),
            };
            CharacterInformation character = new CharacterInformation
            {
                levelEntry = CharacterDatabase.CharacterLevels[0],
                secondValue = 90,
            };
            ExperienceGain gain = ExperienceGain.Create(new RewardData(0, 25, 0));
            gain.Apply(character);
            Assert.AreSame(first2, character.levelEntry);
            Assert.AreEqual(new[] { 0, 15 }, new[] { character.secondValue, gain.award.firstValue });
        }
    }
}
