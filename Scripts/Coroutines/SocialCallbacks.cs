using System;
using System.Collections.Generic;
using Vintar.Plugins.Flurry;
using Vintar.Social;

// The answers of the social log-in, the server's account calls and the friend look-up.
public partial class FacebookSocialManager
{
    // Waits for the friend manager's load; unsubscribes after any state but Loading.
    EventHandler<FriendManagerStateChangedEventArgs> LogInWaiter(Action<ServerLogInStatus, string> callback)
    {
        EventHandler<FriendManagerStateChangedEventArgs> handler = null;
        handler = (sender, args) =>
        {
            if (args.State == FriendManagerState.Loading)
                return;
            FriendManager.StateChanged -= handler;
            if (args.State == FriendManagerState.Ready)
            {
                // A returning player was recognised on this Ready already: that is this log-in's success.
                if (State == ServerLogInState.LoggedIn)
                {
                    GameUtils.InvokeIfSet(callback, ServerLogInStatus.LoggedInKnownUser, string.Empty);
                    return;
                }
                IUser local = FriendManager.LocalUser;
                if (local != null)
                    FlurryPlugin.SetGender(local.Gender == Gender.Male ? "m" : local.Gender == Gender.Female ? "f" : "u");
                LogLogInEvents();
                ServerLogIn(callback);
                return;
            }
            FriendManagerState now = FriendManager.State;
            if (now == FriendManagerState.AuthenticationError)
            {
                LogOut();
                GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, LocalizedText.Get(TextId.SocialLogInAuthenticationFailed));
            }
            else if (now == FriendManagerState.Error)
            {
                State = ServerLogInState.LoggedOut;
                GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, LocalizedText.Get(TextId.SocialLogInFailed));
            }
            else
            {
                FlurryPlugin.LogEvent(LogInCancelledEvent);
                State = ServerLogInState.LoggedOut;
                GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, (string)null);
            }
        };
        return handler;
    }

    void ServerLogIn(Action<ServerLogInStatus, string> callback)
    {
        if (State == ServerLogInState.LoggedIn)
        {
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.AlreadyInProgress, string.Empty);
            return;
        }
        IUser local = FriendManager.LocalUser;
        string socialId = local != null ? local.Id : string.Empty;
        if (string.IsNullOrEmpty(UserManager.StoredUserId))
        {
            Dictionary<string, object> body = new Dictionary<string, object>
            {
                { SocialIdKey, socialId }, { AccessTokenKey, AccessToken },
            };
            DataParser.SocialLogIn(body, (result, user, selected, missions) =>
                OnSocialLogIn(callback, socialId, result, user, selected, missions));
            return;
        }
        if (UserManager.CurrentUser != null)
        {
            CompareStoredUser(callback, socialId, UserManager.CurrentUser);
            return;
        }
        UserManager.LogIn(UserManager.StoredUserId, (result, challenges, user) =>
        {
            if (result == DownloadResult.Success && user != null)
                CompareStoredUser(callback, socialId, user);
            else
            {
                State = ServerLogInState.LoggedOut;
                GameUtils.InvokeIfSet(callback, ServerLogInStatus.FailedRetryable, ErrorText(result));
            }
        });
    }

    void CompareStoredUser(Action<ServerLogInStatus, string> callback, string socialId, UserInformation user)
    {
        if (string.IsNullOrEmpty(user.socialId))
        {
            Dictionary<string, object> body = new Dictionary<string, object>
            {
                { SocialIdKey, socialId }, { AccessTokenKey, AccessToken }, { UserIdKey, user.id },
            };
            DataParser.SocialLogInSecond(body, (result, linked, selected, missions) =>
                OnLinked(callback, socialId, result));
        }
        else if (user.socialId == socialId)
        {
            State = ServerLogInState.LoggedIn;
            RefreshFriends();
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.LoggedInKnownUser, string.Empty);
        }
        else
        {
            LogOut();
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, LocalizedText.Get(TextId.SocialAccountMismatch));
        }
    }

    static bool IsUserNotFound(DownloadResult result)
    {
        return result != null && result.ServerError == ErrorCode.None;
    }

    // The text of the result's server error, else of the result itself.
    static string ErrorText(DownloadResult result)
    {
        if (result == null)
            return string.Empty;
        return LocalizedText.Get(result.ServerError != null ? result.ServerError.MessageTextId : result.MessageTextId);
    }

    // The profile answer of the server: the user, the selected character and the active missions.
    static void StoreUserData(UserInformation user, CharacterInformation selected, List<ActiveMission> missions)
    {
        UserManager.RaiseUserChanged(user);
        UserManager.ChangeBalance(0);
        CharacterSelection.RaiseSelectionConfirmed(selected);
        ActiveMissions.RaiseMissionsChanged(missions);
    }

    void OnSocialLogIn(Action<ServerLogInStatus, string> callback, string socialId, DownloadResult result,
        UserInformation user, CharacterInformation selected, List<ActiveMission> missions)
    {
        if (result == DownloadResult.Success)
        {
            StoreUserData(user, selected, missions);
            State = ServerLogInState.LoggedIn;
            RefreshFriends();
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.LoggedInKnownUser, string.Empty);
        }
        else if (result == DownloadResult.NoResponse)
        {
            State = ServerLogInState.LoggedOut;
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, LocalizedText.Get(TextId.SocialLogInNoConnection));
        }
        else if (IsUserNotFound(result) && result.HttpStatus == 404)
        {
            List<object> friendIds = new List<object>();
            if (FriendManager.Friends != null)
            {
                foreach (IUser friend in FriendManager.Friends)
                    friendIds.Add(friend.Id);
            }
            Dictionary<string, object> body = new Dictionary<string, object>
            {
                { SocialIdKey, socialId }, { AccessTokenKey, AccessToken }, { FriendIdsKey, friendIds }, { CreateKey, true },
            };
            DataParser.SocialLogIn(body, (created, createdUser, createdSelected, createdMissions) =>
                OnAccountCreated(callback, created, createdUser, createdSelected, createdMissions));
        }
        else if (IsUserNotFound(result))
        {
            State = ServerLogInState.LoggedOut;
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.FailedRetryable, LocalizedText.Get(TextId.SocialLogInUserNotFound));
        }
        else
        {
            State = ServerLogInState.LoggedOut;
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.FailedRetryable, ErrorText(result));
        }
    }

    void OnLinked(Action<ServerLogInStatus, string> callback, string socialId, DownloadResult result)
    {
        if (result == DownloadResult.Success)
        {
            State = ServerLogInState.LoggedIn;
            if (UserManager.CurrentUser != null)
                UserManager.CurrentUser.socialId = socialId;
            RefreshFriends();
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.LoggedInResumed, string.Empty);
        }
        else if (result == DownloadResult.NoResponse)
        {
            State = ServerLogInState.LoggedOut;
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, LocalizedText.Get(TextId.SocialLinkNoConnection));
        }
        else if (IsUserNotFound(result))
        {
            State = ServerLogInState.LoggedOut;
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.FailedRetryable, LocalizedText.Get(TextId.SocialLinkUserNotFound));
        }
        else
        {
            LogOut();
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, ErrorText(result));
        }
    }

    void OnAccountCreated(Action<ServerLogInStatus, string> callback, DownloadResult result, UserInformation user,
        CharacterInformation selected, List<ActiveMission> missions)
    {
        if (result == DownloadResult.Success)
        {
            StoreUserData(user, selected, missions);
            State = ServerLogInState.LoggedIn;
            RefreshFriends();
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.NewUserCreated, string.Empty);
        }
        else if (result == DownloadResult.NoResponse)
        {
            State = ServerLogInState.LoggedOut;
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.Failed, LocalizedText.Get(TextId.SocialCreateNoConnection));
        }
        else
        {
            State = ServerLogInState.LoggedOut;
            GameUtils.InvokeIfSet(callback, ServerLogInStatus.FailedRetryable, LocalizedText.Get(TextId.SocialCreateFailed));
        }
    }

    // The server names which of the unknown social friends play, with their game user ids.
    void LookUpFriends(List<IUser> unknown, int cachedPairs)
    {
        List<Friend> asked = new List<Friend>(unknown.Count);
        foreach (IUser user in unknown)
            asked.Add(new Friend(user.Id, user.Id));
        DataParser.GetFriends(asked, (found, result) =>
        {
            if (result == DownloadResult.Success)
            {
                foreach (Friend entry in found)
                {
                    entry.User = unknown.Find(user => user.Id == entry.SocialId);
                    friends.Add(entry);
                }
                SaveFriendCache(friends);
            }
            else if (cachedPairs > unknown.Count)
                SaveFriendCache(friends);
            IsRefreshingFriends = false;
            NotifyFriendsUpdated();
        });
    }

    // Answers on the next friend-list news, once.
    void DeferFriends(Action<ServerLogInState, List<Friend>> callback)
    {
        Action<List<Friend>> handler = null;
        handler = list =>
        {
            FriendsUpdated -= handler;
            GameUtils.InvokeIfSet(callback, State, new List<Friend>(list));
        };
        FriendsUpdated += handler;
    }
}
