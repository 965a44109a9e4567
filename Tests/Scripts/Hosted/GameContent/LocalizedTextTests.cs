using System;
using System.Collections.Generic;
using System.Text;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The text table over the language texts the sample data packs into the resources, and over text
    // assets of the test's own in the resource container.
    [TestFixture, Category("OwnHost")]
    public class LocalizedTextTests
    {
        static readonly string[] PackedLanguages = { "English", "German" };

        [TearDown]
        public void BackToTheDefaultLanguage()
        {
            LocalizedText.SetLanguage(LocalizedText.DefaultLanguage);
        }

        // The first Get of a process loads the default language once: a second Get finds the table although
        // no resource is left to load.
        [Test]
        public void TheFirstGetLoadsTheDefaultLanguageOnce()
        {
            ChildRun run = ChildRun.Start("texts", System.IO.Path.GetTempPath());
            Assert.AreEqual("null", run.Notes["before"]);
            Assert.AreEqual("Equip", run.Notes["first"]);
            Assert.AreEqual("English", run.Notes["after"]);
            Assert.AreEqual("Equipped", run.Notes["second"]);
        }

        // A faulty default table raises its error to the first Get; the language stays set, so a second Get
        // reads the half-filled table instead of loading again.
        [Test]
        public void AFaultyDefaultTableFailsTheFirstGet()
        {
            ChildRun run = ChildRun.Start("faultyDefault", System.IO.Path.GetTempPath());
            Assert.AreEqual(LocalizedText.MissingTextMessage + "ChallengeTitle", run.Notes["first"]);
            Assert.AreEqual("text 87", run.Notes["second"]);
            Assert.AreEqual("NullReferenceException", run.Notes["missing"]);
        }

        [Test]
        public void EveryPackedLanguageHasATextForEveryId()
        {
            foreach (string language in PackedLanguages)
            {
                LocalizedText.SetLanguage(language);
                Assert.AreEqual(language, LocalizedText.CurrentLanguage);
                foreach (TextId id in Enum.GetValues(typeof(TextId)))
                {
                    if (id != TextId.None)
                        Assert.IsNotEmpty(LocalizedText.Get(id), language + " " + id);
                }
            }
            LocalizedText.SetLanguage("German");
            Assert.AreEqual("Ausrüsten", LocalizedText.Get(TextId.GearEquip));
        }

        [Test]
        public void UnderscoresAreShownAsSpacesAndStayInTheResource()
        {
            TextAsset asset = (TextAsset)Resources.Load(LocalizedText.ResourcePath("English"), typeof(TextAsset));
            StringAssert.Contains("[ChallengeWaiting] Waiting_for_opponent", asset.text);
            Assert.AreEqual("Waiting for opponent", LocalizedText.Get(TextId.ChallengeWaiting));
            Assert.AreEqual("Tap to send a challenge", LocalizedText.Get("ChallengeTapToSend"));
        }

        [Test]
        public void KeysAreMemberNamesInAnyLetterCase()
        {
            Assert.AreEqual("Equip", LocalizedText.Get("gearequip"));
            Assert.AreEqual("Equipped", LocalizedText.Get("GEAREQUIPPED"));
            Assert.IsNull(LocalizedText.Get((string)null));
            Assert.IsNull(LocalizedText.Get(""));
            Assert.Throws<ArgumentException>(() => LocalizedText.Get("NoSuchText"));
            // A number is no member name, even one of a defined id.
            Assert.Throws<ArgumentException>(() => LocalizedText.Get("87"));
            Assert.Throws<NullReferenceException>(() => LocalizedText.Get(TextId.None));
            int beyond = 0;
            foreach (int defined in Enum.GetValues(typeof(TextId)))
                beyond = Math.Max(beyond, defined + 1);
            Assert.Throws<IndexOutOfRangeException>(() => LocalizedText.Get((TextId)beyond));

            object[][] cases =
            {
                new object[] { "NoSuchText", false }, new object[] { "87", false }, new object[] { "None", false },
                new object[] { "", true }, new object[] { null, true }, new object[] { "gearbonuscaption", true },
            };
            foreach (object[] c in cases)
                Assert.AreEqual(c[1], LocalizedText.HasText((string)c[0]), "HasText of " + (c[0] ?? "null"));
        }

        // Every defined id but the one left out, in the table's syntax.
        static string AllTextsBut(TextId left)
        {
            StringBuilder text = new StringBuilder();
            foreach (TextId id in Enum.GetValues(typeof(TextId)))
            {
                if (id != TextId.None && id != left)
                    text.Append('[').Append(id).Append("] text of ").Append((int)id).Append('\n');
            }
            return text.ToString();
        }

        static int s_Fixtures;

        // A language whose resource is a text asset of that text, written to a file of the host and named in
        // the resource container.
        static string FixtureLanguage(string text)
        {
            string language = "Fixture" + (++s_Fixtures);
            int id = TestHost.WriteTextAssetFile("localized-" + language + ".asset", text);
            TestShell.AddResource(LocalizedText.ResourcePath(language).ToLowerInvariant(), id);
            return language;
        }

        [Test]
        public void AFixtureTableIsReadEntryByEntry()
        {
            string language = FixtureLanguage("A heading before the first entry.\n" + AllTextsBut(TextId.None) +
                "[gearequip] first\n[GEAREQUIP]  Put_on \n");
            LocalizedText.SetLanguage(language);
            Assert.AreEqual("Put on", LocalizedText.Get(TextId.GearEquip), "the later entry, trimmed");
            Assert.AreEqual("text of 12", LocalizedText.Get(TextId.GearPriceCaption));
        }

        [Test]
        public void AFaultyTableRaisesItsErrorToTheCaller()
        {
            object[][] cases =
            {
                new object[] { AllTextsBut(TextId.ChallengeRankDetail), typeof(Exception),
                    LocalizedText.MissingTextMessage + "ChallengeRankDetail" },
                new object[] { AllTextsBut(TextId.GearPriceCaption), typeof(Exception),
                    LocalizedText.MissingTextMessage + "GearPriceCaption" },
                new object[] { "[None] reserved\n" + AllTextsBut(TextId.None), typeof(Exception),
                    LocalizedText.ReservedIdMessage + "None" },
                new object[] { AllTextsBut(TextId.None) + "[NoSuchText] x", typeof(ArgumentException),
                    LocalizedText.UnknownKeyMessage + "NoSuchText" },
            };
            foreach (object[] c in cases)
            {
                string language = FixtureLanguage((string)c[0]);
                Exception error = Assert.Catch(() => LocalizedText.SetLanguage(language), (string)c[2]);
                Assert.AreEqual(c[1], error.GetType(), (string)c[2]);
                StringAssert.StartsWith((string)c[2], error.Message);
                Assert.AreEqual(language, LocalizedText.CurrentLanguage, "set before the load");
                // The same language again does nothing, although its load failed.
                Assert.DoesNotThrow(() => LocalizedText.SetLanguage(language));
            }
            Assert.Throws<NullReferenceException>(() => LocalizedText.SetLanguage("Missing"));
        }

        [Test]
        public void TheLogHelpersLogAtTheirLevels()
        {
            List<string> modes = new List<string>();
            foreach (string line in TestLog.Captured(delegate
            {
                LocalizedText.LogError("e", null);
                LocalizedText.LogWarning("w", null);
                LocalizedText.Log("i", null);
                Debug.LogError("e");
                Debug.LogWarning("w");
                Debug.Log("i");
            }))
            {
                string[] fields = line.Split(new[] { '|' }, 6);
                if (fields[0] == "report")
                    modes.Add(fields[1] + "|" + fields[5]);
            }
            Assert.AreEqual(6, modes.Count, string.Join("\n", modes.ToArray()));
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(modes[i + 3], modes[i]);
        }
    }
}
