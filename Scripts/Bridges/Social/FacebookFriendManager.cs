using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Facebook;
using Vintar.Social;

// The friend manager over the social-network session: the player's profile and friends from two graph
// requests, their pictures from web requests. Main thread only.
public partial class FacebookFriendManager : FriendManager<FacebookFriendManager.User>, IFriendManager
{
    public const string Provider = "Facebook";
    public const string GraphAddressSetting = "SocialGraphAddress";
    public const string LocalUserPath = "me";
    public const string FriendsPath = "me/friends";
    public const string FieldsParameter = "fields";
    public const string LimitParameter = "limit";
    public const string LocalUserFields = "id,name,first_name,gender";
    public const string FriendFields = "id,name,first_name,gender,installed";
    public const string IdKey = "id";
    public const string NameKey = "name";
    public const string AltNameKey = "first_name";
    public const string GenderKey = "gender";
    public const string AppUserKey = "installed";
    public const string DataKey = "data";
    public const string MaleWord = "male";
    public const string FemaleWord = "female";
    public const string PicturePath = "/picture?width=";
    public const string PictureHeightLabel = "&height=";
    public const string UnsupportedText = "the social network is not available on this device";
    const string LogTag = "FacebookFriendManager: ";
    const string NoIdText = "a profile without an id was dropped";
    const string NoDataText = "the friend answer has no friend list";
    const string ParseFailedText = "cannot read the friend answer: ";
    const string TimeoutText = "the refresh timed out";
    const string CancelledText = "the refresh was cancelled";
    const string NoUserText = "no user to load a picture for";
    const string RefusedText = "the session refused the request";

    // A user of the social network as this manager keeps it.
    public class User : IUser
    {
        public string Id { get; set; }
        public string Name { get; set; }
        public Texture2D Picture { get; set; }
        public string AltName { get; set; }
        public DateTime PictureTime { get; set; }
        public Gender Gender { get; set; }
        public bool IsAppUser { get; set; }
        public bool IsLocalUser { get; set; }

        public override bool Equals(object other)
        {
            if (ReferenceEquals(this, other))
                return true;
            if (other == null || other.GetType() != typeof(User))
                return false;
            User user = (User)other;
            return Id == user.Id && Name == user.Name && AltName == user.AltName && Gender == user.Gender &&
                   IsAppUser == user.IsAppUser && PictureTime == user.PictureTime && Picture == user.Picture &&
                   IsLocalUser == user.IsLocalUser;
        }

        public override int GetHashCode()
        {
            unchecked
            {
                int hash = 0;
                if (Id != null)
                    hash += Id.GetHashCode();
                if (Name != null)
                    hash += Name.GetHashCode();
                if (AltName != null)
                    hash += AltName.GetHashCode();
                hash += Gender.GetHashCode() + IsAppUser.GetHashCode() + IsLocalUser.GetHashCode() + PictureTime.GetHashCode();
                if (Picture != null)
                    hash += Picture.GetHashCode();
                return hash;
            }
        }
    }

    public event EventHandler<FriendManagerUserChangedEventArgs> UserChanged;

    FacebookError lastSessionError;
    int pictureGeneration;
    bool loading;
    bool refreshQueued;
    bool started;
    float requestTimeout;
    string graphAddress;

    public FacebookFriendManager()
    {
        FriendLimit = 5000;
        requestTimeout = 10f;
        graphAddress = ServiceSettings.Value(ServiceSettings.Load(), GraphAddressSetting);
    }

    // Seconds of focused time one refresh's two requests may take.
    public float RequestTimeout
    {
        get { return requestTimeout; }
        set { requestTimeout = value; }
    }

    // The base of picture addresses ("http://host:port/"); the data folder's setting by default. Empty: no
    // picture is downloaded.
    public string GraphAddress
    {
        get { return graphAddress; }
        set { graphAddress = value ?? ""; }
    }

    public string ProviderName
    {
        get { return Provider; }
    }

    IUser IFriendManager.LocalUser
    {
        get { return localUser; }
    }

    IEnumerable<IUser> IFriendManager.Friends
    {
        get { return friends; }
    }

    IEnumerable<IUser> IFriendManager.FriendsView
    {
        get { return FriendsView; }
    }

