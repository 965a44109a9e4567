using System.Collections.Generic;
using System.Linq;
using NerraEngine;
using Nerra.Tests.Scripts.Hosted.UI;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The shop's product list in a vertical recycling list (clip 300 x 400 over pixels x 20..320, y 430..830 of
    // the 640 x 960 surface; rows of 280 x 100 with a spacing of 10), tapped through the input camera: each
    // row's buy button, a 60 x 60 collider, sits 100 pixels right of the row's centre.
    [TestFixture]
    public class ProductListTests : UICameraSceneFixture
    {
        RecyclingList list;
        ProductListView view;
        GameObject template;
        readonly List<string> clicked = new List<string>();

        [SetUp]
        public void BuildList()
        {
            a.SetActive(false);
            b.SetActive(false);
            Transform root = Make("UI root", null).transform;
            list = SampleListDemo.MakeList("Products", root, new Vector3(-150, 150, 0), new Vector4(0, 0, 300, 400), 0);
            template = RowTemplate(root);
            view = list.gameObject.AddComponent<ProductListView>();
            view.listView = list;
            view.rowPrefab = template;
            view.productClicked += product => clicked.Add(product.ProductId);
            clicked.Clear();
        }

        GameObject RowTemplate(Transform root)
        {
            GameObject row = Make("product row", root);
            row.SetActive(false);
            row.AddComponent<UIWidget>().SetSize(280, 100);
            ProductRow script = row.AddComponent<ProductRow>();
            script.titleLabel = Make("title", row.transform).AddComponent<UITextWidget>();
            script.descriptionLabel = Make("description", row.transform).AddComponent<UITextWidget>();
            script.priceLabel = Make("price", row.transform).AddComponent<UITextWidget>();
            script.icon = Make("icon", row.transform).AddComponent<UISpriteWidget>();
            GameObject button = Make("buy", row.transform);
            button.transform.localPosition = new Vector3(100, 0, 0);
            button.AddComponent<BoxCollider>().size = new Vector3(60, 60, 1);
            script.buyButton = button;
            return row;
        }

        static List<StoreProduct> Products(int count)
        {
            List<StoreProduct> products = new List<StoreProduct>();
            for (int i = 0; i < count; ++i)
            {
                StoreProduct product = new StoreProduct("pack" + i, "reward" + i, "com.nerra.pack" + i, "Pack " + i,
                    "Description " + i, "icon" + i, 10 * i, true);
                product.PriceText = "$" + i + ".99";
                products.Add(product);
            }
            return products;
        }

        static ProductRow RowOf(Container cell)
        {
            return cell.Item.GetComponent<ProductRow>();
        }

        static string Shown(ProductRow row)
        {
            return row.titleLabel.text + "|" + row.descriptionLabel.text + "|" + row.priceLabel.text + "|" + row.icon.spriteName;
        }

        // A tap on the row's buy button, where the row is now.
        void TapBuy(Container cell)
        {
            Vector3 at = RowOf(cell).buyButton.transform.position;
            Tap(at.x + Width / 2f, at.y + Height / 2f);
        }

        void ScrollTo(float amount)
        {
            list.transform.localPosition = new Vector3(0, amount, 0);
            list.Panel.SetOffset(list.Panel.clipOffset.x, -amount);
        }

        [Test]
        public void TheCountIsZeroBeforeTheViewStartsAndTheStartMakesAnEmptySource()
        {
            Assert.AreEqual(0, view.GetCount());
            Assert.IsNull(view.adapter);
            EndFrame();
            Assert.IsNotNull(view.adapter);
            Assert.AreSame(view.adapter, list.Source);
            Assert.AreSame(template, view.adapter.rowPrefab);
            Assert.AreEqual(0, view.GetCount());
            Assert.AreEqual(0, list.VisibleSlots().Count);
        }

        // Rows show their products' four fields and a tap reports the tapped row's product, once; Clear empties
        // the list.
        [Test]
        public void RowsShowTheirProductsAndATapOnBuyReportsThatProduct()
        {
            EndFrame();
            List<StoreProduct> products = Products(3);
            view.SetProducts(products);
            EndFrame();
            Assert.AreEqual(3, view.GetCount());
            List<Container> cells = list.VisibleSlots();
            Assert.AreEqual(new[] { 0, 1, 2 }, cells.Select(c => c.DataIndex).ToArray());
            for (int i = 0; i < 3; ++i)
            {
                Assert.AreEqual("Pack " + i + "|Description " + i + "|$" + i + ".99|icon" + i, Shown(RowOf(cells[i])));
                Assert.AreSame(products[i], RowOf(cells[i]).product);
                Assert.IsTrue(cells[i].Item.activeSelf, "a clone of the inactive template shows");
            }
            TapBuy(cells[1]);
            Assert.AreEqual(new[] { "com.nerra.pack1" }, clicked);
            TapBuy(cells[2]);
            Assert.AreEqual(new[] { "com.nerra.pack1", "com.nerra.pack2" }, clicked);

            view.SetProducts(Products(1));
            Assert.AreEqual(4, view.GetCount(), "added after the others");
            view.Clear();
            EndFrame();
            Assert.AreEqual(0, view.GetCount());
            Assert.AreEqual(0, list.VisibleSlots().Count);
        }

        // Scrolled on by two rows, the two top rows are parked and taken again for the positions coming into
        // view: each shows its new product and a tap reports the new one, once.
        [Test]
        public void ARowRecycledForAnotherPositionShowsAndReportsTheNewProduct()
        {
            EndFrame();
            List<StoreProduct> products = Products(12);
            view.SetProducts(products);
            EndFrame();
            Container first = list.VisibleSlots()[0];
            GameObject firstRow = first.Item;
            Assert.AreEqual(0, first.DataIndex);
            int made = Object.FindObjectsOfType(typeof(ProductRow)).Length;

            ScrollTo(2 * 110 + 1);
            EndFrame();
            Container again = list.VisibleSlots().Single(c => c.Item == firstRow);
            Assert.AreNotEqual(0, again.DataIndex, "taken for another position");
            StoreProduct now = products[again.DataIndex];
            Assert.AreSame(now, RowOf(again).product);
            Assert.AreEqual(now.Title + "|" + now.Description + "|" + now.PriceText + "|" + now.IconName,
                Shown(RowOf(again)));
            Assert.AreEqual(made, Object.FindObjectsOfType(typeof(ProductRow)).Length, "no row was made for it");

            TapBuy(again);
            Assert.AreEqual(new[] { now.ProductId }, clicked);
        }

        [Test]
        public void ProductsHandedInBeforeTheStartAreShownOnceItHasStarted()
        {
            view.SetProducts(Products(2));
            Assert.AreEqual(2, view.GetCount());
            EndFrame();
            Assert.AreEqual(new[] { 0, 1 }, list.VisibleSlots().Select(c => c.DataIndex).ToArray());
            TapBuy(list.VisibleSlots()[0]);
            Assert.AreEqual(new[] { "com.nerra.pack0" }, clicked);
        }
    }
}
