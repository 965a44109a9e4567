using NerraEngine;

// The start-up of the sprite-sheet demo level: time moves 1/8 s a frame, so each frame shows the next cell
// of the 8-frame sheet, and the first frames are covered while the level settles. Frames 1 to ShotFrames
// are asked for as "sheetdemo-<frame>.png" in the documents folder.
public class SampleSheetDemo : MonoBehaviour
{
    public const int FramesPerSecond = 8;
    public const int ShotFrames = 11;
    int frames;

    void Awake()
    {
        ScreenCover.Create(1);
    }

    // The level's load resets the clock and its capture rate after Awake.
    void Start()
    {
        Time.captureFramerate = FramesPerSecond;
    }

    void Update()
    {
        ++frames;
        if (frames <= ShotFrames)
            Application.CaptureScreenshot("sheetdemo-" + frames + ".png");
    }
}
