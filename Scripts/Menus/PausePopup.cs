using NerraEngine;
using Vintar.Plugins.Flurry;

// The pause box: showing it may stop the game's time; its resume button starts it again and hides the box.
public class PausePopup : ShowHideItem
{
    public const string ShownEvent = "PausePopupShown";

    public UITextWidget label;
    public GameObject resumeButton;

    public override void Initialize()
    {
        label.text = LocalizedText.Get(TextId.PauseTitle);
        UIInputHooks.FindOrAdd(resumeButton).onSignal2 = delegate { Resume(); };
    }

    public void Show(bool pause)
    {
        FlurryPlugin.LogEvent(ShownEvent);
        Show();
        GameSpeedManager.SetPaused(pause);
    }

    public void Resume()
    {
        GameSpeedManager.SetPaused(false);
        Hide();
    }
}
