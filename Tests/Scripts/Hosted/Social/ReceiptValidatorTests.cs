using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tools.GameServer;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The two receipt validators in the host (which is no editor), in a home of the test's own with the
    // fixtures' account signed in and the game-server stand-in as the game server; frames of the harness clock.
    [TestFixture]
    public class ReceiptValidatorTests
    {
        const string Payload = "UkVDRUlQVC1QQVlMT0FELTQy";

        GameIsolation isolation;
        HarnessServer harness;
        GameServerStandIn server;
        readonly List<string> answers = new List<string>();
        readonly List<DownloadResult> results = new List<DownloadResult>();

        [SetUp]
        public void OwnWorld()
        {
            Time.timeScale = 1;
            isolation = GameIsolation.Begin();
            harness = new HarnessServer();
            server = harness.Server;
            server.DefaultAnswer = StandInAnswer.Failure(500, "");
            answers.Clear();
            results.Clear();
            Clock.Settle();
        }

        [TearDown]
        public void WorldBack()
        {
            harness.Dispose();
            isolation.Dispose();
        }

        static ReceiptData Receipt(string productId)
        {
            return new ReceiptData("coins.small", productId, "1000000000000007", "", Payload, 100);
        }

        void Record(ReceiptData receipt, string response, DownloadResult result)
        {
            answers.Add((receipt != null ? receipt.TransactionId : "null") + "|" + (response ?? "null"));
            results.Add(result);
        }

        static ShopCatalogFeed Catalogue()
        {
            ShopCatalogFeed feed = new ShopCatalogFeed();
            feed.Items = new List<StoreProduct>
            {
                new StoreProduct("coins", "coins.small", "com.nerra.coins", "Coins", "A bag", "coins", 100, true),
            };
            return feed;
        }

        static GameObject[] Runners()
        {
            return NerraEngine.Object.FindObjectsOfType(typeof(GameObject)).Cast<GameObject>()
                .Where(go => go.name == LocalReceiptValidator.RunnerObjectName).ToArray();
        }

        // Outside the editor the local validator takes no receipt unchecked: it credits nothing, for a known
        // product or not, and answers with a failure one second after Validate, from a temporary object that
        // goes with the answer.
        [TestCase("com.nerra.coins")]
        [TestCase("com.nerra.unknown")]
        public void TheLocalValidatorCreditsNothingAndFailsOneSecondLater(string productId)
        {
            Assert.IsFalse(Application.isEditor);
            int coins = UserManager.CurrentUser.coins;
            LocalReceiptValidator validator = new LocalReceiptValidator(Catalogue());
            validator.validationFinished += Record;
            ReceiptData receipt = Receipt(productId);
            float asked = Time.time;
            validator.Validate(receipt);
            Assert.AreEqual(1, Runners().Length, "the waiting object");
            int frames = Clock.RunUntil(() => results.Count > 0, 40, "the local answer");
            Assert.AreEqual(20, frames, "a second of 0.05 s frames");
            Assert.AreEqual(1.0f, Time.time - asked, 1e-4f);
            Assert.AreEqual(new[] { receipt.TransactionId + "|" }, answers);
            Assert.AreEqual(DownloadResult.Failed, results[0]);
            Assert.AreNotSame(DownloadResult.Failed, results[0], "a fresh result");
            Clock.Step();
            Assert.AreEqual(0, Runners().Length, "the waiting object is gone");
            Clock.RunFor(0.5f);
            Assert.AreEqual(coins, UserManager.CurrentUser.coins);
            Assert.AreEqual(new string[0], server.Lines, "no balance request");
        }

        [Test]
        public void TheLocalValidatorAnswersANullReceiptWithAFailureToo()
        {
            LocalReceiptValidator validator = new LocalReceiptValidator(null);
            validator.validationFinished += Record;
            TestHost.BeginLogCapture();
            validator.Validate(null);
            Clock.RunUntil(() => results.Count > 0, 40, "the answer");
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(new[] { "null|" }, answers);
            Assert.AreEqual(DownloadResult.Failed, results[0]);
            Assert.IsTrue(log.Any(line => line.Contains("LocalReceiptValidator: " + ReceiptValidator.NoReceiptText)),
                string.Join("\n", log));
            Clock.Step();
            Assert.AreEqual(0, Runners().Length);
        }

        // A handler that raises still lets the temporary object go.
        [Test]
        public void TheTemporaryObjectGoesAlsoWhenAHandlerRaises()
        {
            LocalReceiptValidator validator = new LocalReceiptValidator(Catalogue());
            validator.validationFinished += (receipt, response, result) =>
            {
                results.Add(result);
                throw new System.InvalidOperationException("handler fault");
            };
            TestHost.BeginLogCapture();
            validator.Validate(Receipt("com.nerra.coins"));
            Clock.RunUntil(() => results.Count > 0, 40, "the answer");
            Clock.Step();
            TestHost.EndLogCapture();
            Assert.AreEqual(0, Runners().Length);
        }

        // The server's answer decides, but only one that reads as the receipt check's answer (a JSON object)
        // can be a success; what does not read is a failure, whatever the status said. The post carries the
        // receipt's reward key and payload on the signed-in user's path.
        [Test]
        public void TheServerValidatorPostsTheRewardKeyAndPayloadAndTrustsOnlyAnAnswerThatReads()
        {
            var cases = new[]
            {
                new { answer = StandInAnswer.Ok("{\"accepted\":true}"), success = true, status = 200 },
                new { answer = StandInAnswer.Ok("{}"), success = true, status = 200 },
                new { answer = new StandInAnswer { Body = "{\"accepted\":true,\"amount\":100}", Malformed = true }, success = false, status = 200 },
                new { answer = StandInAnswer.Ok("[true]"), success = false, status = 200 },
                new { answer = StandInAnswer.Ok("\"accepted\""), success = false, status = 200 },
                new { answer = StandInAnswer.Ok("true"), success = false, status = 200 },
                new { answer = StandInAnswer.Ok(""), success = false, status = 200 },
                new { answer = new StandInAnswer { Body = null }, success = false, status = 200 },
                new { answer = StandInAnswer.Failure(409, "{\"code\":7,\"message\":\"used\"}"), success = false, status = 409 },
                new { answer = StandInAnswer.Failure(500, ""), success = false, status = 500 },
            };
            ServerReceiptValidator validator = new ServerReceiptValidator();
            validator.validationFinished += Record;
            foreach (var c in cases)
            {
                string what = (c.answer.Body ?? "no body") + (c.answer.Malformed ? " cut" : "") + " " + c.answer.Status;
                server.SetAnswer("POST", "/users/u-1/receipts", c.answer);
                answers.Clear();
                results.Clear();
                int before = server.Requests.Length;
                TestHost.BeginLogCapture();
                validator.Validate(Receipt("com.nerra.coins"));
                Clock.WaitUntil(() => results.Count > 0, 400, what);
                string[] log = TestHost.EndLogCapture();
                StandInRequest request = server.Requests.Skip(before).Single();
                Assert.AreEqual("POST /users/u-1/receipts", request.Line, what);
                Dictionary<string, object> body = (Dictionary<string, object>)JsonCodec.Deserialize(request.BodyText);
                Assert.AreEqual("coins.small", body[DataParser.FirstReceiptKey], what);
                Assert.AreEqual(Payload, body[DataParser.SecondReceiptKey], what);
                Assert.AreEqual(2, body.Count, what);
                Assert.AreEqual(1, results.Count, what);
                Assert.AreEqual(c.success, results[0] == DownloadResult.Success, what);
                Assert.AreEqual(c.status, results[0].HttpStatus, what);
                StringAssert.StartsWith("1000000000000007|", answers[0], what);
                Assert.IsFalse(log.Any(line => line.Contains(Payload)), what + ": " + string.Join("\n", log));
                if (c.status == 200 && !c.success)
                    Assert.IsTrue(log.Any(line => line.Contains(ServerReceiptValidator.BadAnswerText)), what);
            }
        }

        // Nothing is sent without a receipt or a signed-in user; the answer, a failure, still comes a frame later.
        [Test]
        public void WithoutAReceiptOrASignedInUserNothingIsSentAndTheAnswerIsAFailure()
        {
            ServerReceiptValidator validator = new ServerReceiptValidator();
            validator.validationFinished += Record;
            UserInformation user = UserManager.CurrentUser;
            TestHost.BeginLogCapture();
            validator.Validate(null);
            Assert.AreEqual(0, results.Count, "not before a frame");
            Clock.RunUntil(() => results.Count > 0, 5, "the answer without a receipt");
            UserManager.CurrentUser = null;
            try
            {
                validator.Validate(Receipt("com.nerra.coins"));
                Clock.RunUntil(() => results.Count > 1, 5, "the answer without a user");
            }
            finally
            {
                UserManager.CurrentUser = user;
            }
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(new[] { "null|null", "1000000000000007|null" }, answers);
            Assert.IsTrue(results.All(r => r == DownloadResult.Failed));
            Assert.AreEqual(new string[0], server.Lines);
            Assert.IsTrue(log.Any(line => line.Contains(ServerReceiptValidator.NotSignedInText + "1000000000000007")),
                string.Join("\n", log));
        }
    }
}
