using System.Collections.Generic;
using System.Linq;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Ads
{
    // The country groups from the remote settings or the built-in default, and the placement table.
    [TestFixture]
    public class ScreenAdConfigurationTests
    {
        [SetUp]
        public void SetUp()
        {
            AdTestSupport.UseRemoteSettings(null);
            ScreenAdGroups.GetEntries("", true);
        }

        [TearDown]
        public void TearDown()
        {
            SetUp();
        }

        static string Describe(IEnumerable<ScreenAdProviderEntry> entries)
        {
            return string.Join(",", entries.Select(e => e.Name + " " + e.Priority + "/" + e.Weight).ToArray());
        }

        static string Describe(Group group)
        {
            return group.Name + " [" + string.Join(";", group.Countries.ToArray()) + "] " + Describe(group.Providers);
        }

        [TestCase("en-US", "us")]
        [TestCase("de_DE", "de")]
        [TestCase(" PT-br ", "br")]
        [TestCase("en", "")]
        [TestCase("a-b-c", "")]
        [TestCase("", "")]
        [TestCase(null, "")]
        public void TheCountryIsTheSecondOfTwoParts(string locale, string country)
        {
            Assert.AreEqual(country, ScreenAdGroups.CountryOf(locale));
        }

        [TestCase("{}")]
        [TestCase(null)]
        [TestCase("{\"ad_groups\":\"\"}")]
        public void WithoutARemoteListEveryCountryGetsTheDefaultGroup(string json)
        {
            AdTestSupport.UseRemoteSettings(json);
            List<Group> groups = ScreenAdGroups.LoadGroups();
            Assert.AreEqual(new[] { "default [] Chartboost 1/100,InMobi 2/100" }, groups.Select(Describe).ToArray());
            List<ScreenAdProviderEntry> entries = ScreenAdGroups.GetEntries("en-US", true);
            Assert.AreEqual("Chartboost 1/100,InMobi 2/100", Describe(entries));
            Assert.AreSame(ScreenAdGroups.Current[0].Providers, entries, "the group's own list");
            Assert.AreSame(entries, ScreenAdGroups.GetEntries("en", false));
        }

        [Test]
        public void ARemoteGroupOfTheDefaultsNameTakesTheBuiltInTermsAndAnotherOnlyItsRemoteOnes()
        {
            AdTestSupport.UseRemoteSettings("{\"ad_groups\":\" eu ;default\",\"ad_groups.eu.countries\":\"DE; fr\"," +
                "\"ad_groups.eu.InMobi.priority\":1,\"ad_groups.eu.InMobi.weight\":50," +
                "\"ad_groups.default.Chartboost.weight\":300}");
            Assert.AreEqual(new[] { "eu [de;fr] InMobi 1/50,Chartboost 2147483647/0",
                "default [] InMobi 2/100,Chartboost 1/300" }, ScreenAdGroups.LoadGroups().Select(Describe).ToArray());
            Assert.AreEqual("InMobi 1/50,Chartboost 2147483647/0", Describe(ScreenAdGroups.GetEntries("de_DE", true)));
            Assert.AreEqual("InMobi 2/100,Chartboost 1/300", Describe(ScreenAdGroups.GetEntries("en-US", false)));
            Assert.AreEqual("InMobi 2/100,Chartboost 1/300", Describe(ScreenAdGroups.GetEntries("en", false)));
        }

        [Test]
        public void AnUnknownGroupWithoutRemoteTermsOffersNothingUsable()
        {
            AdTestSupport.UseRemoteSettings("{\"ad_groups\":\"asia\"}");
            Assert.AreEqual(new[] { "asia [] InMobi 2147483647/0,Chartboost 2147483647/0" },
                ScreenAdGroups.LoadGroups().Select(Describe).ToArray());
        }

        [Test]
        public void ACountryInTwoGroupsIsServedByTheFirst()
        {
            AdTestSupport.UseRemoteSettings("{\"ad_groups\":\"a;b;default\",\"ad_groups.a.countries\":\"us\"," +
                "\"ad_groups.b.countries\":\"us;ca\",\"ad_groups.a.InMobi.weight\":1,\"ad_groups.b.InMobi.weight\":2}");
            Assert.AreEqual("InMobi 2147483647/1,Chartboost 2147483647/0", Describe(ScreenAdGroups.GetEntries("en-US", true)));
            Assert.AreEqual("InMobi 2147483647/2,Chartboost 2147483647/0", Describe(ScreenAdGroups.GetEntries("fr-CA", false)));
        }

        [Test]
        public void WithoutADefaultGroupAnUnlistedCountryGetsNoProviders()
        {
            AdTestSupport.UseRemoteSettings("{\"ad_groups\":\"eu\",\"ad_groups.eu.countries\":\"de\"," +
                "\"ad_groups.eu.Chartboost.weight\":10}");
            Assert.AreEqual("InMobi 2147483647/0,Chartboost 2147483647/10", Describe(ScreenAdGroups.GetEntries("de-DE", true)));
            Assert.AreEqual(0, ScreenAdGroups.GetEntries("en-US", false).Count);
            Assert.AreEqual(0, ScreenAdGroups.GetEntries("en", false).Count);
        }

        [Test]
        public void TheGroupsAreLoadedAgainOnlyWhenAskedOrEmpty()
        {
            AdTestSupport.UseRemoteSettings("{\"ad_groups\":\"asia\"}");
            Assert.AreEqual("Chartboost 1/100,InMobi 2/100", Describe(ScreenAdGroups.GetEntries("en", false)),
                "the groups of the set-up are kept");
            Assert.AreEqual(0, ScreenAdGroups.GetEntries("en", true).Count, "reloaded: no group has the default name");
            AdTestSupport.UseRemoteSettings(null);
            Assert.AreEqual(0, ScreenAdGroups.GetEntries("en", false).Count, "the remote groups are kept");
            Assert.AreEqual("Chartboost 1/100,InMobi 2/100", Describe(ScreenAdGroups.GetEntries("en", true)));
        }

        [Test]
        public void ThePlacementTableHoldsTwoKindsAndEmptyEntriesBeyond()
        {
            ScreenAdPlacement none = ScreenAdPlacements.Get(ScreenAdPlacementKind.None);
            ScreenAdPlacement first = ScreenAdPlacements.Get(ScreenAdPlacementKind.Interstitial);
            Assert.AreEqual(ScreenAdPlacementKind.None, none.Kind);
            Assert.IsFalse(none.DefaultEnabled);
            Assert.AreEqual(ScreenAdPlacementKind.Interstitial, first.Kind);
            Assert.IsTrue(first.DefaultEnabled);
            Assert.AreEqual(0, first.DefaultInterval);
            Assert.IsTrue(ScreenAdPlacements.Count > 2);
            for (int kind = 2; kind < ScreenAdPlacements.Count + 2; ++kind)
            {
                ScreenAdPlacement empty = ScreenAdPlacements.Get((ScreenAdPlacementKind)kind);
                Assert.AreEqual(ScreenAdPlacementKind.None, empty.Kind, "kind " + kind);
                Assert.IsFalse(empty.DefaultEnabled);
            }
        }

        [Test]
        public void SetLastShownChangesTheTableEntryOfTheKindAndGetHandsOutCopies()
        {
            ScreenAdPlacement before = ScreenAdPlacements.Get(ScreenAdPlacementKind.Interstitial);
            try
            {
                ScreenAdPlacement copy = ScreenAdPlacements.Get(ScreenAdPlacementKind.Interstitial);
                copy.DefaultInterval = 99;
                System.DateTime time = new System.DateTime(2026, 12, 29, 10, 0, 0);
                ScreenAdPlacement updated = ScreenAdPlacements.SetLastShown(copy, time);
                Assert.AreEqual(time, updated.LastShown);
                Assert.AreEqual(0, updated.DefaultInterval, "only the time is taken");
                Assert.AreEqual(time, ScreenAdPlacements.Get(ScreenAdPlacementKind.Interstitial).LastShown);
                Assert.AreEqual(0, ScreenAdPlacements.Get(ScreenAdPlacementKind.Interstitial).DefaultInterval);
            }
            finally
            {
                ScreenAdPlacements.SetLastShown(before, before.LastShown);
            }
        }
    }
}
