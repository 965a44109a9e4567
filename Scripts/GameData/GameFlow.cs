using System;

// The game's top-level state machine. So far only the error screen's visibility event: the screen raises it
// when it is shown (true) and hidden (false).
public static partial class GameFlow
{
    public static event Action<bool> VisibilityChanged;

    public static void RaiseVisibilityChanged(bool shown)
    {
        GameUtils.InvokeIfSet(VisibilityChanged, shown);
    }
}
