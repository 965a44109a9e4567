using System;
using NerraEngine;

// Covers the screen with the menu rig's transition tween and hands the caller a continuation that uncovers
// it again. One lives on the transition's object, added on first use. Main thread only.
public class ScreenFader : MonoBehaviour
{
    static ScreenFader instance;

    Tweener transition;
    Action uncover;

    // Null while there is no menu rig.
    public static ScreenFader Instance
    {
        get
        {
            if (instance != null)
                return instance;
            MenuScreenManager screens = ServiceObjectStartup.ScreenManager;
            Tweener tween = screens != null ? screens.TransitionTweener : null;
            if (tween == null)
                return null;
            instance = tween.GetComponent<ScreenFader>();
            if (instance == null)
                instance = tween.gameObject.AddComponent<ScreenFader>();
            instance.transition = tween;
            return instance;
        }
    }

    // The callback runs once the screen is covered (at once when it is covered already), with the action that
    // fades it back in.
    public void FadeOutThen(Action<Action> callback)
    {
        if (uncover == null)
            uncover = Uncover;
        Action<Action> then = callback;
        if (transition.GetState() == Tweener.InternalState.AtEnd)
        {
            GameUtils.InvokeIfSet(then, uncover);
            return;
        }
        transition.PlayForward(delegate { GameUtils.InvokeIfSet(then, uncover); });
    }

    void Uncover()
    {
        transition.PlayBackward(null);
    }
}
