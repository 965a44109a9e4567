using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using System.Threading;
using Nerra.Tests.Host;
using NerraEngine;
using Nerra.Tools.GameServer;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    [TestFixture]
    public class ShopCatalogFeedTests
    {
        GameServerStandIn server;
        ShopCatalogFeed feed;
        List<string> told;

        [SetUp]
        public void Start()
        {
            server = new GameServerStandIn();
            DataParser.ServerUrl = server.Address;
            feed = new ShopCatalogFeed();
            told = new List<string>();
            feed.AddListener((ok, items) => told.Add(ok + " " + (items == null ? "none" : items.Count.ToString())));
        }

        [TearDown]
        public void Stop()
        {
            server.Dispose();
            DataParser.ServerUrl = string.Empty;
        }

        // Refreshes and runs frames until the feed told its listeners or logged an error of its own.
        void Download(string body)
        {
            DownloadAnswer(body == null ? StandInAnswer.Failure(500, "") : StandInAnswer.Ok(body));
        }

        void DownloadAnswer(StandInAnswer answer)
        {
            server.SetAnswer("GET", "/shop/catalogue", answer);
            int before = told.Count;
            bool logged = false;
            Application.SetLogCallback((text, stack, type) =>
            {
                if (text.StartsWith("ShopCatalogFeed: "))
                    logged = true;
            });
            TestHost.BeginLogCapture();
            try
            {
                feed.Refresh();
                for (int i = 0; i < 6000 && told.Count == before && !logged; ++i)
                {
                    TestHost.DrivenFrameLoop(1, 0.001f);
                    if (told.Count == before && !logged)
                        Thread.Sleep(2);
                }
                TestHost.DrivenFrameLoop(2, 0.001f);
            }
            finally
            {
                lastLog = TestHost.EndLogCapture();
                Application.SetLogCallback(null);
            }
            Assert.IsTrue(told.Count > before || logged, "the feed answered");
        }

        string[] lastLog;

        const string TwoItems = "[{\"name\":\"n1\",\"title\":\"Gold pack\",\"productId\":\"com.game.gold\",\"icon\":\"gold\"," +
            "\"description\":\"Lots\",\"marker\":\"BEST value\",\"sortIndex\":\"4\",\"amount\":\"500\",\"reward\":\"coins\"," +
            "\"consumable\":\"1\"},{\"name\":7,\"productId\":\"com.game.belt\",\"amount\":\"-2\"}]";

        [Test]
        public void EachKeyGoesToItsPlaceInTheRecord()
        {
            Assert.IsNull(feed.FindItem("com.game.gold"), "before a download");
            Assert.IsNull(feed.GetItems());
            Download(TwoItems);
            CollectionAssert.AreEqual(new[] { "True 2" }, told);
            Assert.AreEqual("GET /shop/catalogue", server.Requests.Last().Line);
            StoreProduct gold = feed.FindItem("com.game.gold");
            Assert.IsNotNull(gold);
            Assert.AreEqual("n1", gold.Name);
            Assert.AreEqual("coins", gold.RewardKey);
            Assert.AreEqual("Gold pack", gold.Title);
            Assert.AreEqual("Lots", gold.Description);
            Assert.AreEqual("gold", gold.IconName);
            Assert.AreEqual(500, gold.Amount);
            Assert.IsTrue(gold.Consumable);
            Assert.IsTrue(gold.IsMarked);
            Assert.AreEqual(4, gold.SortIndex);
            Assert.IsNull(gold.PriceText);

            StoreProduct belt = feed.GetItems()[1];
            Assert.AreSame(belt, feed.FindItem("com.game.belt"));
            Assert.AreEqual("", belt.Name, "a value that is no text reads empty");
            Assert.AreEqual("", belt.Title);
            Assert.AreEqual(-2, belt.Amount);
            Assert.IsFalse(belt.Consumable, "no key 10");
            Assert.IsFalse(belt.IsMarked);
            Assert.AreEqual(0, belt.SortIndex);
            Assert.IsNull(feed.FindItem("n1"), "found by product id only");
        }

        // The catalogue the shipped route's stand-in answers reads without a complaint.
        [Test]
        public void TheShippedRoutesCatalogueIsItsThreePacks()
        {
            DownloadAnswer(Nerra.Tests.Scripts.Hosted.GameData.ServerAnswers.Shipped("GET", "/shop/catalogue"));
            CollectionAssert.AreEqual(new[] { "True 3" }, told);
            Assert.IsFalse(lastLog.Any(line => line.StartsWith("ShopCatalogFeed: ")), string.Join("\n", lastLog));
            CollectionAssert.AreEqual(new[] { "com.nerra.small", "com.nerra.medium", "com.nerra.large" },
                feed.GetItems().Select(item => item.ProductId).ToArray());
            CollectionAssert.AreEqual(new[] { 20, 60, 100 }, feed.GetItems().Select(item => item.Amount).ToArray());
            Assert.IsTrue(feed.GetItems().All(item => item.Consumable && item.RewardKey.Length > 0));
        }

        [Test]
        public void AnEmptyListIsASuccessWithNoItems()
        {
            Download("[]");
            CollectionAssert.AreEqual(new[] { "True 0" }, told);
            Assert.IsNotNull(feed.GetItems());
            Assert.IsEmpty(feed.GetItems());
        }

        [Test]
        public void FailuresAndUnreadableBodiesKeepTheLastItems()
        {
            Download(TwoItems);
            List<StoreProduct> good = feed.GetItems();

            Download(null);
            CollectionAssert.AreEqual(new[] { "True 2", "False none" }, told);
            Assert.IsTrue(lastLog.Any(line => line.Contains(ShopCatalogFeed.DownloadFailedText)));
            Assert.AreSame(good, feed.GetItems());

            foreach (string unreadable in new[] { "[{\"productId\":\"x\",\"amount\":\"five\"}]", "{\"items\":[]}", "[1]",
                                                  "[{\"amount\":\"99999999999\"}]" })
            {
                int requests = server.Requests.Length;
                Download(unreadable);
                Assert.Greater(server.Requests.Length, requests, unreadable);
                Assert.AreEqual(2, told.Count, "no listener told: " + unreadable);
                Assert.AreSame(good, feed.GetItems());
                Assert.IsTrue(lastLog.Any(line => line.Contains(ShopCatalogFeed.FormatText)), unreadable);
            }
        }

        [Test]
        public void ARemovedListenerHearsNothing()
        {
            int other = 0;
            Action<bool, List<StoreProduct>> listener = (ok, items) => ++other;
            feed.AddListener(listener);
            feed.RemoveListener(listener);
            Download("[]");
            Assert.AreEqual(0, other);
            Assert.AreEqual(1, told.Count);
        }

        [Test]
        public void WithoutAnAddressTheListenersHearOfAFailure()
        {
            DataParser.ServerUrl = string.Empty;
            Download(null);
            CollectionAssert.AreEqual(new[] { "False none" }, told);
            Assert.IsTrue(lastLog.Any(line => line.Contains(ShopCatalogFeed.NoAddressText)));
            Assert.IsEmpty(server.Requests);
        }
    }
}
