using NUnit.Framework;

namespace Nerra.Tests.Scripts.GameContent
{
    [TestFixture]
    public class ConfigValueAttributeTests
    {
        [Test]
        public void EachConstructorKeepsItsValuesAndRanges()
        {
            object tag = new object();
            var cases = new[]
            {
                new { made = new ConfigValueAttribute("a"), first = "a", second = (object)null, ints = false, floats = false, min = float.MinValue, max = float.MaxValue },
                new { made = new ConfigValueAttribute(tag), first = (string)null, second = tag, ints = false, floats = false, min = float.MinValue, max = float.MaxValue },
                new { made = new ConfigValueAttribute("b", tag), first = "b", second = tag, ints = false, floats = false, min = float.MinValue, max = float.MaxValue },
                new { made = new ConfigValueAttribute("c", 0, 10), first = "c", second = (object)null, ints = true, floats = true, min = 0.0f, max = 10.0f },
                new { made = new ConfigValueAttribute("d", -0.5f, 2.5f), first = "d", second = (object)null, ints = false, floats = true, min = -0.5f, max = 2.5f },
                new { made = new ConfigValueAttribute("e", -3, 7, tag), first = "e", second = tag, ints = true, floats = true, min = -3.0f, max = 7.0f },
                new { made = new ConfigValueAttribute("f", 1.0f, 4.0f, tag), first = "f", second = tag, ints = false, floats = true, min = 1.0f, max = 4.0f },
            };
            foreach (var c in cases)
            {
                string at = c.first ?? "second only";
                Assert.AreEqual(c.first, c.made.GetFirstValue(), at);
                Assert.AreSame(c.second, c.made.GetSecondValue(), at);
                Assert.AreEqual(c.ints, c.made.HasIntRange(), at);
                Assert.AreEqual(c.floats, c.made.HasFloatRange(), at);
                Assert.AreEqual(c.min, c.made.GetFloatMin(), at);
                Assert.AreEqual(c.max, c.made.GetFloatMax(), at);
            }
            Assert.AreEqual(0, cases[3].made.GetIntMin());
            Assert.AreEqual(10, cases[3].made.GetIntMax());
            Assert.AreEqual(int.MinValue, cases[4].made.GetIntMin(), "a float range leaves the integer bounds");
            Assert.AreEqual(int.MaxValue, cases[4].made.GetIntMax());
        }

        [Test]
        public void ARangeAtOneExtremeStillCounts()
        {
            Assert.IsTrue(new ConfigValueAttribute("a", int.MinValue, 5).HasIntRange());
            Assert.IsFalse(new ConfigValueAttribute("a", int.MinValue, int.MaxValue).HasIntRange());
            Assert.IsTrue(new ConfigValueAttribute("a", float.MinValue, 5.0f).HasFloatRange());
        }
    }
}
