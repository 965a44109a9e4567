using NerraEngine;

// A key navigator saved in the older layout, whose neighbours were components: they become the
// navigator's objects when it is enabled, where those are still empty.
public class UILegacyKeyNavigation : UIKeyNavigator
{
    public Component legacyClick;
    public Component legacyUp;
    public Component legacyDown;
    public Component legacyLeft;
    public Component legacyRight;

    public override void OnEnable()
    {
        onClick = Convert(onClick, ref legacyClick);
        onLeft = Convert(onLeft, ref legacyLeft);
        onRight = Convert(onRight, ref legacyRight);
        onUp = Convert(onUp, ref legacyUp);
        onDown = Convert(onDown, ref legacyDown);
        base.OnEnable();
    }

    private static GameObject Convert(GameObject current, ref Component legacy)
    {
        if (current != null || legacy == null)
            return current;
        GameObject converted = legacy.gameObject;
        legacy = null;
        return converted;
    }
}
