using System.Collections.Generic;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.GameData
{
    [TestFixture]
    public class RankBracketTests
    {
        List<RankBracket> brackets;
        int points, steps, tiers;

        [SetUp]
        public void Keep()
        {
            brackets = CharacterDatabase.RankBrackets;
            points = CharacterDatabase.PointsPerStep;
            steps = CharacterDatabase.StepsPerTier;
            tiers = CharacterDatabase.TiersPerCycle;
            CharacterDatabase.RankBrackets = new List<RankBracket>
                { new RankBracket(0, 0, 0), new RankBracket(100, 1, 0), new RankBracket(300, 2, 0) };
            CharacterDatabase.PointsPerStep = 10;
            CharacterDatabase.StepsPerTier = 3;
            CharacterDatabase.TiersPerCycle = 2;
        }

        [TearDown]
        public void Restore()
        {
            CharacterDatabase.RankBrackets = brackets;
            CharacterDatabase.PointsPerStep = points;
            CharacterDatabase.StepsPerTier = steps;
            CharacterDatabase.TiersPerCycle = tiers;
        }

        [TestCase(1994, "MCMXCIV")]
        [TestCase(4, "IV")]
        [TestCase(9, "IX")]
        [TestCase(3999, "MMMCMXCIX")]
        [TestCase(4000, "MMMM")]
        [TestCase(0, "")]
        [TestCase(-5, "-5")]
        [TestCase(399999, null)]
        [TestCase(400000, "400000")]
        public void ToRoman(int n, string expected)
        {
            string roman = RankBracket.ToRoman(n);
            if (expected == null)
                StringAssert.EndsWith("CMXCIX", roman);
            else
                Assert.AreEqual(expected, roman);
        }

        [TestCase(3, "")]
        [TestCase(4, "I")]
        [TestCase(6, "III")]
        [TestCase(2, "")]
        [TestCase(0, "")]
        [TestCase(-1, "")]
        public void GetNumeral(int x, string expected)
        {
            Assert.AreEqual(expected, RankBracket.GetNumeral(x));
        }

        static string Text(RankBracket b)
        {
            return b.Threshold + "/" + b.Tier + "/" + b.Cycle;
        }

        [TestCase(50, "0/0/0", "100/1/0")]
        [TestCase(99, "0/0/0", "100/1/0")]
        [TestCase(100, "100/1/0", "300/2/0")]
        [TestCase(150, "100/1/0", "300/2/0")]
        [TestCase(300, "300/2/0", "320/0/1")]
        [TestCase(330, "320/0/1", "350/1/1")]
        [TestCase(350, "350/1/1", "380/0/2")]
        public void Brackets(int score, string current, string next)
        {
            KeyValuePair<RankBracket, RankBracket> pair = RankBracket.GetBrackets(score);
            Assert.AreEqual(current, Text(pair.Key));
            Assert.AreEqual(next, Text(pair.Value));
        }

        [TestCase(10, 3, 2)]
        [TestCase(10, 3, 0)]
        [TestCase(0, 3, 2)]
        [TestCase(-10, 3, 2)]
        [TestCase(10, 0, 2)]
        [TestCase(10, -5, 2)]
        [TestCase(1000000, 1000000, 1)]
        public void ScoresAtTheLimitReturn(int p, int s, int t)
        {
            CharacterDatabase.PointsPerStep = p;
            CharacterDatabase.StepsPerTier = s;
            CharacterDatabase.TiersPerCycle = t;
            KeyValuePair<RankBracket, RankBracket> pair = RankBracket.GetBrackets(int.MaxValue);
            Assert.AreSame(pair.Key, pair.Value, "the last bracket made is both");
            Assert.LessOrEqual(pair.Key.Threshold, int.MaxValue);
            Assert.GreaterOrEqual(pair.Key.Threshold, 300);
        }

        [Test]
        public void StepValue()
        {
            Assert.AreEqual(10 * (1 + 3 * 2), new RankBracket(0, 1, 3).GetStepValue());
            RankBracket b = new RankBracket(5, 1, 3);
            b.ClearCycle();
            Assert.AreEqual(0, b.Cycle);
        }

        [Test]
        public void ValuesBeforeServerData()
        {
            Restore();
            Assert.AreEqual(1337, CharacterDatabase.PointsPerStep);
            Assert.AreEqual(0, CharacterDatabase.StepsPerTier);
            Assert.AreEqual(0, CharacterDatabase.TiersPerCycle);
            Assert.IsNull(CharacterDatabase.RankBrackets);
            Keep();
        }
    }
}

namespace Nerra.Tests.Scripts.GameData
{
    [TestFixture]
    public class BeltIndexTests
    {
        [TestCase(1337, 0, 0)]
        [TestCase(1337, 1336, 0)]
        [TestCase(1337, 13370, 1)]
        [TestCase(1337, 1337 * 8, 8)]
        [TestCase(1337, 1337 * 9, 0)]
        [TestCase(10, 95, 0)]
        public void BeltIndex(int pointsPerStep, int score, int expected)
        {
            int kept = CharacterDatabase.PointsPerStep;
            CharacterDatabase.PointsPerStep = pointsPerStep;
            try
            {
                Assert.AreEqual(expected, CharacterDatabase.GetBeltIndex(score));
            }
            finally
            {
                CharacterDatabase.PointsPerStep = kept;
            }
        }
    }
}
