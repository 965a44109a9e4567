using System.Globalization;
using NerraEngine;

// Plays the bundle's intro movie full screen from its third frame, on a dark blue background, in the control
// mode of its kind (2: no controls, a touch ends it), and logs the frame and the seconds after which the game
// runs again ("MovieProbe: resumed at frame F after S").
public class MovieProbe : MonoBehaviour
{
    protected virtual int ControlMode { get { return 2; } }
    bool started;
    bool reported;
    float startedAt;

    void Update()
    {
        if (!started)
        {
            if (Time.frameCount < 3)
                return;
            started = true;
            startedAt = Time.realtimeSinceStartup;
            Debug.Log("MovieProbe: playing at frame " + Time.frameCount);
            Handheld.PlayFullScreenMovie("intro.mp4", new Color(0f, 0f, 0.5f, 1f), ControlMode);
            return;
        }
        if (!reported)
        {
            reported = true;
            Debug.Log(string.Format(CultureInfo.InvariantCulture, "MovieProbe: resumed at frame {0} after {1:F2}",
                Time.frameCount, Time.realtimeSinceStartup - startedAt));
        }
    }
}

// The same in control mode 3: no controls, and touches do not end it.
public class MovieProbeNoSkip : MovieProbe
{
    protected override int ControlMode { get { return 3; } }
}
