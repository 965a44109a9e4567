using System.Globalization;
using NerraEngine;

// Logs each frame's clocks ("FrameClockProbe: frame F delta D unscaled U real R", R the real time since
// start-up) and each touch that begins
// ("FrameClockProbe: frame F touch"); says "FrameClockProbe: ready" in frame 9 and stops the game's time
// (time scale 0) from frame 6 to frame 8.
public class FrameClockProbe : MonoBehaviour
{
    void Update()
    {
        int frame = Time.frameCount;
        Debug.Log(string.Format(CultureInfo.InvariantCulture, "FrameClockProbe: frame {0} delta {1:F5} unscaled {2:F5} real {3:F5}",
            frame, Time.deltaTime, Time.unscaledDeltaTime, Time.realtimeSinceStartup));
        for (int i = 0; i < Input.touchCount; ++i)
        {
            if (Input.GetTouch(i).phase == TouchPhase.Began)
                Debug.Log("FrameClockProbe: frame " + frame + " touch");
        }
        Time.timeScale = frame >= 5 && frame < 8 ? 0.0f : 1.0f;
        if (frame == 9)
            Debug.Log("FrameClockProbe: ready");
    }
}