    public void Start()
    {
        if (started)
            throw new InvalidOperationException(LogTag + "started already");
        started = true;
        FacebookSession.StateChanged += OnSessionStateChanged;
        if (!FacebookSession.IsSupported)
        {
            LogWarning(UnsupportedText);
            SetState(FriendManagerState.Error, new FriendManagerError { Message = UnsupportedText });
        }
        else if (FacebookSession.IsActiveSessionOpen)
        {
            if (RefreshOnSessionChange)
                Refresh();
        }
        else
            SetState(FriendManagerState.LoggedOut, null);
    }

    void OnSessionStateChanged(FacebookSession.State sessionState, FacebookError sessionError)
    {
        if (RefreshOnSessionChange && (FacebookSession.IsOpen(sessionState) || FacebookSession.IsClosed(sessionState)))
            Refresh();
    }

    public void Refresh()
    {
        if (!refreshQueued)
            CoroutineHost.Start(RefreshRoutine());
    }

    public bool LoadPicture(IUser user, int width, int height, Action<IUser, Texture2D> callback)
    {
        User own = user as User;
        if (own == null || user.GetType() != typeof(User) || callback == null)
            return false;
        CoroutineHost.Start(DownloadPicture(own, width, height, callback));
        return true;
    }

    public void LoadPictures(IEnumerable<IUser> users)
    {
        IEnumerable<IUser> list = users;
        if (users == null)
        {
            if (localUser != null && NeedsPicture(localUser))
                CoroutineHost.Start(DownloadPicture(localUser, PictureWidth, PictureHeight, OnPictureLoaded));
            list = friends;
        }
        if (list != null)
            CoroutineHost.Start(PictureQueue(list));
    }

    public void ResetUsers()
    {
        friends = null;
        localUser = null;
    }

    public override void Dispose()
    {
        if (Disposed)
            return;
        if (started)
            FacebookSession.StateChanged -= OnSessionStateChanged;
        UserChanged = null;
        base.Dispose();
    }

    // Null for a profile without id, and with requireAppUser for one not marked as a user of the game.
    public static User ParseUser(Dictionary<string, object> values, bool requireAppUser)
    {
        User user = new User();
        user.IsAppUser = values.ContainsKey(AppUserKey);
        if (requireAppUser && !user.IsAppUser)
            return null;
        object id;
        values.TryGetValue(IdKey, out id);
        user.Id = id as string;
        if (string.IsNullOrEmpty(user.Id))
        {
            LogError(NoIdText);
            return null;
        }
        object text;
        values.TryGetValue(NameKey, out text);
        user.Name = text as string;
        values.TryGetValue(AltNameKey, out text);
        user.AltName = text as string;
        values.TryGetValue(GenderKey, out text);
        string gender = text as string;
        if (string.Equals(gender, MaleWord, StringComparison.InvariantCultureIgnoreCase))
            user.Gender = Gender.Male;
        else if (string.Equals(gender, FemaleWord, StringComparison.InvariantCultureIgnoreCase))
            user.Gender = Gender.Female;
        else
            user.Gender = Gender.Unknown;
        user.IsLocalUser = false;
        user.Picture = null;
        return user;
    }

    // The address of a user's picture; null without a graph address. The id is escaped as one path segment,
    // joined to the address by one "/" whether or not the address ends with one.
    public string PictureUrl(User user, int width, int height)
    {
        if (string.IsNullOrEmpty(graphAddress))
            return null;
        return graphAddress.TrimEnd('/') + "/" + Uri.EscapeDataString(user.Id) + PicturePath + width.ToString(CultureInfo.InvariantCulture) +
               PictureHeightLabel + height.ToString(CultureInfo.InvariantCulture);
    }

    void OnPictureLoaded(IUser loaded, Texture2D texture)
    {
        if (texture == null || (texture.width == 8 && texture.height == 8))
            return;
        User user = (User)loaded;
        user.Picture = texture;
        user.PictureTime = DateTime.Now;
        EventHandler<FriendManagerUserChangedEventArgs> handlers = UserChanged;
        if (State == FriendManagerState.Ready && handlers != null)
            handlers(this, new FriendManagerUserChangedEventArgs(user));
    }

    static void LogError(string message)
    {
        Debug.LogError(LogTag + message);
    }

    static void LogWarning(string message)
    {
        Debug.LogWarning(LogTag + message);
    }

    static void Log(string message)
    {
        Debug.Log(LogTag + message);
    }
}
