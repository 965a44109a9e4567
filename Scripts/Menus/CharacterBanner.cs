using System;
using NerraEngine;

// The banner that names an obtained character: set up with the character and a flag, shown with its name,
// and played out by its tweener (forward shows it) before the completion runs.
public class CharacterBanner : ShowHideBehaviour
{
    public UITextWidget nameLabel;
    public Tweener tweener;
    [NonSerialized]
    public CharacterData character;
    [NonSerialized]
    public bool flag;

    public void SetUp(CharacterData data, bool flagValue)
    {
        character = data;
        flag = flagValue;
        Show();
        if (nameLabel != null)
            nameLabel.SetText(data != null ? data.DisplayName ?? string.Empty : string.Empty);
        if (tweener != null)
            tweener.PlayForward(null);
    }

    // A banner already at rest out of sight completes at once.
    public void PlayOut(Action completion)
    {
        if (tweener == null || tweener.GetState() == Tweener.InternalState.AtStart)
        {
            GameUtils.InvokeIfSet(completion);
            return;
        }
        tweener.PlayBackward(completion);
    }
}
