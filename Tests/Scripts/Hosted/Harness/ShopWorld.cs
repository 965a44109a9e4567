using System;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.GameScripts.Purchases;
using Nerra.Tests.Host;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // One test's own shop: a GameIsolation, the game-server stand-in (every request it has no answer for fails
    // with 500), the store stand-in emptied, no receipt pending and the shop forgotten, its store a store client
    // of the test's own over the stand-in. Dispose forgets the shop again and puts back the process's store.
    public sealed class ShopWorld : IDisposable
    {
        public const string CataloguePath = "/shop/catalogue";
        public const string ReceiptPath = "/users/u-1/receipts";
        // The small, medium and large coin packs (20, 60 and 100 coins).
        public const string ThreePacks = "[" +
            "{\"name\":\"small\",\"title\":\"Small\",\"productId\":\"com.nerra.small\",\"reward\":\"coins.small\",\"amount\":\"20\",\"consumable\":\"1\"}," +
            "{\"name\":\"medium\",\"title\":\"Medium\",\"productId\":\"com.nerra.medium\",\"reward\":\"coins.medium\",\"amount\":\"60\",\"consumable\":\"1\"}," +
            "{\"name\":\"large\",\"title\":\"Large\",\"productId\":\"com.nerra.large\",\"reward\":\"coins.large\",\"amount\":\"100\",\"consumable\":\"1\"}]";

        public readonly GameIsolation Isolation;
        public readonly HarnessServer Harness;

        public ShopWorld()
        {
            TestStore.Reset();
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            Isolation = GameIsolation.Begin();
            Harness = new HarnessServer();
            Harness.Server.DefaultAnswer = StandInAnswer.Failure(500, "");
            ClearPending();
            ForgetShop();
            ShopManager.StoreSource = () => new StoreClient(new PurchaseService());
        }

        public GameServerStandIn Server
        {
            get { return Harness.Server; }
        }

        public void Dispose()
        {
            ClearPending();
            ForgetShop();
            ShopManager.StoreSource = () => StoreClient.Instance;
            TestAds.SetPlatform(PluginPlatform.IPhonePlayer);
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            TestStore.Reset();
            Harness.Dispose();
            Isolation.Dispose();
        }

        // The shop as before its first Init: no catalogue, store, products or unmatched receipts.
        public static void ForgetShop()
        {
            ShopManager.Catalogue = null;
            ShopManager.Validator = null;
            ShopManager.Store = null;
            ShopManager.Products = null;
            ShopManager.StoreAvailable = false;
            ShopManager.PurchaseInProgress = false;
            ShopManager.UnmatchedReceipts.Clear();
        }

        // The receipt store is the process's; each test starts and ends with it empty.
        public static void ClearPending()
        {
            while (PendingReceiptStore.First != null)
                Assert.IsTrue(PendingReceiptStore.Remove(PendingReceiptStore.First.TransactionId));
        }
    }
}
