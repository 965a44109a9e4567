using NerraEngine;

// The title screen: the game's name and the prompt to tap, over the backdrop or the title stage; a tap anywhere
// on it (its collider covers the view) leaves the title.
public class TitleMenu : MenuScreen
{
    public UITextWidget nameLabel;
    public UITextWidget promptLabel;

    public override void Initialize()
    {
        base.Initialize();
        if (nameLabel != null)
            nameLabel.text = LocalizedText.Get(TextId.TitleGameName);
        if (promptLabel != null)
            promptLabel.text = LocalizedText.Get(TextId.TitleTapToStart);
    }

    void NotifyClick()
    {
        if (GameFlow.State == 1)
            GameFlow.Advance();
    }
}
