using System;
using NerraEngine;

// The celebration overlay over the profile: shown by Play, with the new level's line when a level-up record
// is given; after the given seconds of game time the completion gets the continuation that hides it and lets
// the record's panel show the new level (its bar, or the last level's text).
public class LevelUpOverlay : ShowHideBehaviour
{
    public UITextWidget levelLabel;

    public void Play(StatsForLevelUpAnimation record, float seconds, Action<Action> completion)
    {
        Show();
        if (levelLabel != null)
        {
            levelLabel.gameObject.SetActive(record != null);
            if (record != null)
                levelLabel.SetText(record.newLevelText ?? string.Empty);
        }
        Action close = () =>
        {
            Hide();
            if (record != null)
                GameUtils.InvokeIfSet(record.refreshPanel);
        };
        GameUtils.InvokeAfterDelay(this, seconds, () => GameUtils.InvokeIfSet(completion, close));
    }
}
