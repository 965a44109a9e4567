using System.Collections.Generic;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.GameData
{
    [TestFixture]
    public class StoreProductAndLookupTests
    {
        [Test]
        public void AProductTakesItsConstructorOrderAndItsMarkerFromAText()
        {
            StoreProduct product = new StoreProduct("n", "reward", "com.x", "Title", "Text", "icon", 3, true);
            Assert.AreEqual("n", product.Name);
            Assert.AreEqual("reward", product.RewardKey);
            Assert.AreEqual("com.x", product.ProductId);
            Assert.AreEqual("Title", product.Title);
            Assert.AreEqual("Text", product.Description);
            Assert.AreEqual("icon", product.IconName);
            Assert.AreEqual(3, product.Amount);
            Assert.IsTrue(product.Consumable);
            Assert.IsFalse(product.IsMarked);
            Assert.AreEqual(0, product.SortIndex);
            Assert.IsNull(product.PriceText);
            StringAssert.Contains("n", product.ToString());
            StringAssert.Contains("reward", product.ToString());
            StringAssert.Contains("com.x", product.ToString());

            foreach (string marked in new[] { "best", "The BEST deal", "xBeStx" })
            {
                product.SetMarker(marked);
                Assert.IsTrue(product.IsMarked, marked);
            }
            foreach (string plain in new[] { "", "bes t", null })
            {
                product.SetMarker(plain);
                Assert.IsFalse(product.IsMarked, plain ?? "null");
            }
        }

        [Test]
        public void TheNumberLookupTakesTheFirstEntryOfThatNumber()
        {
            List<GearData> gears = new List<GearData> { new GearData(4, "a", ""), new GearData(9, "b", ""), new GearData(9, "c", "") };
            Assert.AreEqual("b", GameDataNumberMatch.Find(gears, 9).Name);
            Assert.IsNull(GameDataNumberMatch.Find(gears, 5));
            Assert.IsFalse(new GameDataNumberMatch(4).Matches(null));
            Assert.IsTrue(new GameDataNumberMatch(4).Matches(gears[0]));
            Assert.IsFalse(new GameDataNumberMatch(-4).Matches(gears[0]));
        }
    }
}
