// The sounds of menu items, played through the sounds manager.
public static class MenuItemSounds
{
    // The clips of an item's appearance, by resource name.
    static readonly string[] appearSounds = { "Sounds/ItemAppearA", "Sounds/ItemAppearB", "Sounds/ItemAppearC" };

    static RandomCycler<string> appearPicker;

    // One of the appear sounds, never the same twice in a row.
    public static void PlayAppear()
    {
        if (appearPicker == null)
            appearPicker = new RandomCycler<string>(appearSounds);
        SoundsManager.PlayEffect(appearPicker.Next());
    }
}
