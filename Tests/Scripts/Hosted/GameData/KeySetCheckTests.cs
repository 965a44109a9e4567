using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The key-set checks with what they write to the engine log.
    [TestFixture]
    public class KeySetCheckTests
    {
        static Dictionary<string, object> Tree(string json)
        {
            return (Dictionary<string, object>)JsonCodec.Deserialize(json);
        }

        // The check's log lines; its exception's message, or null when it passed.
        static string[] Check(Action check, out string raised)
        {
            raised = null;
            TestHost.BeginLogCapture();
            try
            {
                check();
            }
            catch (DataParser.KeySetException exception)
            {
                raised = exception.Message;
            }
            return TestHost.EndLogCapture();
        }

        // JSON of an object over the keys, each with the value 1.
        static string Json(IEnumerable<string> keys)
        {
            List<string> members = new List<string>();
            foreach (string key in keys)
                members.Add("\"" + key + "\": 1");
            return "{" + string.Join(", ", members.ToArray()) + "}";
        }

        static IEnumerable<TestCaseData> Cases()
        {
            string[] gear = DataParser.GearOfferKeys;
            yield return new TestCaseData(gear, Json(gear), null).SetName("exactly the set");
            yield return new TestCaseData(gear, Json(new[] { "price", "id", "model", "slot", "bonus" }), null)
                .SetName("in another order");
            yield return new TestCaseData(gear, Json(new[] { "id", "slot", "bonus", "price", "model", "colour" }),
                DataParser.ExtraKeyLog + "colour").SetName("one extra key");
            yield return new TestCaseData(gear, Json(new[] { "zz", "id", "slot", "bonus", "price", "model", "aa" }),
                DataParser.ExtraKeyLog + "zz").SetName("the first extra key in the object's order");
            yield return new TestCaseData(gear, Json(new[] { "id", "bonus", "model" }),
                DataParser.MissingKeyLog + "slot" + DataParser.MissingKeyLogEnd).SetName("the first missing key in set order");
            yield return new TestCaseData(gear, Json(new[] { "id", "slot", "bonus", "price", "colour" }),
                DataParser.MissingKeyLog + "model" + DataParser.MissingKeyLogEnd).SetName("a missing key before an extra one");
            yield return new TestCaseData(gear, "{\"id\": 1, \"slot\": 1, \"bonus\": 1, \"price\": 1, \"model\": 1, \"id\": 2}",
                null).SetName("a repeated name counts once");
            yield return new TestCaseData(new[] { "id", "slot", "id" }, Json(new[] { "slot", "id" }), null)
                .SetName("a set listing a key twice");
            yield return new TestCaseData(DataParser.GameDataKeys, Json(DataParser.GameDataKeys), null).SetName("game data");
            yield return new TestCaseData(DataParser.IdentityKeys, "{}",
                DataParser.MissingKeyLog + DataParser.IdKey + DataParser.MissingKeyLogEnd).SetName("an empty object");
        }

        [TestCaseSource("Cases")]
        public void ValidateKeys(string[] keySet, string json, string logged)
        {
            string raised;
            string[] lines = Check(delegate { DataParser.ValidateKeys(keySet, Tree(json)); }, out raised);
            if (logged == null)
            {
                Assert.IsNull(raised);
                Assert.AreEqual(0, lines.Length, string.Join("\n", lines));
                return;
            }
            Assert.AreEqual(new[] { logged }, lines);
            Assert.AreEqual(logged.StartsWith(DataParser.ExtraKeyLog, StringComparison.Ordinal)
                ? DataParser.ExtraKeyMessage : DataParser.MissingKeyMessage, raised);
        }

        [Test]
        public void AUserAnswerIsCheckedAgainstTheUserAndTheChallengeListsAsOne()
        {
            List<string> keys = new List<string>(DataParser.UserKeys);
            keys.AddRange(DataParser.ChallengeListsKeys);
            string raised;
            Assert.AreEqual(0, Check(delegate { DataParser.ValidateKeySets(DataParser.UserAnswerKeySets, Tree(Json(keys))); },
                out raised).Length);
            Assert.IsNull(raised);

            string[] lines = Check(delegate { DataParser.ValidateKeys(DataParser.UserKeys, Tree(Json(keys))); }, out raised);
            Assert.AreEqual(new[] { DataParser.ExtraKeyLog + DataParser.ChallengeListKey }, lines, "the lists are no user keys");
            Assert.AreEqual(DataParser.ExtraKeyMessage, raised);

            keys.Remove(DataParser.SecondExtraListKey);
            lines = Check(delegate { DataParser.ValidateKeySets(DataParser.UserAnswerKeySets, Tree(Json(keys))); }, out raised);
            Assert.AreEqual(new[] { DataParser.MissingKeyLog + DataParser.SecondExtraListKey + DataParser.MissingKeyLogEnd }, lines);
        }

        [Test]
        public void KeysInTwoSetsStayTwiceInTheConcatenation()
        {
            string raised;
            string[][] sets = { new[] { "id", "a" }, new[] { "id", "b" } };
            Assert.AreEqual(0, Check(delegate { DataParser.ValidateKeySets(sets, Tree("{\"a\": 1, \"id\": 2, \"b\": 3}")); },
                out raised).Length);
            Assert.IsNull(raised);
        }

        [Test]
        public void TheIdentityObject()
        {
            string raised;
            Assert.AreEqual(0, Check(delegate { DataParser.ValidateIdObject(Tree(Json(DataParser.IdentityKeys))); }, out raised)
                .Length);
            Assert.IsNull(raised);
            string[] lines = Check(delegate { DataParser.ValidateIdObject(Tree("{\"id\": 1}")); }, out raised);
            Assert.AreEqual(new[] { DataParser.MissingKeyLog + DataParser.IdentityOtherKey + DataParser.MissingKeyLogEnd }, lines);
            Assert.AreEqual(DataParser.MissingKeyMessage, raised);
        }
    }
}
