using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins.Facebook;
using Vintar.Social;

namespace Nerra.Tests.Scripts.Hosted.Bridges
{
    public class ProbeUser : IUser
    {
        public string Id { get; set; }
        public string Name { get; set; }
        public Texture2D Picture { get; set; }
        public DateTime PictureTime { get; set; }
        public Gender Gender { get; set; }
        public bool IsAppUser { get; set; }
        public bool IsLocalUser { get; set; }
    }

    public class DerivedProbeUser : ProbeUser
    {
    }

    // The base's protected steps, reachable.
    public class ProbeFriendManager : FriendManager<ProbeUser>
    {
        public void Set(FriendManagerState state, FriendManagerError error) { SetState(state, error); }
        public bool Needs(IUser user) { return NeedsPicture(user); }
        public GameObject RelayObject { get { return stateRelay != null ? stateRelay.gameObject : null; } }
    }

    [TestFixture]
    public class FriendManagerBaseTests
    {
        ProbeFriendManager manager;
        List<FriendManagerStateChangedEventArgs> raised;

        [SetUp]
        public void SetUp()
        {
            manager = new ProbeFriendManager();
            raised = new List<FriendManagerStateChangedEventArgs>();
            manager.StateChanged += (sender, args) =>
            {
                Assert.AreSame(manager, sender);
                raised.Add(args);
            };
        }

        [TearDown]
        public void TearDown()
        {
            manager.Dispose();
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        [Test]
        public void DefaultsAndTheHiddenRelayObjectNamedAfterTheClass()
        {
            Assert.IsTrue(manager.AppUsersOnly);
            Assert.IsTrue(manager.RefreshOnSessionChange);
            Assert.IsFalse(manager.LoadPicturesAfterRefresh);
            Assert.AreEqual(50, manager.PictureWidth);
            Assert.AreEqual(50, manager.PictureHeight);
            Assert.AreEqual(3600f, manager.PictureMaxAge);
            Assert.AreEqual(0, manager.FriendLimit);
            Assert.AreEqual(FriendManagerState.None, manager.State);
            Assert.IsNull(manager.FriendsView, "no list before the first load");
            Assert.AreEqual("ProbeFriendManager", manager.RelayObject.name);
            Assert.AreEqual(13, TestHost.HideFlagsOf(manager.RelayObject));
            Assert.IsNotNull(manager.RelayObject.GetComponent<Vintar.Common.DualStateBehaviour>());
            Assert.IsTrue(manager.IsOwnUser(new ProbeUser()));
            Assert.IsFalse(manager.IsOwnUser(new DerivedProbeUser()), "a derived class does not count");
            Assert.IsFalse(manager.IsOwnUser(null));
        }

        [Test]
        public void SetStateStoresTheErrorAlwaysAndRaisesOnlyOnAChange()
        {
            FriendManagerError first = new FriendManagerError { Message = "first" };
            manager.Set(FriendManagerState.Loading, first);
            Assert.AreEqual(1, raised.Count);
            FriendManagerError second = new FriendManagerError { Message = "second" };
            manager.Set(FriendManagerState.Loading, second);
            Assert.AreEqual(1, raised.Count, "the same state again raises nothing");
            Assert.AreSame(second, manager.Error);
            FriendManagerError third = new FriendManagerError { Message = "third" };
            manager.Set(FriendManagerState.Ready, third);
            Assert.AreEqual(2, raised.Count);
            Assert.AreEqual(FriendManagerState.Loading, raised[1].PreviousState);
            Assert.AreEqual(FriendManagerState.Ready, raised[1].State);
            Assert.AreSame(third, raised[1].Error);
        }

        [Test]
        public void APictureIsNeededWhenMissingOrOlderThanTheMaximumAge()
        {
            Texture2D picture = new Texture2D(2, 2);
            Assert.IsTrue(manager.Needs(new ProbeUser { PictureTime = DateTime.Now }));
            Assert.IsFalse(manager.Needs(new ProbeUser { Picture = picture, PictureTime = DateTime.Now.AddSeconds(-3599) }));
            Assert.IsTrue(manager.Needs(new ProbeUser { Picture = picture, PictureTime = DateTime.Now.AddSeconds(-3601) }));
            NerraEngine.Object.DestroyImmediate(picture);
            Assert.IsTrue(manager.Needs(new ProbeUser { Picture = picture, PictureTime = DateTime.Now }), "a destroyed picture is none");
        }

        [Test]
        public void DisposingTwiceDestroysTheRelayOnceAndSilencesTheManager()
        {
            GameObject relay = manager.RelayObject;
            manager.Dispose();
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(relay == null);
            TestHost.BeginLogCapture();
            manager.Dispose();
            string[] log = TestHost.EndLogCapture();
            CollectionAssert.IsEmpty(log);
            manager.Set(FriendManagerState.Error, null);
            CollectionAssert.IsEmpty(raised);
        }
    }

