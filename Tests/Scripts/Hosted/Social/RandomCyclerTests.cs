using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    [TestFixture]
    public class RandomCyclerTests
    {
        [Test]
        public void ANullArrayMakesNoCycler()
        {
            Assert.That(RandomCycler<string>.Create(null), Is.Null);
            Assert.Throws<ArgumentNullException>(() => new RandomCycler<string>(null));
        }

        [Test]
        public void OneElementComesEveryTime()
        {
            RandomCycler<string> cycler = RandomCycler<string>.Create(new[] { "only" });
            for (int i = 0; i < 50; ++i)
                Assert.That(cycler.Next(), Is.EqualTo("only"));
        }

        [Test]
        public void TwoElementsAlternate()
        {
            RandomCycler<int> cycler = RandomCycler<int>.Create(new[] { 10, 20 });
            int previous = cycler.Next();
            for (int i = 0; i < 100; ++i)
            {
                int next = cycler.Next();
                Assert.That(next, Is.EqualTo(previous == 10 ? 20 : 10));
                previous = next;
            }
        }

        [Test]
        public void FiveElementsNeverRepeatAndAllAppear()
        {
            string[] items = { "a", "b", "c", "d", "e" };
            RandomCycler<string> cycler = RandomCycler<string>.Create(items);
            Dictionary<string, int> seen = new Dictionary<string, int>();
            string previous = null;
            for (int i = 0; i < 10000; ++i)
            {
                string next = cycler.Next();
                Assert.That(next, Is.Not.EqualTo(previous), "draw " + i);
                int count;
                seen.TryGetValue(next, out count);
                seen[next] = count + 1;
                previous = next;
            }
            Assert.That(seen.Keys, Is.EquivalentTo(items));
        }

        [Test]
        public void AnEmptyArrayThrowsOnNext()
        {
            RandomCycler<int> cycler = RandomCycler<int>.Create(new int[0]);
            Assert.That(cycler, Is.Not.Null);
            Assert.Throws<ArgumentOutOfRangeException>(() => cycler.Next());
        }
    }
}
