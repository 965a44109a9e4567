using System;
using NerraEngine;

// A row of the user lists: the user's name, and the player's actions on the row reported with their number.
public class UserRow : ShowHideItem
{
    public const int LastAction = 6;

    public UITextWidget nameLabel;
    public Action<ChallengeOpponent, int> onAction;

    Component context;
    ChallengeOpponent user;

    public Component Context
    {
        get { return context; }
    }

    public ChallengeOpponent User
    {
        get { return user; }
    }

    // Once, when the row is made.
    public void Init(Component context)
    {
        this.context = context;
        if (nameLabel != null)
            nameLabel.encodingEnabled = false;
    }

    // The name comes from the server: its markup prints as typed.
    public void Bind(ChallengeOpponent user)
    {
        this.user = user;
        if (nameLabel == null)
            return;
        nameLabel.encodingEnabled = false;
        nameLabel.SetText(user != null ? user.DisplayName : string.Empty);
    }

    // Actions outside 0 to 6 are ignored.
    public void ReportAction(int action)
    {
        if (action < 0 || action > LastAction || user == null)
            return;
        GameUtils.InvokeIfSet(onAction, user, action);
    }

    // A tap on the row: its first action.
    void NotifyClick()
    {
        ReportAction(0);
    }
}
