using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Social;

// The game's one access point to the player's social identity: the local user, the friends who also play
// and two stock pictures. A concrete manager signs in and fills the friend list. Main thread only.
public abstract class AbstractSocialManager
{
    // The resources of the stock pictures: for a user without a picture and for the tutorial's opponent.
    public const string DefaultPictureResource = "Pictures/DefaultUser";
    public const string ReservedUserPictureResource = "Pictures/ReservedUser";

    static AbstractSocialManager instance;

    protected List<Friend> friends;

    protected AbstractSocialManager()
    {
        friends = new List<Friend>();
        DefaultPicture = Resources.Load(DefaultPictureResource, typeof(Texture2D)) as Texture2D;
        ReservedUserPicture = Resources.Load(ReservedUserPictureResource, typeof(Texture2D)) as Texture2D;
    }

    // Made on first use; until the social network's manager exists, a manager that is never signed in.
    public static AbstractSocialManager Instance
    {
        get
        {
            if (instance == null)
                instance = new OfflineSocialManager();
            return instance;
        }
    }

    public Texture2D DefaultPicture { get; private set; }
    public Texture2D ReservedUserPicture { get; private set; }

    // The signed-in player's social user; null unless signed in.
    public abstract IUser LocalUser { get; }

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
}

// The manager of a game that is not signed in to the social network: no local user, no friends.
public class OfflineSocialManager : AbstractSocialManager
{
    public override IUser LocalUser
    {
        get { return null; }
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