    // The social-network friend manager over the stand-in session and a graph stand-in on 127.0.0.1.
    [TestFixture]
    public class FacebookFriendManagerTests
    {
        const string MeTarget = "/me?fields=id%2Cname%2Cfirst_name%2Cgender";
        const string FriendsTarget = "/me/friends?fields=id%2Cname%2Cfirst_name%2Cgender%2Cinstalled&limit=5000";
        FacebookFriendManager manager;
        List<string> states;
        string graph;

        [SetUp]
        public void SetUp()
        {
            SocialStandIn.Reset();
            graph = SocialStandIn.ServeGraph(MeTarget, 200, "{\"id\":\"1\",\"name\":\"Me\",\"first_name\":\"M\",\"gender\":\"FEMALE\"}");
            ServeFriends("{\"data\":[{\"id\":\"a\",\"name\":\"Ann\",\"installed\":true},{\"id\":\"b\",\"name\":\"Bo\"}," +
                "{\"id\":\"c\",\"name\":\"Cy\",\"installed\":true,\"gender\":\"Male\"},{\"name\":\"no id\",\"installed\":true},7]}");
            states = new List<string>();
        }

        [TearDown]
        public void TearDown()
        {
            if (manager != null)
                manager.Dispose();
            manager = null;
            SocialStandIn.Settle();
            SocialStandIn.ForgetScriptSession();
            TestSocial.Reset();
        }

        static void ServeFriends(string body)
        {
            SocialStandIn.ServeGraph(FriendsTarget, 200, body);
        }

        FacebookFriendManager Make()
        {
            manager = new FacebookFriendManager();
            manager.GraphAddress = graph;
            manager.StateChanged += (sender, args) => states.Add(args.State.ToString());
            return manager;
        }

        // An open session and a started manager whose first refresh has ended.
        FacebookFriendManager StartReady()
        {
            SocialStandIn.OpenGranted();
            Make().Start();
            SocialStandIn.Settle();
            Assert.AreEqual(FriendManagerState.Ready, manager.State);
            return manager;
        }

        static string[] Since(int first)
        {
            return TestWeb.RequestTargets().Skip(first).ToArray();
        }

        static byte[] Png(int width, int height)
        {
            byte[] rgba = new byte[width * height * 4];
            for (int i = 0; i < rgba.Length; ++i)
                rgba[i] = (byte)(i * 7);
            return TestImages.EncodePNG(rgba, width, height);
        }

        [Test]
        public void StartingLoadsTheProfileAndTheFriendsWhoPlayInAnswerOrder()
        {
            StartReady();
            CollectionAssert.AreEqual(new[] { "Loading", "Ready" }, states);
            Assert.AreEqual(5000, manager.FriendLimit);
            Assert.AreEqual(10f, manager.RequestTimeout);
            FacebookFriendManager.User me = manager.LocalUser;
            Assert.AreEqual("1", me.Id);
            Assert.AreEqual("M", me.AltName);
            Assert.AreEqual(Gender.Female, me.Gender);
            Assert.IsTrue(me.IsLocalUser);
            Assert.IsTrue(me.IsAppUser);
            CollectionAssert.AreEqual(new[] { "a", "c" }, manager.Friends.Select(f => f.Id).ToArray());
            Assert.AreEqual(Gender.Male, manager.Friends[1].Gender);
            Assert.IsFalse(manager.Friends[0].IsLocalUser);
            Assert.Throws<NotSupportedException>(() => ((IList<FacebookFriendManager.User>)manager.FriendsView).Add(me));
            Assert.Throws<InvalidOperationException>(() => manager.Start());
            Assert.AreEqual("Facebook", manager.ProviderName);
        }

