using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Social;

// The game's one access point to the player's social identity: the log-in state, the local user, the friends
// who also play and two stock pictures. The concrete manager logs in and fills the friend list. Main thread only.
public abstract class AbstractSocialManager
{
    public enum ServerLogInState
    {
        LoggedOut = 0,
        LogInError = 1,
        LoggingIn = 2,
        LoggedIn = 3,
    }

    public enum ServerLogInStatus
    {
        Failed = 0,
        FailedRetryable = 1,
        LoggedInKnownUser = 2,
        LoggedInResumed = 3,
        NewUserCreated = 4,
        AlreadyInProgress = 5,
    }

    // The resources of the stock pictures: for a user without a picture and for the tutorial's opponent.
    public const string DefaultPictureResource = "Pictures/DefaultUser";
    public const string ReservedUserPictureResource = "Pictures/ReservedUser";
    // Seconds of game time within which a friend refresh after the last one is refused.
    public const float FriendsRefreshInterval = 5f;

    // Texture rectangles that crop a user picture's border.
    public static readonly Rect PictureCropRect = new Rect(0.05f, 0.05f, 0.9f, 0.9f);
    public static readonly Rect PictureCropRectNarrow = new Rect(0.07f, 0.07f, 0.84f, 0.84f);

    static AbstractSocialManager instance;
    static Action<ServerLogInState> cachedStateHandler;

    protected List<Friend> friends;
    protected object socialSession;
    public event Action<IUser> UserUpdated;
    public event Action<IUser> LocalUserChanged;
    public event Action<List<Friend>> FriendsUpdated;
    public event Action<ServerLogInState> StateChanged;
    Texture2D defaultPicture;
    Texture2D reservedUserPicture;
    protected float lastFriendsRefreshTime;
    ServerLogInState state;
    bool isRefreshingFriends;

    protected AbstractSocialManager()
    {
        friends = new List<Friend>();
        defaultPicture = Resources.Load(DefaultPictureResource, typeof(Texture2D)) as Texture2D;
        reservedUserPicture = Resources.Load(ReservedUserPictureResource, typeof(Texture2D)) as Texture2D;
        state = ServerLogInState.LoggedOut;
        isRefreshingFriends = false;
        lastFriendsRefreshTime = 0f;
    }

    // Made on first use: the social-network manager, with its own state handler subscribed.
    public static AbstractSocialManager Instance
    {
        get
        {
            if (instance == null)
            {
                instance = new FacebookSocialManager();
                if (cachedStateHandler == null)
                    cachedStateHandler = OnInstanceStateChanged;
                instance.StateChanged += cachedStateHandler;
            }
            return instance;
        }
    }

    // A log-in counts as a fresh friend refresh; every change tells who the local user is now.
    static void OnInstanceStateChanged(ServerLogInState newState)
    {
        if (newState == ServerLogInState.LoggedIn)
            instance.lastFriendsRefreshTime = Time.time;
        GameUtils.InvokeIfSet(instance.LocalUserChanged, instance.LocalUser);
    }

    public Texture2D DefaultPicture
    {
        get { return defaultPicture; }
    }

    public Texture2D ReservedUserPicture
    {
        get { return reservedUserPicture; }
    }

    public abstract void LogIn(Action<ServerLogInStatus, string> callback);
    public abstract bool IsLoggedIn { get; }
    public abstract void LogOut();
    public abstract void ResumeSession();
    // The logged-in player's social user; null unless logged in.
    public abstract IUser LocalUser { get; }
    // The friend list (a copy) with the state at the time of delivery.
    public abstract void GetFriends(Action<ServerLogInState, List<Friend>> callback);
    // Forgets the player: logged out, no friends; a new player signs in next.
    public abstract void Reset();

    public ServerLogInState State
    {
        get { return state; }
        protected set
        {
            if (value == state)
                return;
            state = value;
            GameUtils.InvokeIfSet(StateChanged, value);
        }
    }

    public bool IsRefreshingFriends
    {
        get { return isRefreshingFriends; }
        protected set { isRefreshingFriends = value; }
    }

    // A copy of the friend list.
    public List<Friend> Friends
    {
        get { return new List<Friend>(friends); }
    }

    // The first friend with that game user id; null for a null or empty id and when none has it.
    public Friend GetFriend(string userId)
    {
        if (string.IsNullOrEmpty(userId))
            return null;
        foreach (Friend friend in friends)
        {
            if (string.Equals(friend.UserId, userId, StringComparison.Ordinal))
                return friend;
        }
        return null;
    }

    // More than the interval of game time since the last accepted refresh; only an accepted one with
    // markRefreshed moves the time.
    public bool ShouldRefreshFriends(bool markRefreshed)
    {
        if (!(Time.time - lastFriendsRefreshTime > FriendsRefreshInterval))
            return false;
        if (markRefreshed)
            lastFriendsRefreshTime = Time.time;
        return true;
    }

    protected void OnUserUpdated(IUser user)
    {
        GameUtils.InvokeIfSet(UserUpdated, user);
        if (user != null && user.IsLocalUser)
            GameUtils.InvokeIfSet(LocalUserChanged, user);
    }

    protected void NotifyFriendsUpdated()
    {
        GameUtils.InvokeIfSet(FriendsUpdated, new List<Friend>(friends));
    }
}

// A friend who plays the game: the game's user id, the social network's id, the name in upper case and,
// when known, the social user. No text is ever null.
public class Friend
{
    IUser user;

    public Friend(IUser user, string userId)
    {
        UserId = userId ?? string.Empty;
        SocialId = user != null && user.Id != null ? user.Id : string.Empty;
        User = user;
    }

    // A friend from the game's server only.
    public Friend(string userId, string socialId)
    {
        UserId = userId ?? string.Empty;
        SocialId = socialId ?? string.Empty;
        DisplayName = string.Empty;
    }

    public IUser User
    {
        get { return user; }
        set
        {
            user = value;
            UpdateDisplayName(value);
        }
    }

    public string DisplayName { get; set; }
    public string UserId { get; set; }
    public string SocialId { get; set; }

    public void UpdateDisplayName(IUser from)
    {
        DisplayName = from != null && from.Name != null ? from.Name.ToUpper() : string.Empty;
    }
}
