using NerraEngine;

// The clock of UI motion: real time that ignores the game's time scale, so menus keep moving while the
// game is paused or slowed.
public class UIRealTime : MonoBehaviour
{
    public static float GetTime()
    {
        return Time.unscaledTime;
    }

    public static float GetDeltaTime()
    {
        return Time.unscaledDeltaTime;
    }
}