        [Test]
        public void WithoutAppUsersOnlyAFriendWithoutTheKeyIsKeptAsNoAppUser()
        {
            SocialStandIn.OpenGranted();
            Make().AppUsersOnly = false;
            manager.Start();
            SocialStandIn.Settle();
            CollectionAssert.AreEqual(new[] { "a", "b", "c" }, manager.Friends.Select(f => f.Id).ToArray());
            Assert.IsFalse(manager.Friends[1].IsAppUser);
            Assert.IsTrue(manager.Friends[0].IsAppUser);
        }

        [Test]
        public void ARefreshAskedThreeTimesInAFrameRunsOnceAndOnceMore()
        {
            StartReady();
            int first = TestWeb.RequestTargets().Length;
            manager.Refresh();
            manager.Refresh();
            manager.Refresh();
            SocialStandIn.Settle();
            SocialStandIn.Settle();
            CollectionAssert.AreEqual(new[] { MeTarget, FriendsTarget, MeTarget, FriendsTarget }, Since(first));
            Assert.AreEqual(FriendManagerState.Ready, manager.State);
        }

        [Test]
        public void TheSameLocalUserKeepsPictureAndFriendsUntilTheFriendAnswerAndANewOneClearsThemAtOnce()
        {
            StartReady();
            Texture2D picture = new Texture2D(4, 4);
            DateTime time = DateTime.Now.AddMinutes(-5);
            manager.LocalUser.Picture = picture;
            manager.LocalUser.PictureTime = time;
            List<FacebookFriendManager.User> before = manager.Friends;
            manager.Friends[0].Picture = picture;

            manager.Refresh();
            Assert.IsTrue(TestSocial.RunUntilIdle());
            SocialStandIn.Frame();
            Assert.AreEqual(FriendManagerState.Loading, manager.State, "the friend answer is still to come");
            Assert.AreSame(picture, manager.LocalUser.Picture);
            Assert.AreEqual(time, manager.LocalUser.PictureTime);
            Assert.AreSame(before, manager.Friends);
            SocialStandIn.Settle();
            Assert.AreNotSame(before, manager.Friends);
            Assert.AreSame(picture, manager.Friends[0].Picture, "a friend keeps its picture by id");
            Assert.IsNull(manager.Friends[1].Picture);

            SocialStandIn.ServeGraph(MeTarget, 200, "{\"id\":\"2\",\"name\":\"Other\"}");
            manager.Refresh();
            Assert.IsTrue(TestSocial.RunUntilIdle());
            SocialStandIn.Frame();
            Assert.IsNull(manager.Friends, "another player: the list goes at once");
            Assert.IsNull(manager.LocalUser.Picture);
            SocialStandIn.Settle();
            Assert.AreEqual(FriendManagerState.Ready, manager.State);

            // No user in the answer: the list goes and the refresh fails.
            SocialStandIn.ServeGraph(MeTarget, 200, "{\"name\":\"nobody\"}");
            TestHost.BeginLogCapture();
            manager.Refresh();
            SocialStandIn.Settle();
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(FriendManagerState.Error, manager.State);
            Assert.IsNull(manager.Friends);
            Assert.IsNull(manager.LocalUser);
            Assert.IsTrue(log.Any(line => line.Contains("FacebookFriendManager: a profile without an id was dropped")));
        }

