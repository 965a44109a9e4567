using System;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Social;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // A social user with a name and a picture.
    public class FakeSocialUser : IUser
    {
        public string Id { get; set; }
        public string Name { get; set; }
        public Texture2D Picture { get; set; }
        public DateTime PictureTime { get; set; }
        public Gender Gender { get; set; }
        public bool IsAppUser { get; set; }
        public bool IsLocalUser { get; set; }
    }

    // A social manager with a friend list and, optionally, a signed-in user.
    public class FakeSocialManager : AbstractSocialManager
    {
        public IUser SignedIn;

        public override IUser LocalUser
        {
            get { return SignedIn; }
        }

        public override void LogIn(Action<ServerLogInStatus, string> callback) { }
        public override bool IsLoggedIn { get { return SignedIn != null; } }
        public override void LogOut() { }
        public override void ResumeSession() { }
        public override void GetFriends(Action<ServerLogInState, List<Friend>> callback) { callback(State, Friends); }
        public override void Reset() { }

        public void Add(Friend friend)
        {
            friends.Add(friend);
        }

        static readonly FieldInfo InstanceField =
            typeof(AbstractSocialManager).GetField("instance", BindingFlags.NonPublic | BindingFlags.Static);

        // Makes the manager the process's; the one before comes back with the returned action.
        public static Action Install(AbstractSocialManager manager)
        {
            object before = InstanceField.GetValue(null);
            InstanceField.SetValue(null, manager);
            return delegate { InstanceField.SetValue(null, before); };
        }
    }

    public class ConfiguredProbe : ConfigurableBehaviourBase
    {
    }

    [TestFixture]
    public class ChallengeOpponentTests
    {
        FakeSocialManager social;
        Action restore;
        Texture2D picture;

        [SetUp]
        public void Install()
        {
            social = new FakeSocialManager();
            restore = FakeSocialManager.Install(social);
            picture = new Texture2D(2, 2);
            social.Add(new Friend(new FakeSocialUser { Id = "fb1", Name = "Rin Tal", Picture = picture }, "u1"));
            social.Add(new Friend(new FakeSocialUser { Id = "fb2", Name = "Second" }, "u1"));
            social.Add(new Friend("u2", "fb3"));
            social.Add(new Friend(new FakeSocialUser { Id = "fb4", Name = "Reserved Friend", Picture = picture },
                TutorialChallengeManager.TutorialOpponentId));
        }

        [TearDown]
        public void Restore()
        {
            restore();
            if (picture != null)
                NerraEngine.Object.DestroyImmediate(picture);
        }

        [Test]
        public void TheStockPicturesComeFromTheResources()
        {
            Assert.IsTrue(social.DefaultPicture != null);
            Assert.IsTrue(social.ReservedUserPicture != null);
            Assert.AreNotEqual(social.DefaultPicture.GetInstanceID(), social.ReservedUserPicture.GetInstanceID());
        }

        [TestCase("u9", "mira ö", "MIRA Ö")]
        [TestCase("u1", "whoever", "RIN TAL")]
        [TestCase("u2", "Kai", "")]
        [TestCase("", "kai", "KAI")]
        [TestCase(null, "kai", "KAI")]
        [TestCase("u9", null, "")]
        public void NamesComeFromTheFriendListFirst(string userId, string name, string shown)
        {
            ChallengeOpponent opponent = new ChallengeOpponent(userId, name, 3);
            Assert.AreEqual(name == null ? "" : name.ToUpper(), opponent.displayName);
            Assert.AreEqual(shown, opponent.GetDisplayName());
            Assert.AreEqual(3, opponent.value);
        }

        [Test]
        public void TheReservedIdGivesTheReservedPictureBeforeAFriendsOwn()
        {
            ChallengeOpponent opponent = new ChallengeOpponent(TutorialChallengeManager.TutorialOpponentId, "x", 0);
            Assert.AreSame(social.ReservedUserPicture, opponent.GetAvatar());
            Assert.IsNotNull(opponent.FindFriend());
        }

        [Test]
        public void AFriendsPictureWhileItExistsElseTheDefault()
        {
            ChallengeOpponent friend = new ChallengeOpponent("u1", "x", 0);
            Assert.AreSame(picture, friend.GetAvatar());
            Assert.AreSame(social.DefaultPicture, new ChallengeOpponent("u2", "x", 0).GetAvatar(), "a friend without user");
            Assert.AreSame(social.DefaultPicture, new ChallengeOpponent("u9", "x", 0).GetAvatar(), "no friend");
            NerraEngine.Object.DestroyImmediate(picture);
            Assert.AreSame(social.DefaultPicture, friend.GetAvatar(), "a destroyed picture");
            picture = null;
        }

        [Test]
        public void AProfileShowsTheSignedInUserElseItsOwnName()
        {
            UserInformation user = new UserInformation("id", "s", "Fallback", 0, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 0, null, false);
            Assert.AreEqual("Fallback", user.GetDisplayName());
            Assert.AreSame(social.DefaultPicture, user.GetAvatar());
            Assert.IsNull(user.GetSocialUser());
            FakeSocialUser signedIn = new FakeSocialUser { Name = "Me", Picture = picture, IsLocalUser = true };
            social.SignedIn = signedIn;
            Assert.AreEqual("Me", user.GetDisplayName());
            Assert.AreSame(picture, user.GetAvatar());
            Assert.AreSame(signedIn, user.GetSocialUser());
        }

        [Test]
        public void BeforeALogInNobodyIsSignedIn()
        {
            Action back = FakeSocialManager.Install(null);
            AbstractSocialManager made = null;
            try
            {
                made = AbstractSocialManager.Instance;
                Assert.IsInstanceOf<FacebookSocialManager>(made);
                Assert.AreEqual(AbstractSocialManager.ServerLogInState.LoggedOut, made.State);
                Assert.AreSame(made, AbstractSocialManager.Instance);
                Assert.IsNull(made.LocalUser);
                Assert.IsNull(made.GetFriend("u1"));
                Assert.AreEqual(0, made.Friends.Count);
            }
            finally
            {
                // Its friend manager would go on hearing of every later session.
                if (made != null)
                    ((FacebookSocialManager)made).FriendManager.Dispose();
                back();
            }
        }

        [Test]
        public void FriendLookup()
        {
            social.Add(new Friend((string)null, null));
            Assert.IsNull(social.GetFriend(""), "an empty id, although an entry has one");
            Assert.IsNull(social.GetFriend(null));
            Assert.AreEqual("RIN TAL", social.GetFriend("u1").DisplayName, "the earlier of two");
            Assert.AreEqual("fb1", social.GetFriend("u1").SocialId);
            List<Friend> copy = social.Friends;
            copy.Clear();
            Assert.AreEqual(5, social.Friends.Count);
        }
    }

    [TestFixture]
    public class RankTitleAndSwipeTests
    {
        List<RankBracket> brackets;
        int points, steps, tiers;
        UserInformation user;

        [SetUp]
        public void Keep()
        {
            brackets = CharacterDatabase.RankBrackets;
            points = CharacterDatabase.PointsPerStep;
            steps = CharacterDatabase.StepsPerTier;
            tiers = CharacterDatabase.TiersPerCycle;
            user = UserManager.CurrentUser;
            CharacterDatabase.RankBrackets = new List<RankBracket>
                { new RankBracket(0, 0, 0), new RankBracket(100, 1, 0), new RankBracket(300, 2, 0), new RankBracket(600, 3, 0) };
            CharacterDatabase.PointsPerStep = 4;
            CharacterDatabase.StepsPerTier = 3;
            CharacterDatabase.TiersPerCycle = 2;
        }

        [TearDown]
        public void Restore()
        {
            CharacterDatabase.RankBrackets = brackets;
            CharacterDatabase.PointsPerStep = points;
            CharacterDatabase.StepsPerTier = steps;
            CharacterDatabase.TiersPerCycle = tiers;
            UserManager.CurrentUser = user;
            TestGraphics.SetScreenDpiKnown(true);
        }

        static UserInformation CurrentWith(int rankPoints)
        {
            UserInformation current = new UserInformation("id", "s", "f", 0, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(rankPoints, 0), 0, null, false);
            UserManager.CurrentUser = current;
            return current;
        }

        [Test]
        public void AtTier0TheLeagueOfTheCurrentUsersRank()
        {
            // 610 is past the list: the first bracket beyond it, 600 + 4 * (3 + 1 - 2), is tier 0 of cycle 1.
            CurrentWith(610);
            Assert.AreEqual(1, UserManager.CurrentUser.rank.GetCurrentRank().Cycle);
            RankData mine = new RankData(30, 0);
            Assert.AreEqual(0, mine.GetCurrentRank().Tier);
            Assert.AreEqual(string.Format(LocalizedText.Get(TextId.LeagueBronze), string.Empty), mine.GetRankTitle());
        }

        [Test]
        public void AtTier2TheBeltOfTheStep()
        {
            CurrentWith(0);
            // span 300 in 4 steps of 75; 50 points in: 4 steps left; step 4 * 2 + 3 - 4 + 1 = 8; belt 8 / 4 = 2.
            RankData mine = new RankData(350, 0);
            Assert.AreEqual(2, mine.GetCurrentRank().Tier);
            Assert.AreEqual(8, mine.GetStepNumber());
            Assert.AreEqual(LocalizedText.Get(TextId.BeltOrange), mine.GetRankTitle());
        }

        [Test]
        public void TheScreenIsReadOnceAndZeroCountsAs108()
        {
            TouchSwipe known = new TouchSwipe();
            Assert.AreEqual(TouchSwipe.UnreadDpi, known.dpi);
            Assert.AreEqual(160.0f, Screen.dpi, "the headless player's screen");
            Assert.AreEqual(160.0f, known.GetDpi());
            TestGraphics.SetScreenDpiKnown(false);
            Assert.AreEqual(0.0f, Screen.dpi);
            Assert.AreEqual(160.0f, known.GetDpi(), "not read again");
            Assert.AreEqual(108.0f, new TouchSwipe().GetDpi());
        }

        // screen knows its dpi, preset dpi (0: none), move in pixels, swipe
        [TestCase(false, 0.0f, 22.0f, true)]
        [TestCase(false, 0.0f, 21.0f, false)]
        [TestCase(true, 0.0f, 32.0f, true)]
        [TestCase(true, 0.0f, 31.0f, false)]
        [TestCase(true, 326.0f, 90.0f, true)]
        [TestCase(true, 326.0f, 89.0f, false)]
        [TestCase(true, 300.0f, 60.0f, true)]
        [TestCase(true, 300.0f, 59.0f, false)]
        [TestCase(true, 301.0f, 60.0f, false)]
        [TestCase(false, 0.0f, float.NaN, false)]
        public void Swipes(bool screenKnows, float dpi, float pixels, bool expected)
        {
            TestGraphics.SetScreenDpiKnown(screenKnows);
            TouchSwipe swipe = new TouchSwipe();
            if (dpi != 0.0f)
                swipe.dpi = dpi;
            swipe.startPosition = new Vector2(100.0f, 50.0f);
            // Diagonal moves measure the length, not one axis.
            swipe.currentPosition = new Vector2(100.0f + pixels * 0.6f, 50.0f - pixels * 0.8f);
            Assert.AreEqual(expected, swipe.IsSwipe());
            float read = screenKnows ? 160.0f : 108.0f;
            Assert.AreEqual(dpi != 0.0f ? dpi : read, swipe.dpi, "a preset value is not read");
        }

        [Test]
        public void AConfigurableBehavioursDefaults()
        {
            GameObject holder = TestHost.AddScriptObject("Configured", typeof(ConfiguredProbe));
            try
            {
                ConfiguredProbe probe = (ConfiguredProbe)holder.GetComponent(typeof(ConfiguredProbe));
                Assert.AreEqual(300, probe.intValue);
                Assert.AreEqual(new Vector3(0, 0, 0), probe.firstVector);
                Assert.AreEqual(new Vector3(1, 1, 1), probe.secondVector);
                Assert.AreEqual(new Color(0, 0, 0, 1), probe.colourValue);
                Assert.IsTrue(probe.referenceValue == null);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }
    }
}
