// The sounds the menus share.
public static class UISounds
{
    // The clip of every button press, by resource name.
    public const string ButtonSound = "Sounds/ButtonClickA";

    public static void PlayButtonSound()
    {
        SoundsManager.PlayEffect(ButtonSound);
    }
}
