using System;
using NerraEngine;

// The tutorial's tip panel, made once under the menus' hint parent: it opens and closes with its own
// tweener (forward opens) and reports its two buttons as kinds 1 and 2.
public class TipPanel : ShowHideItem
{
    public const string PrefabName = "TipPanel";
    public const int FirstButtonKind = 1;
    public const int SecondButtonKind = 2;

    public Tweener tweener;
    public GameObject firstButton;
    public GameObject secondButton;

    // A button of the panel was tapped: its kind.
    public event Action<int> Event;

    public static TipPanel GetOrCreate(GameObject hintParent)
    {
        return MenuScreen.GetOrCreatePopup<TipPanel>(PrefabName, hintParent);
    }

    public override void Initialize()
    {
        if (firstButton != null)
            UIInputHooks.FindOrAdd(firstButton).onSignal2 = go => Raise(FirstButtonKind);
        if (secondButton != null)
            UIInputHooks.FindOrAdd(secondButton).onSignal2 = go => Raise(SecondButtonKind);
    }

    // Shows the panel; a pending tip plays it open and runs the completion once it is open, otherwise the
    // completion runs at once.
    public void ShowTip(bool pending, Action completion)
    {
        Show();
        if (pending && tweener != null)
        {
            if (tweener.GetState() == Tweener.InternalState.AtEnd)
                GameUtils.InvokeIfSet(completion);
            else
                tweener.PlayForward(completion);
        }
        else
        {
            GameUtils.InvokeIfSet(completion);
        }
    }

    public void SetOpen(bool open)
    {
        if (tweener == null)
            return;
        if (open)
            tweener.PlayForward(null);
        else
            tweener.PlayBackward(null);
    }

    public void Raise(int kind)
    {
        GameUtils.InvokeIfSet(Event, kind);
    }
}
