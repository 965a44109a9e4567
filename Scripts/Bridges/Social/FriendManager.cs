using System;
using System.Collections.Generic;
using System.Collections.ObjectModel;
using NerraEngine;
using Vintar.Common;
using Vintar.Social;

namespace Vintar.Social
{
    public class FriendManagerStateChangedEventArgs : EventArgs
    {
        public FriendManagerStateChangedEventArgs(FriendManagerError error, FriendManagerState previousState,
            FriendManagerState state)
        {
            Error = error;
            PreviousState = previousState;
            State = state;
        }

        public FriendManagerError Error { get; private set; }
        public FriendManagerState PreviousState { get; private set; }
        public FriendManagerState State { get; private set; }
    }

    public class FriendManagerUserChangedEventArgs : EventArgs
    {
        public FriendManagerUserChangedEventArgs(IUser user)
        {
            User = user;
        }

        public IUser User { get; private set; }
    }
}

public enum FriendManagerState
{
    None = 0,
    Error = 1,
    AuthenticationError = 2,
    LoggedOut = 3,
    Loading = 4,
    Ready = 5,
}

public class FriendManagerError
{
    public string Message { get; set; }
    public string UserMessage { get; set; }
    public bool ShouldNotifyUser { get; set; }
}

// The player's own social profile, the friends and their pictures, with news of changes. Main thread only.
public interface IFriendManager : IDisposable
{
    event EventHandler<FriendManagerStateChangedEventArgs> StateChanged;
    event EventHandler<FriendManagerUserChangedEventArgs> UserChanged;
    FriendManagerState State { get; }
    FriendManagerError Error { get; }
    string ProviderName { get; }
    IUser LocalUser { get; }
    // Null before the first successful load.
    IEnumerable<IUser> Friends { get; }
    // A read-only view of the list; null when there is none.
    IEnumerable<IUser> FriendsView { get; }
    // Each picture load waits one extra frame.
    bool PacePictureLoads { get; set; }
    bool IsLoadingPictures { get; }
    // The object's run-time type is exactly the manager's user class.
    bool IsOwnUser(object user);
    bool LoadPicture(IUser user, int width, int height, Action<IUser, Texture2D> callback);
    // Null: the local user (when it needs one) and the friends.
    void LoadPictures(IEnumerable<IUser> users);
    void Refresh();
}

// The state, settings, users and disposal that every friend manager shares; TUser is the concrete user class.
public abstract class FriendManager<TUser> where TUser : class, IUser
{
    protected DualStateBehaviour stateRelay;
    protected TUser localUser;
    protected List<TUser> friends;
    public event EventHandler<FriendManagerStateChangedEventArgs> StateChanged;
    FriendManagerError error;
    bool appUsersOnly;
    bool refreshOnSessionChange;
    bool loadPicturesAfterRefresh;
    int pictureWidth;
    int pictureHeight;
    float pictureMaxAge;
    int friendLimit;
    FriendManagerState state;
    bool pacePictureLoads;
    bool isLoadingPictures;
    bool disposed;

    protected FriendManager()
    {
        appUsersOnly = true;
        refreshOnSessionChange = true;
        loadPicturesAfterRefresh = false;
        pictureWidth = 50;
        pictureHeight = 50;
        pictureMaxAge = 3600f;
        friendLimit = 0;
        state = FriendManagerState.None;
        GameObject relayObject = new GameObject(GetType().Name);
        NerraEngine.Object.DontDestroyOnLoad(relayObject);
        relayObject.hideFlags = HideFlags.HideAndDontSave;
        stateRelay = relayObject.AddComponent<DualStateBehaviour>();
    }

    public FriendManagerError Error
    {
        get { return error; }
        protected set { error = value; }
    }

    public bool AppUsersOnly
    {
        get { return appUsersOnly; }
        set { appUsersOnly = value; }
    }

    public bool RefreshOnSessionChange
    {
        get { return refreshOnSessionChange; }
        set { refreshOnSessionChange = value; }
    }

    public bool LoadPicturesAfterRefresh
    {
        get { return loadPicturesAfterRefresh; }
        set { loadPicturesAfterRefresh = value; }
    }

    public int PictureWidth
    {
        get { return pictureWidth; }
        set { pictureWidth = value; }
    }

    public int PictureHeight
    {
        get { return pictureHeight; }
        set { pictureHeight = value; }
    }

    // Seconds after which a picture is loaded again.
    public float PictureMaxAge
    {
        get { return pictureMaxAge; }
        set { pictureMaxAge = value; }
    }

    // Most friends asked for per load.
    public int FriendLimit
    {
        get { return friendLimit; }
        set { friendLimit = value; }
    }

    public FriendManagerState State
    {
        get { return state; }
        protected set { state = value; }
    }

    public bool PacePictureLoads
    {
        get { return pacePictureLoads; }
        set { pacePictureLoads = value; }
    }

    public bool IsLoadingPictures
    {
        get { return isLoadingPictures; }
        protected set { isLoadingPictures = value; }
    }

    public bool Disposed
    {
        get { return disposed; }
        protected set { disposed = value; }
    }

    public TUser LocalUser
    {
        get { return localUser; }
    }

    public List<TUser> Friends
    {
        get { return friends; }
    }

    public ReadOnlyCollection<TUser> FriendsView
    {
        get { return friends != null ? friends.AsReadOnly() : null; }
    }

    // The relay's focus flag.
    protected bool HasFocus
    {
        get { return stateRelay != null && stateRelay.StateB; }
    }

    // The error is stored always; the event is raised only for a new state.
    protected void SetState(FriendManagerState newState, FriendManagerError newError)
    {
        error = newError;
        if (newState == state)
            return;
        FriendManagerState previous = state;
        state = newState;
        EventHandler<FriendManagerStateChangedEventArgs> handlers = StateChanged;
        if (handlers != null)
            handlers(this, new FriendManagerStateChangedEventArgs(error, previous, newState));
    }

    public bool IsOwnUser(object user)
    {
        return user != null && user.GetType() == typeof(TUser);
    }

    protected bool NeedsPicture(IUser user)
    {
        if (user.Picture == null)
            return true;
        return (DateTime.Now - user.PictureTime).TotalSeconds > pictureMaxAge;
    }

    public virtual void Dispose()
    {
        if (disposed)
            return;
        StateChanged = null;
        if (stateRelay != null)
            NerraEngine.Object.Destroy(stateRelay.gameObject);
        disposed = true;
    }
}
