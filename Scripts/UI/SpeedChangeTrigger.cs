using System.Collections;
using System.Globalization;
using NerraEngine;

// Stops the game's clock when the button on its object is clicked and lets it run on after the delay typed
// in its text.
public class SpeedChangeTrigger : MonoBehaviour
{
    public const string DefaultDelayText = "2";
    private const float DefaultDelay = 2;

    public string delayText = DefaultDelayText;

    public void Start()
    {
        UIPushButton button = GetComponent<UIPushButton>();
        if (button != null)
            UIEventCallback.Add(button.onClick, PauseBriefly);
    }

    public void PauseBriefly()
    {
        GameClock.SetSpeed(0);
        float delay;
        if (!float.TryParse(delayText, NumberStyles.Float | NumberStyles.AllowThousands, CultureInfo.CurrentCulture,
                out delay))
        {
            delay = DefaultDelay;
            delayText = DefaultDelayText;
        }
        StartCoroutine(SetSpeedAfterDelay(1, delay));
    }

    private IEnumerator SetSpeedAfterDelay(float speed, float delay)
    {
        yield return new WaitForSeconds(delay);
        GameClock.SetSpeed(speed);
    }
}
