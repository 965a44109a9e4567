using System;
using System.Collections.Generic;
using System.Globalization;
using System.Collections;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Facebook;
using Vintar.Social;

namespace Vintar.Plugins.Facebook
{
    public partial class FacebookSession
    {
        // Frames this long or longer (the application was away) do not count against a time limit.
        public const float LongestCountedGap = 0.5f;

        IEnumerator OpenWithTimeoutRoutine(Action<bool> onResult, float limit)
        {
            if (IsOpen(state))
            {
                onResult(true);
                yield break;
            }
            if (!OpenForRead())
            {
                onResult(false);
                yield break;
            }
            float remaining = limit;
            float last = Time.realtimeSinceStartup;
            while (true)
            {
                if (IsOpen(state))
                {
                    onResult(true);
                    yield break;
                }
                if (IsClosed(state))
                {
                    onResult(false);
                    yield break;
                }
                float now = Time.realtimeSinceStartup;
                float gap = now - last;
                last = now;
                if (gap < LongestCountedGap && receiver != null && receiver.HasFocus)
                {
                    remaining -= gap;
                    if (remaining <= 0f)
                    {
                        Close(false);
                        onResult(false);
                        Debug.LogWarning(LogPrefix + OpenTimeoutText);
                        yield break;
                    }
                }
                yield return null;
            }
        }
    }
}

public partial class FacebookFriendManager
{
    // At most one runs and one waits; a refresh asked for while one waits is dropped.
    System.Collections.IEnumerator RefreshRoutine()
    {
        if (loading)
        {
            if (refreshQueued)
                yield break;
            refreshQueued = true;
            while (loading)
                yield return null;
            refreshQueued = false;
        }
        SetState(FriendManagerState.Loading, null);
        if (!FacebookSession.IsActiveSessionOpen)
        {
            ResetUsers();
            SetState(FriendManagerState.LoggedOut, null);
            yield break;
        }
        loading = true;
        // Shared with both answers: once it holds 0 or less, late answers are dropped.
        float[] remaining = { requestTimeout };
        float last = Time.realtimeSinceStartup;
        bool waiting = true;
        bool success = false;
        FacebookSession session = FacebookSession.ActiveSession;
        RequestCallback friendsAnswer = (result, sessionError, cancelled) =>
        {
            if (!(remaining[0] > 0f) && !float.IsNaN(remaining[0]))
                return;
            lastSessionError = sessionError;
            if (result != null)
                success = ReadFriends(result);
            waiting = false;
        };
        RequestCallback userAnswer = (result, sessionError, cancelled) =>
        {
            if (!(remaining[0] > 0f) && !float.IsNaN(remaining[0]))
                return;
            lastSessionError = sessionError;
            bool found = false;
            if (result != null)
            {
                User previous = localUser;
                localUser = ParseUser(result, false);
                if (localUser != null)
                {
                    localUser.IsAppUser = true;
                    localUser.IsLocalUser = true;
                    if (previous != null && previous.Id == localUser.Id)
                    {
                        localUser.Picture = previous.Picture;
                        localUser.PictureTime = previous.PictureTime;
                    }
                    else if (previous != null)
                        friends = null;
                    found = true;
                }
                else
                    friends = null;
            }
            if (!found)
            {
                waiting = false;
                return;
            }
            Dictionary<string, object> friendParameters = new Dictionary<string, object>
            {
                { FieldsParameter, FriendFields },
                { LimitParameter, FriendLimit.ToString(CultureInfo.InvariantCulture) },
            };
            if (!RequestOf(FriendsPath, friendParameters, friendsAnswer))
                waiting = false;
        };
        if (!RequestOf(LocalUserPath, new Dictionary<string, object> { { FieldsParameter, LocalUserFields } }, userAnswer))
            waiting = false;
        while (waiting)
        {
            float now = Time.realtimeSinceStartup;
            float elapsed = now - last;
            last = now;
            if (elapsed < FacebookSession.LongestCountedGap && HasFocus)
            {
                remaining[0] -= elapsed;
                if (remaining[0] <= 0f)
                {
                    LogWarning(TimeoutText);
                    success = false;
                    break;
                }
            }
            if (State != FriendManagerState.Loading)
            {
                LogWarning(CancelledText);
                remaining[0] = 0f;
                success = false;
                break;
            }
            yield return null;
        }
        loading = false;
        if (success)
        {
            SetState(FriendManagerState.Ready, null);
            if (LoadPicturesAfterRefresh)
                LoadPictures(null);
            yield break;
        }
        FriendManagerError failure = null;
        if (lastSessionError != null)
            failure = new FriendManagerError
            {
                Message = lastSessionError.Message,
                UserMessage = lastSessionError.UserMessage,
                ShouldNotifyUser = lastSessionError.ShouldNotifyUser,
            };
        SetState(FacebookSession.RequiresReopen(lastSessionError) ? FriendManagerState.AuthenticationError
                                                                  : FriendManagerState.Error, failure);
    }

    // A request the session refuses never answers: it counts as failed at once.
    bool RequestOf(string path, Dictionary<string, object> parameters, RequestCallback answer)
    {
        FacebookSession session = FacebookSession.ActiveSession;
        if (session != null && session.GraphRequest(path, parameters, FacebookHttpMethod.GET, answer))
            return true;
        LogError(RefusedText);
        return false;
    }

    // The friends of the answer, in its order, each keeping the picture of the earlier record of its id.
    bool ReadFriends(Dictionary<string, object> result)
    {
        try
        {
            object data;
            List<object> entries = result.TryGetValue(DataKey, out data) ? data as List<object> : null;
            if (entries == null)
            {
                LogError(NoDataText);
                return false;
            }
            List<User> read = new List<User>();
            foreach (object entry in entries)
            {
                Dictionary<string, object> values = entry as Dictionary<string, object>;
                if (values == null)
                    continue;
                User user = ParseUser(values, AppUsersOnly);
                if (user == null)
                    continue;
                if (friends != null)
                {
                    User earlier = friends.Find(known => known.Id == user.Id);
                    if (earlier != null && earlier.Picture != null)
                    {
                        user.Picture = earlier.Picture;
                        user.PictureTime = earlier.PictureTime;
                    }
                }
                read.Add(user);
            }
            friends = read;
            return true;
        }
        catch (Exception exception)
        {
            LogWarning(ParseFailedText + exception.Message);
            return false;
        }
    }

    System.Collections.IEnumerator DownloadPicture(User user, int width, int height, Action<IUser, Texture2D> callback)
    {
        if (user == null)
        {
            LogError(NoUserText);
            yield break;
        }
        string url = PictureUrl(user, width, height);
        Texture2D texture = null;
        if (url != null)
        {
            using (WWW request = new WWW(url))
            {
                yield return request;
                texture = request.texture;
            }
        }
        if (callback != null)
            callback(user, texture);
    }

    System.Collections.IEnumerator PictureQueue(IEnumerable<IUser> users)
    {
        int generation = ++pictureGeneration;
        IsLoadingPictures = true;
        foreach (IUser candidate in users)
        {
            if (candidate == null || candidate.GetType() != typeof(User) || !NeedsPicture(candidate))
                continue;
            yield return CoroutineHost.Start(DownloadPicture((User)candidate, PictureWidth, PictureHeight, OnPictureLoaded));
            if (PacePictureLoads && generation == pictureGeneration)
                yield return null;
            if (generation != pictureGeneration)
                yield break;
        }
        IsLoadingPictures = false;
    }
}
