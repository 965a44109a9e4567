using System;
using System.Globalization;
using NerraEngine;

// The overlay of the game selection's challenge panel from which the player picks an opponent for a new
// challenge: it holds the user search screen, whose row actions it raises as Confirmed (opponent, kind) once
// the player has said yes to challenging that user.
public class ChallengeOverlayScreen : ShowHideBehaviour
{
    public UserSearchScreen userSearch;

    public event Action<ChallengeOpponent, int> Confirmed;

    public override void Initialize()
    {
        userSearch.Initialize();
        userSearch.onRowAction = OnRowAction;
    }

    public override void Show()
    {
        base.Show();
        userSearch.Show();
    }

    public override void Hide()
    {
        if (userSearch.gameObject.activeSelf)
            userSearch.Hide();
        base.Hide();
    }

    // A found user is confirmed only once the player says yes to the question; no leaves the overlay as it was.
    void OnRowAction(ChallengeOpponent opponent, int kind)
    {
        PopupManager popups = ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.Popups : null;
        if (opponent == null || popups == null)
        {
            GameUtils.InvokeIfSet(Confirmed, opponent, kind);
            return;
        }
        string question = string.Format(CultureInfo.InvariantCulture, LocalizedText.Get(TextId.ChallengeUserQuestion),
            opponent.GetDisplayName());
        popups.ShowChoice(question, LocalizedText.Get(TextId.ChallengeUserTitle), LocalizedText.Get(TextId.ChallengeUserYes),
            LocalizedText.Get(TextId.ChallengeUserNo), close =>
            {
                GameUtils.InvokeIfSet(close);
                GameUtils.InvokeIfSet(Confirmed, opponent, kind);
            }, close => GameUtils.InvokeIfSet(close));
    }

    // After the slide: the search's labels laid out again at their final place.
    public void OnTweenFinished()
    {
        userSearch.inputLabel.ProcessText();
        userSearch.statusLabel.ProcessText();
    }
}
