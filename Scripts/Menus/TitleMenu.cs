using NerraEngine;

// The title screen: a tap anywhere on it (its collider covers the view) leaves the title.
public class TitleMenu : MenuScreen
{
    void NotifyClick()
    {
        if (GameFlow.State == 1)
            GameFlow.Advance();
    }
}
