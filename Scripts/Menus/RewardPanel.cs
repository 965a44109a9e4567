using System;
using NerraEngine;

// The match result's reward panel, in its least form: shown with the finished challenge it reports done at
// once; its next step reads the user's data again (the match changed it), covers the screen and leaves the
// match through the game flow. Main thread only.
public class RewardPanel : ShowHideItem
{
    // Invoked when the panel is done with the challenge it was shown with.
    [NonSerialized]
    public Action completed;
    [NonSerialized]
    public Challenge challenge;

    public void Show(Challenge shown)
    {
        challenge = shown;
        Show();
        GameUtils.InvokeIfSet(completed);
    }

    public const string RefreshFailedLog = "RewardPanel: the user's data could not be read: ";

    // The callback, when set, runs once the flow has moved on, before the screen is uncovered. A failed read
    // is logged and the match is left all the same: the user's data is read again later.
    public void NextStep(Action callback)
    {
        if (challenge == null)
        {
            Leave(callback);
            return;
        }
        UserManager.RefreshUser(delegate(DownloadResult result, UserInformation user)
        {
            if (result != DownloadResult.Success)
                Debug.LogWarning(RefreshFailedLog + result);
            Leave(callback);
        });
    }

    void Leave(Action callback)
    {
        ScreenFader fader = ScreenFader.Instance;
        Action<Action> leave = delegate(Action uncover)
        {
            GameFlow.Advance();
            GameUtils.InvokeIfSet(callback);
            GameUtils.InvokeIfSet(uncover);
        };
        if (fader != null)
            fader.FadeOutThen(leave);
        else
            leave(null);
    }
}
