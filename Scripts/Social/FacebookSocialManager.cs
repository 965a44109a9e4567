using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Facebook;
using Vintar.Plugins.Flurry;
using Vintar.Social;

// The social manager over the social network: logs the player in to the game's server with the network's
// account, keeps the friends who play with their game user ids (cached in the save store) and turns the
// friend manager's news into the log-in state and events. Main thread only.
public partial class FacebookSocialManager : AbstractSocialManager
{
    public const string AppIdSetting = "SocialAppId";
    public const string PermissionsSetting = "SocialPermissions";
    public const int FriendCacheSlot = (int)Data.FriendCache;
    public const string LogInEvent = "SocialLogIn";
    public const string FriendCountEvent = "SocialFriendCount";
    public const string FriendCountParameter = "friends";
    public const string LogInCancelledEvent = "SocialLogInCancelled";
    // The keys of the bodies of the social log-in, link and account creation.
    public const string SocialIdKey = "socialId";
    public const string AccessTokenKey = "accessToken";
    public const string UserIdKey = "userId";
    public const string FriendIdsKey = "friendIds";
    public const string CreateKey = "create";
    const char CacheSeparator = ',';

    readonly string appId;

    public FacebookSocialManager()
        : this(ServiceSettings.Load())
    {
    }

    // The application id and permissions come from the settings ("SocialAppId", "SocialPermissions").
    public FacebookSocialManager(Dictionary<string, string> settings)
    {
        FacebookFriendManager manager = new FacebookFriendManager();
        manager.AppUsersOnly = true;
        manager.RefreshOnSessionChange = true;
        manager.LoadPicturesAfterRefresh = true;
        manager.PictureWidth = 60;
        manager.PictureHeight = 60;
        socialSession = manager;
        manager.UserChanged += OnFriendUserChanged;
        manager.StateChanged += OnFriendManagerStateChanged;
        manager.UserChanged += OnUserChanged;
        manager.Start();
        appId = ServiceSettings.Value(settings, AppIdSetting);
        string permissions = ServiceSettings.Value(settings, PermissionsSetting);
        // A session exists only once an id is known; until then the settings stay as they are.
        if (FacebookSession.ActiveSession == null)
        {
            FacebookSession.AppId = appId;
            if (permissions.Length > 0)
                FacebookSession.Permissions = permissions;
        }
    }

    public IFriendManager FriendManager
    {
        get { return (IFriendManager)socialSession; }
    }

    string AccessToken
    {
        get
        {
            FacebookSession session = FacebookSession.ActiveSession;
            return session != null ? session.AccessToken ?? string.Empty : string.Empty;
        }
    }

    public override bool IsLoggedIn
    {
        get { return State == ServerLogInState.LoggedIn; }
    }

    public override IUser LocalUser
    {
        get { return State == ServerLogInState.LoggedIn ? FriendManager.LocalUser : null; }
    }

