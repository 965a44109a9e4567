using System;
using System.Globalization;
using System.IO;
using NerraEngine;

// A developer behaviour that records numbered screenshot sequences: two presses of R within a second start a
// take at a fixed capture frame rate, two more stop it. Each take has its own numbered folder under the
// documents folder; its files are named by frame.
public class ScreenshotSequenceRecorder : MonoBehaviour
{
    public const string RootFolder = "Takes";
    public const string TakePrefix = RootFolder + "/take";
    public const string TakeSuffix = "";
    public const string Separator = "/";
    public const string Extension = ".png";
    public const float DoublePressSeconds = 1.0f;
    public const string NoFolderText = "ScreenshotSequenceRecorder: cannot create the folder ";

    Action step;
    bool recording = false;
    public int frameRate = 30;
    public int superSize = 1;
    float lastKeyTime = 0.0f;

    static int takeNumber = 1;
    static string takeFolder;

    // The number the next take gets, or the current one while recording.
    public static int TakeNumber
    {
        get { return takeNumber; }
    }

    // The last take's folder, relative to the documents folder; null before the first take.
    public static string TakeFolder
    {
        get { return takeFolder; }
    }

    public bool Recording
    {
        get { return recording; }
    }

    void Start()
    {
        // A first press never toggles, however early in the game it comes.
        lastKeyTime = float.NegativeInfinity;
        CreateFolder(RootFolder);
        step = PrepareTake;
    }

    void Update()
    {
        if (Input.GetKeyDown(KeyCode.R))
        {
            float now = Time.time;
            if (now < lastKeyTime + DoublePressSeconds)
                recording = !recording;
            lastKeyTime = now;
        }
        GameUtils.InvokeIfSet(step);
    }

    void PrepareTake()
    {
        if (!recording)
            return;
        Time.captureFramerate = frameRate;
        takeFolder = TakePrefix + takeNumber.ToString(CultureInfo.InvariantCulture) + TakeSuffix;
        CreateFolder(takeFolder);
        step = CaptureFrame;
    }

    void CaptureFrame()
    {
        if (recording)
        {
            Application.CaptureScreenshot(takeFolder + Separator + Time.frameCount.ToString(CultureInfo.InvariantCulture) +
                Extension, superSize);
            return;
        }
        takeNumber += 1;
        step = PrepareTake;
        Time.captureFramerate = 0;
    }

    // Under the documents folder, where the screenshots are stored; a failure is logged and the shots of the take
    // are not stored.
    static void CreateFolder(string relative)
    {
        string documents = Application.persistentDataPath;
        string folder = string.IsNullOrEmpty(documents) ? null : Path.Combine(documents, relative);
        try
        {
            if (folder != null)
            {
                Directory.CreateDirectory(folder);
                return;
            }
        }
        catch (Exception error)
        {
            Debug.LogError(NoFolderText + folder + ": " + error.Message);
            return;
        }
        Debug.LogError(NoFolderText + relative + ": no documents folder");
    }
}