        [Test]
        public void LostFocusStopsTheTimeOutAndTenFocusedSecondsFailTheRefreshIgnoringALateAnswer()
        {
            StartReady();
            SocialStandIn.ServeGraph(MeTarget, 200, "{\"id\":\"9\",\"name\":\"Late\"}");
            manager.Refresh();
            TestShell.ResignActive();
            TestHost.DrivenFrameLoop(300, 0.1f);
            TestShell.BecomeActive();
            TestHost.DrivenFrameLoop(98, 0.1f);
            Assert.AreEqual(FriendManagerState.Loading, manager.State, "unfocused time does not count");
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(4, 0.1f);
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(FriendManagerState.Error, manager.State);
            Assert.IsNull(manager.Error, "no session error was recorded");
            Assert.AreEqual(1, log.Count(line => line.Contains("FacebookFriendManager: the refresh timed out")));
            SocialStandIn.Settle();
            Assert.AreEqual("1", manager.LocalUser.Id, "the late answer changes nothing");
            Assert.AreEqual(FriendManagerState.Error, manager.State);
        }

        [Test]
        public void AFriendAnswerWithoutDataOrAnAuthenticationErrorFails()
        {
            StartReady();
            ServeFriends("{\"friends\":[]}");
            TestHost.BeginLogCapture();
            manager.Refresh();
            SocialStandIn.Settle();
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(FriendManagerState.Error, manager.State);
            Assert.AreEqual(1, log.Count(line => line.Contains("FacebookFriendManager: the friend answer has no friend list")));

            // A graph error the session classes as needing a new log-in.
            SocialStandIn.ServeGraph(MeTarget, 400, "{\"error\":{\"message\":\"" + FacebookSession.ReopenMessage + "\"}}");
            manager.Refresh();
            SocialStandIn.Settle();
            Assert.AreEqual(FriendManagerState.AuthenticationError, manager.State);
            Assert.AreEqual(FacebookSession.ReopenMessage, manager.Error.UserMessage);
        }

        [Test]
        public void SessionChangesRefreshAndAClosedSessionLogsOut()
        {
            SocialStandIn.OpenGranted();
            Make().RefreshOnSessionChange = false;
            manager.Start();
            Assert.AreEqual(FriendManagerState.None, manager.State, "open, but no refresh asked for");
            manager.RefreshOnSessionChange = true;
            FacebookSession.ActiveSession.Close(false);
            SocialStandIn.Settle();
            Assert.AreEqual(FriendManagerState.LoggedOut, manager.State);
            Assert.IsNull(manager.LocalUser);
        }

        [Test]
        public void OnAnUnsupportedSystemStartingFailsWithTheReason()
        {
            TestSocial.SetSystemVersion("4.3");
            TestHost.BeginLogCapture();
            Make().Start();
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(FriendManagerState.Error, manager.State);
            Assert.AreEqual(FacebookFriendManager.UnsupportedText, manager.Error.Message);
            Assert.AreEqual(1, log.Count(line => line.Contains(FacebookFriendManager.UnsupportedText)));
        }

        [Test]
        public void AnIdIsEscapedInThePictureAddressAndA404KeepsTheOldPicture()
        {
            ServeFriends("{\"data\":[{\"id\":\"a/../b?x\",\"name\":\"Odd\",\"installed\":true}]}");
            StartReady();
            SocialStandIn.ServeGraph("/a%2F..%2Fb%3Fx/picture?width=50&height=50", 200, Png(6, 5));
            List<IUser> changed = new List<IUser>();
            manager.UserChanged += (sender, args) => changed.Add(args.User);
            FacebookFriendManager.User odd = manager.Friends[0];
            manager.LoadPictures(new IUser[] { odd });
            Assert.IsTrue(manager.IsLoadingPictures);
            SocialStandIn.Settle();
            Assert.IsFalse(manager.IsLoadingPictures);
            Assert.IsNotNull(odd.Picture);
            Assert.AreEqual(6, odd.Picture.width);
            Assert.AreEqual(5, odd.Picture.height);
            CollectionAssert.AreEqual(new IUser[] { odd }, changed);

            Texture2D kept = odd.Picture;
            odd.PictureTime = DateTime.Now.AddHours(-2);
            SocialStandIn.ServeGraph("/a%2F..%2Fb%3Fx/picture?width=50&height=50", 404, "gone");
            manager.LoadPictures(null);
            SocialStandIn.Settle();
            Assert.AreSame(kept, odd.Picture);

            // Without a graph address nothing is fetched and the callback hears null.
            manager.GraphAddress = "";
            int first = TestWeb.RequestTargets().Length;
            List<Texture2D> answered = new List<Texture2D> { new Texture2D(1, 1) };
            Assert.IsTrue(manager.LoadPicture(odd, 10, 10, (user, texture) => answered[0] = texture));
            Assert.IsFalse(manager.LoadPicture(odd, 10, 10, null));
            Assert.IsFalse(manager.LoadPicture(new ProbeUser { Id = "p" }, 10, 10, (user, texture) => { }));
            SocialStandIn.Settle();
            Assert.IsNull(answered[0]);
            CollectionAssert.IsEmpty(Since(first));
        }