    public override void LogIn(Action<ServerLogInStatus, string> callback)
    {
        if (State != ServerLogInState.LoggedOut && State != ServerLogInState.LogInError)
        {
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.AlreadyInProgress, string.Empty);
            return;
        }
        // Without an application id no session is ever made.
        if (string.IsNullOrEmpty(appId))
        {
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, LocalizedText.Get(TextId.SocialLogInFailed));
            return;
        }
        State = ServerLogInState.LoggingIn;
        FriendManagerState friendState = FriendManager.State;
        if (friendState == FriendManagerState.Ready)
        {
            FlurryPlugin.LogEvent(LogInEvent);
            ServerLogIn(callback);
        }
        else if (friendState == FriendManagerState.AuthenticationError)
        {
            LogOut();
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, LocalizedText.Get(TextId.SocialLogInAuthenticationFailed));
        }
        else
        {
            FriendManager.StateChanged += LogInWaiter(callback);
            ResumeSession();
        }
    }

    public override void LogOut()
    {
        if (FacebookSession.IsActiveSessionOpen)
            FacebookSession.ActiveSession.Close(true);
        State = ServerLogInState.LoggedOut;
    }

    public override void ResumeSession()
    {
        if (string.IsNullOrEmpty(appId))
            return;
        SessionAvailability availability = FacebookSession.PrepareActiveSession(true);
        if (availability == SessionAvailability.CachedToken || availability == SessionAvailability.LogInNeeded)
            FacebookSession.ActiveSession.OpenForRead();
        else if (FriendManager.State == FriendManagerState.Error)
            FriendManager.Refresh();
    }

    // Logged out with an empty friend list; the friend cache of the save store stays.
    public override void Reset()
    {
        LogOut();
        IsRefreshingFriends = false;
        lastFriendsRefreshTime = 0f;
        friends.Clear();
        NotifyFriendsUpdated();
    }

    // Once the saved player has signed in to the game's server: a token kept from an earlier run logs in to
    // the social network again.
    public void AfterSignIn()
    {
        TryResumeCachedSession();
    }

    // A token kept from an earlier run logs in again without asking the player.
    public void TryResumeCachedSession()
    {
        if (string.IsNullOrEmpty(appId))
            return;
        if (FacebookSession.PrepareActiveSession(true) != SessionAvailability.CachedToken)
            return;
        State = ServerLogInState.LoggingIn;
        FacebookSession.ActiveSession.OpenForRead();
    }

    public override void GetFriends(Action<ServerLogInState, List<Friend>> callback)
    {
        if (State == ServerLogInState.LoggingIn)
        {
            DeferFriends(callback);
            return;
        }
        if (State == ServerLogInState.LoggedIn)
        {
            if (IsRefreshingFriends)
                DeferFriends(callback);
            else if (ShouldRefreshFriends(true))
            {
                DeferFriends(callback);
                FriendManager.Refresh();
            }
            else
                GameUtils.InvokeIfSet(callback, State, new List<Friend>(friends));
            return;
        }
        GameUtils.InvokeIfSet(callback, State, new List<Friend>());
    }

    void OnFriendManagerStateChanged(object sender, FriendManagerStateChangedEventArgs args)
    {
        if (args.State == FriendManagerState.Loading)
        {
            IsRefreshingFriends = true;
            return;
        }
        IsRefreshingFriends = false;
        if (args.State == FriendManagerState.Ready)
        {
            if (State == ServerLogInState.LoggingIn)
            {
                UserInformation user = UserManager.CurrentUser;
                IUser local = FriendManager.LocalUser;
                if (user != null && local != null && !string.IsNullOrEmpty(user.socialId) && user.socialId == local.Id)
                {
                    LogLogInEvents();
                    State = ServerLogInState.LoggedIn;
                    RefreshFriends();
                }
            }
            else if (State == ServerLogInState.LoggedIn)
                RefreshFriends();
        }
        else if (args.State == FriendManagerState.Error || args.State == FriendManagerState.AuthenticationError)
        {
            State = ServerLogInState.LogInError;
            friends.Clear();
            NotifyFriendsUpdated();
        }
        else
        {
            State = ServerLogInState.LoggedOut;
            friends.Clear();
            NotifyFriendsUpdated();
        }
    }

    void OnUserChanged(object sender, FriendManagerUserChangedEventArgs args)
    {
        if (State == ServerLogInState.LoggedIn)
            OnUserUpdated(args.User);
    }

    void OnFriendUserChanged(object sender, FriendManagerUserChangedEventArgs args)
    {
        foreach (Friend friend in friends)
        {
            if (args.User != null && friend.SocialId == args.User.Id)
            {
                friend.User = args.User;
                return;
            }
        }
    }

    void LogLogInEvents()
    {
        FlurryPlugin.LogEvent(LogInEvent);
        int count = 0;
        if (FriendManager.Friends != null)
        {
            foreach (IUser unused in FriendManager.Friends)
                ++count;
        }
        FlurryPlugin.LogEvent(FriendCountEvent, new Dictionary<string, string>
        {
            { FriendCountParameter, count.ToString(CultureInfo.InvariantCulture) },
        });
    }

    // The friends who play: those the cache knows first, in the friend manager's order, then those the server
    // names, in its order.
    public void RefreshFriends()
    {
        if (IsRefreshingFriends)
            return;
        IsRefreshingFriends = true;
        List<IUser> social = new List<IUser>();
        if (FriendManager.Friends != null)
            social.AddRange(FriendManager.Friends);
        string cache = GameSave.GetString(FriendCacheSlot) ?? string.Empty;
        string[] pairs = cache.Length > 0 ? cache.Split(CacheSeparator) : new string[0];
        int cachedPairs = pairs.Length / 2;
        friends = new List<Friend>(social.Count);
        List<IUser> unknown = new List<IUser>();
        foreach (IUser user in social)
        {
            string userId = null;
            for (int i = 0; i + 1 < pairs.Length; i += 2)
            {
                if (pairs[i] == user.Id)
                {
                    userId = pairs[i + 1];
                    break;
                }
            }
            if (userId != null)
                friends.Add(new Friend(user, userId));
            else
                unknown.Add(user);
        }
        if (unknown.Count == 0)
        {
            if (cachedPairs >= 1)
                SaveFriendCache(friends);
            IsRefreshingFriends = false;
            NotifyFriendsUpdated();
            return;
        }
        LookUpFriends(unknown, cachedPairs);
    }

    // Slot 9: "socialId,userId" pairs joined by ","; a friend whose id holds the separator is left out, as
    // it would shift every later pair. An empty list leaves the slot as it is.
    public void SaveFriendCache(List<Friend> list)
    {
        if (list == null || list.Count == 0)
            return;
        StringBuilder text = new StringBuilder();
        foreach (Friend friend in list)
        {
            if (friend.SocialId.IndexOf(CacheSeparator) >= 0 || friend.UserId.IndexOf(CacheSeparator) >= 0)
                continue;
            if (text.Length > 0)
                text.Append(CacheSeparator);
            text.Append(friend.SocialId).Append(CacheSeparator).Append(friend.UserId);
        }
        if (text.Length == 0)
            return;
        GameSave.SetString(FriendCacheSlot, text.ToString());
        GameSave.Save();
    }
}
