using NUnit.Framework;

// What the test runners' own tests run: one fixture that passes and one that fails.
namespace Nerra.Tests.Runner
{
    [TestFixture]
    public class Passing
    {
        [Test]
        public void Passes()
        {
            Assert.AreEqual(2, 1 + 1);
        }
    }

    [TestFixture]
    public class Failing
    {
        [Test]
        public void Fails()
        {
            Assert.AreEqual(3, 1 + 1);
        }
    }
}