        [Test]
        public void ThePictureAddressJoinsTheGraphAddressWithOneSlash()
        {
            Make();
            FacebookFriendManager.User user = new FacebookFriendManager.User { Id = "a" };
            foreach (string address in new[] { "http://graph.test/v2", "http://graph.test/v2/", "http://graph.test/v2//" })
            {
                manager.GraphAddress = address;
                Assert.AreEqual("http://graph.test/v2/a/picture?width=50&height=40", manager.PictureUrl(user, 50, 40), address);
            }
            manager.GraphAddress = "http://graph.test";
            Assert.AreEqual("http://graph.test/a/picture?width=1&height=2", manager.PictureUrl(user, 1, 2));
        }

        [Test]
        public void ASecondPictureRunStopsTheFirstAfterItsCurrentPicture()
        {
            ServeFriends("{\"data\":[{\"id\":\"f1\",\"installed\":true},{\"id\":\"f2\",\"installed\":true},{\"id\":\"f3\",\"installed\":true}]}");
            StartReady();
            foreach (string id in new[] { "f1", "f2", "f3" })
                SocialStandIn.ServeGraph("/" + id + "/picture?width=50&height=50", 200, Png(3, 3));
            int first = TestWeb.RequestTargets().Length;
            manager.LoadPictures(manager.Friends.Cast<IUser>());
            manager.LoadPictures(manager.Friends.Cast<IUser>());
            bool clearedEarly = false;
            for (int frame = 0; frame < 20; ++frame)
            {
                Assert.IsTrue(TestSocial.RunUntilIdle());
                SocialStandIn.Frame();
                if (!manager.IsLoadingPictures && manager.Friends.Any(f => f.Picture == null))
                    clearedEarly = true;
            }
            Assert.IsFalse(clearedEarly, "the flag clears only at the newer run's end");
            Assert.IsFalse(manager.IsLoadingPictures);
            string[] fetched = Since(first);
            Assert.AreEqual(2, fetched.Count(t => t.StartsWith("/f1/")), string.Join(" ", fetched));
            Assert.AreEqual(1, fetched.Count(t => t.StartsWith("/f2/")), string.Join(" ", fetched));
            Assert.AreEqual(1, fetched.Count(t => t.StartsWith("/f3/")), string.Join(" ", fetched));
            Assert.IsTrue(manager.Friends.All(f => f.Picture != null && f.Picture.width == 3));
        }

        [Test]
        public void UserRecordsAreEqualByValueOfExactlyTheirClass()
        {
            Texture2D picture = new Texture2D(2, 2);
            DateTime time = new DateTime(2020, 1, 2, 3, 4, 5);
            Func<FacebookFriendManager.User> make = () => new FacebookFriendManager.User
            {
                Id = "1", Name = "N", AltName = "A", Gender = Gender.Male, IsAppUser = true, PictureTime = time, Picture = picture,
            };
            FacebookFriendManager.User a = make(), b = make();
            Assert.AreEqual(a, b);
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode());
            b.Name = "other";
            Assert.AreNotEqual(a, b);
            b = make();
            b.IsLocalUser = true;
            Assert.AreNotEqual(a, b);
            b = make();
            b.Picture = null;
            Assert.AreNotEqual(a, b);
            NerraEngine.Object.DestroyImmediate(picture);
            Assert.AreEqual(a, b, "a destroyed picture equals none");
            Assert.IsFalse(a.Equals(new ProbeUser { Id = "1" }));
        }
    }
}
