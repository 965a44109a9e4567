using System;
using NerraEngine;

// The overlay of the game selection's challenge panel from which the player picks an opponent for a new
// challenge: it holds the user search screen, whose row actions it raises as Confirmed (opponent, kind).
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

    void OnRowAction(ChallengeOpponent opponent, int kind)
    {
        GameUtils.InvokeIfSet(Confirmed, opponent, kind);
    }

    // After the slide: the search's labels laid out again at their final place.
    public void OnTweenFinished()
    {
        userSearch.inputLabel.ProcessText();
        userSearch.statusLabel.ProcessText();
    }
}
