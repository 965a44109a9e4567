using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    [TestFixture]
    public class ValueHolderComponentTests
    {
        [Test]
        public void ANewHolderHasItsFourthValueAtTwo()
        {
            GameObject holder = new GameObject("holder");
            try
            {
                ValueHolderComponent values = holder.AddComponent<ValueHolderComponent>();
                Assert.AreEqual(2, values.fourth);
                Assert.AreEqual(0, values.third);
                Assert.IsNull(values.first);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }
    }
}
