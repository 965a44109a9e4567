using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Text;
using System.Threading;
using InAppPurchase;
using InAppPurchase.Internal;
using Nerra.Tests.GameScripts.Purchases;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using Nerra.Tests.Scripts.Hosted.GameData;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Flurry;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // A purchase whose host process is killed after its receipt was stored: a new process on the same save
    // signs in, the store reports the open transaction again, and the stored receipt is validated from there.
    // The game server keeps the player's balance and the receipts it accepted, so the balance read back is the
    // truth: it grows by the pack's amount exactly once, whether or not the first request had reached it.
    // Starts host processes of its own: a ctest entry of its own runs it beside the rest.
    [TestFixture, Category("OwnHost")]
    public class ShopCrashTests
    {
        public const string ServerVariable = "NERRA_SHOP_SERVER";
        public const string ReachedVariable = "NERRA_SHOP_REACHED";
        public const string ReceiptPath = "/users/u-1/receipts";
        public const string Catalogue = "[{\"name\":\"medium\",\"title\":\"Medium\",\"productId\":\"com.nerra.medium\"," +
            "\"reward\":\"coins.medium\",\"amount\":\"60\",\"consumable\":\"1\"}]";

        // The server's side of the balance: a receipt credits once, a known one is answered 409 (code 7).
        class LedgerServer : GameServerStandIn
        {
            readonly HashSet<string> accepted = new HashSet<string>();
            readonly string user = ServerAnswers.Text("user");
            public int Coins = 100;
            public float ReceiptDelay;

            protected override StandInAnswer AnswerFor(StandInRequest request)
            {
                lock (accepted)
                {
                    if (request.Method == "POST" && request.Path == ReceiptPath)
                    {
                        Dictionary<string, object> body = (Dictionary<string, object>)JsonCodec.Deserialize(request.BodyText);
                        if (!accepted.Add((string)body[DataParser.SecondReceiptKey]))
                            return StandInAnswer.Failure(409, "{\"code\":7,\"message\":\"known receipt\"}");
                        Coins += 60;
                        return new StandInAnswer { Body = "{\"accepted\":true}", DelaySeconds = ReceiptDelay };
                    }
                    if (request.Method == "GET" && (request.Path == "/users/u-1" || request.Path == "/profile/u-1/full"))
                        return StandInAnswer.Ok(user.Replace("\"coins\": 100", "\"coins\": " +
                            Coins.ToString(CultureInfo.InvariantCulture)));
                    if (request.Method == "GET" && request.Path == "/shop/catalogue")
                        return StandInAnswer.Ok(Catalogue);
                }
                return base.AnswerFor(request);
            }
        }

        string dataHome;
        string scratch;

        [SetUp]
        public void MakeFolders()
        {
            dataHome = Path.Combine(Path.GetTempPath(), "nerra-shop-" + Guid.NewGuid().ToString("N"));
            scratch = Path.Combine(Path.GetTempPath(), "nerra-shop-run-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(dataHome);
            Directory.CreateDirectory(scratch);
        }

        [TearDown]
        public void RemoveFolders()
        {
            foreach (string folder in new[] { dataHome, scratch })
            {
                if (Directory.Exists(folder))
                    Directory.Delete(folder, true);
            }
        }

        // A host that ends by being killed: its notes as far as it wrote them.
        Dictionary<string, string> RunKilled(string caseName, string serverAddress, string reached)
        {
            string result = Path.Combine(scratch, caseName + ".result");
            ProcessStartInfo start = new ProcessStartInfo(TestHost.HostExecutable());
            start.Arguments = "\"" + typeof(ShopCrashTests).Assembly.Location + "\" -run=" + typeof(ShopCrashChild).FullName +
                " -noresult -work=\"" + scratch + "\"";
            start.UseShellExecute = false;
            start.RedirectStandardOutput = true;
            start.RedirectStandardError = true;
            start.EnvironmentVariables[ChildRun.CaseVariable] = caseName;
            start.EnvironmentVariables[ChildRun.ResultVariable] = result;
            start.EnvironmentVariables["NERRA_SCRIPT_HOST_DATA_HOME"] = dataHome;
            start.EnvironmentVariables["NERRA_SCRIPT_HOST_CHILD"] = "1";
            start.EnvironmentVariables[ServerVariable] = serverAddress;
            start.EnvironmentVariables[ReachedVariable] = reached;
            StringBuilder output = new StringBuilder();
            using (Process child = Process.Start(start))
            {
                child.OutputDataReceived += (sender, line) => { lock (output) output.AppendLine(line.Data); };
                child.ErrorDataReceived += (sender, line) => { lock (output) output.AppendLine(line.Data); };
                child.BeginOutputReadLine();
                child.BeginErrorReadLine();
                if (!child.WaitForExit(300000))
                {
                    child.Kill();
                    Assert.Fail("the buying host did not end");
                }
                child.WaitForExit();
                Assert.AreNotEqual(0, child.ExitCode, "killed: " + output);
            }
            Assert.IsTrue(File.Exists(result), "no notes:\n" + output);
            Dictionary<string, string> notes = new Dictionary<string, string>();
            foreach (string line in File.ReadAllText(result).Split(new[] { GameContentChild.Separator },
                StringSplitOptions.RemoveEmptyEntries))
            {
                string[] fields = line.Split(new[] { '|' }, 3);
                if (fields[0] == "note")
                    notes[fields[1]] = fields[2];
            }
            return notes;
        }

        [TestCase(true)]
        [TestCase(false)]
        public void AReceiptStoredBeforeACrashIsValidatedInTheNextProcessAndCreditedOnce(bool reachedServer)
        {
            using (LedgerServer server = new LedgerServer())
            {
                server.DefaultAnswer = StandInAnswer.Failure(500, "");
                // The first answer is held back: the buying host is killed before it could arrive.
                server.ReceiptDelay = 10;
                string reached = Path.Combine(scratch, "reached");
                server.Logged = request =>
                {
                    if (request.Path == ReceiptPath)
                        File.WriteAllText(reached, "1");
                };
                Dictionary<string, string> bought = RunKilled(reachedServer ? "buy-reached" : "buy-unsent",
                    server.Address, reached);
                Assert.AreEqual("1", bought["stored"]);
                Assert.AreEqual(reachedServer, File.Exists(reached), "the first request " + (reachedServer ? "reached" : "did not reach") + " the server");
                Assert.AreEqual(reachedServer ? 160 : 100, server.Coins);
                server.ReceiptDelay = 0;

                ChildRun again;
                using (new ScopedVariable(ServerVariable, server.Address))
                using (new ScopedVariable(ReachedVariable, bought["transaction"]))
                    again = ChildRun.Start("restart", dataHome, typeof(ShopCrashChild));
                Assert.AreEqual("1", again.Notes["storedOnce"], again.Output);
                Assert.AreEqual("True", again.Notes["sent"]);
                Assert.AreEqual("com.nerra.medium|" + bought["transaction"] + "|Answered " +
                    (reachedServer ? "ServerFailedMessage 409" : "ResultSuccess 200"), again.Notes["finished"]);
                Assert.AreEqual("160", again.Notes["coins"], "read back from the server");
                Assert.AreEqual("0", again.Notes["pending"]);
                Assert.AreEqual("", again.Notes["queue"]);
                Assert.AreEqual(160, server.Coins);
            }
        }

        // The first purchase is reported once per installation: a later process on the same save reports none.
        [Test]
        [Category("Host2")]
        public void TheFirstPurchaseIsReportedOnlyOnceAcrossProcesses()
        {
            ChildRun first = ChildRun.Start("first-purchase", dataHome, typeof(ShopCrashChild));
            Assert.AreEqual("1", first.Notes["firstEvents"], first.Output);
            ChildRun later = ChildRun.Start("first-purchase", dataHome, typeof(ShopCrashChild));
            Assert.AreEqual("0", later.Notes["firstEvents"], later.Output);
            Assert.AreEqual("1", later.Notes["timedEnds"]);
        }
    }

    // Run only in a host started by ShopCrashTests: does nothing in a plain run.
    [TestFixture]
    public class ShopCrashChild
    {
        string result;
        readonly List<string> finished = new List<string>();
        bool loaded;

        void Note(string name, object value)
        {
            GameContentChild.WriteLine(result, "note", name, Convert.ToString(value, CultureInfo.InvariantCulture));
        }

        static void Frames(Func<bool> done, string what)
        {
            for (int i = 0; i < 4000 && !done(); ++i)
            {
                Thread.Sleep(1);
                TestHost.DrivenFrameLoop(1, 0.02f);
            }
            Assert.IsTrue(done(), what);
        }

        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable(ChildRun.CaseVariable);
            result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (string.IsNullOrEmpty(caseName) || string.IsNullOrEmpty(result))
                return;
            Time.timeScale = 1;
            if (caseName == "first-purchase")
            {
                TestAds.Reset();
                FlurryPlugin.Init("analytics-key", false, "1.0");
                PurchaseAnalytics.Begin("$2.99", PurchaseAnalytics.PurchaseSource.Shop);
                PurchaseAnalytics.End(PurchaseAnalytics.PurchaseOutcome.Confirmed);
                string[] record = TestAds.AnalyticsRecord();
                Note("firstEvents", record.Count(line => line.StartsWith("event " + PurchaseAnalytics.FirstPurchaseEvent)));
                Note("timedEnds", record.Count(line => line.StartsWith("timed end " + PurchaseAnalytics.PurchaseEvent)));
                return;
            }
            TestStore.Reset();
            TestHost.DrivenFrameLoop(1, 0.02f);
            PurchaseRecorder.DestroyObjects(IOSPurchaseProvider.CallbackObjectName);
            TestStore.AddProduct("com.nerra.medium", "2.99", "en_US", "Medium", "A sack");
            DataParser.ParseGameData(ServerAnswers.Object("game-data"));
            DataParser.ServerUrl = Environment.GetEnvironmentVariable(ShopCrashTests.ServerVariable);
            ShopManager.StoreSource = () => new StoreClient(new PurchaseService());
            ShopManager.PurchaseFinished += (product, detail, outcome, download) =>
                finished.Add(product + "|" + detail + "|" + outcome + " " + download + " " + download.HttpStatus);
            ShopManager.ProductsLoaded += (ok, products) => loaded = true;

            bool signedIn = false;
            UserManager.LogIn("u-1", (r, challenges, user) => signedIn = r == DownloadResult.Success);
            Frames(() => signedIn, "signed in");
            ShopManager.Init();
            ShopManager.RequestShopItems();
            Frames(() => loaded, "the shop's products");

            if (caseName.StartsWith("buy", StringComparison.Ordinal))
            {
                string reached = Environment.GetEnvironmentVariable(ShopCrashTests.ReachedVariable);
                // Unsent: the server cannot be reached when the receipt is sent.
                if (caseName == "buy-unsent")
                    DataParser.ServerUrl = string.Empty;
                ShopManager.Purchase("com.nerra.medium");
                Frames(() => PendingReceiptStore.Count == 1, "the receipt stored");
                Note("transaction", PendingReceiptStore.First.TransactionId);
                if (caseName == "buy-reached")
                    Frames(() => File.Exists(reached), "the receipt's post");
                Note("stored", PendingReceiptStore.Count);
                Process.GetCurrentProcess().Kill();
                return;
            }

            // After the restart the store reports the open transaction again (this host's store keeps no file).
            string transaction = Environment.GetEnvironmentVariable(ShopCrashTests.ReachedVariable);
            TestStore.PushTransaction("com.nerra.medium", transaction, 1, 0);
            TestHost.DrivenFrameLoop(3, 0.02f);
            Note("storedOnce", PendingReceiptStore.Count);
            Note("sent", ShopManager.ValidateNextPendingReceipt());
            Frames(() => finished.Count > 0, "the validation");
            Note("finished", finished[0]);
            bool refreshed = false;
            UserManager.RefreshUser((r, user) => refreshed = true);
            Frames(() => refreshed, "the refresh");
            Note("coins", UserManager.CurrentUser.coins);
            Note("pending", PendingReceiptStore.Count);
            Note("queue", string.Join(",", TestStore.Queue()));
        }
    }
}
