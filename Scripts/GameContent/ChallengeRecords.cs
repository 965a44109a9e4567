using NerraEngine;

// The other player of a challenge: the user id, the name in upper case (a null name is empty) and a value
// of the server's.
public class ChallengeOpponent
{
    public string userId;
    public string displayName;
    public int value;

    public ChallengeOpponent(string userId, string name, int value)
    {
        this.userId = userId;
        displayName = name != null ? name.ToUpper() : string.Empty;
        this.value = value;
    }

    public string UserId
    {
        get { return userId; }
        set { userId = value; }
    }

    public string DisplayName
    {
        get { return displayName; }
        set { displayName = value; }
    }

    public int Value
    {
        get { return value; }
        set { this.value = value; }
    }

    public Friend FindFriend()
    {
        return AbstractSocialManager.Instance.GetFriend(userId);
    }

    // A friend's own name, else the stored one.
    public string GetDisplayName()
    {
        Friend friend = FindFriend();
        return friend != null ? friend.DisplayName : displayName;
    }

    // The tutorial opponent's stock picture for its id, else a friend's picture while it exists, else the
    // stock picture for users without one.
    public Texture2D GetAvatar()
    {
        AbstractSocialManager social = AbstractSocialManager.Instance;
        if (userId == TutorialChallengeManager.TutorialOpponentId)
            return social.ReservedUserPicture;
        Friend friend = FindFriend();
        if (friend != null && friend.User != null && friend.User.Picture != null)
            return friend.User.Picture;
        return social.DefaultPicture;
    }
}

// An element of a challenge's list.
public class ChallengeEntry
{
    public int firstValue;
    public int secondValue;
    public bool flag;

    public ChallengeEntry(int firstValue, int secondValue, bool flag)
    {
        this.firstValue = firstValue;
        this.secondValue = secondValue;
        this.flag = flag;
    }

    public int FirstValue
    {
        get { return firstValue; }
        set { firstValue = value; }
    }

    public int SecondValue
    {
        get { return secondValue; }
        set { secondValue = value; }
    }

    public bool Flag
    {
        get { return flag; }
        set { flag = value; }
    }
}

// Three integers; nothing makes one.
public class IntTriple
{
    public int first;
    public int second;
    public int third;

    public IntTriple(int first, int second, int third)
    {
        this.first = first;
        this.second = second;
        this.third = third;
    }

    public int First
    {
        get { return first; }
        set { first = value; }
    }

    public int Second
    {
        get { return second; }
        set { second = value; }
    }

    public int Third
    {
        get { return third; }
        set { third = value; }
    }
}
