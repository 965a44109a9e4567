using System;
using System.IO;
using NerraEngine;

// A development aid on a camera: on request, or when its key goes down, renders the camera once into an
// off-screen image of a fixed large size and writes it as a PNG file in the application's data folder.
public class LargeScreenshotCapture : MonoBehaviour
{
    public const string CaptureKey = "f9";
    public const string FileNameFormat = "{0}/Screenshot_{1}x{2}_{3}.png";
    public const string DateTimeFormat = "yyyy-MM-dd_HH-mm-ss";

    public int width;
    public int height;
    public bool captureRequested;

    public LargeScreenshotCapture()
    {
        width = 2550;
        height = 3300;
        captureRequested = false;
    }

    public void RequestCapture()
    {
        captureRequested = true;
    }

    public static string BuildFileName(int width, int height)
    {
        return string.Format(FileNameFormat, Application.dataPath, width, height,
            DateTime.Now.ToString(DateTimeFormat));
    }

    void Update()
    {
        if (Input.GetKeyDown(CaptureKey))
            captureRequested = true;
        if (!captureRequested)
            return;
        // Cleared whatever happens: a request left pending would render the large image every frame.
        captureRequested = false;
        Camera view = camera;
        RenderTexture target = new RenderTexture(width, height, 24);
        view.targetTexture = target;
        Texture2D image = new Texture2D(width, height, TextureFormat.RGB24, false);
        view.Render();
        RenderTexture.active = target;
        image.ReadPixels(new Rect(0, 0, width, height), 0, 0);
        view.targetTexture = null;
        RenderTexture.active = null;
        Destroy(target);
        byte[] png = image.EncodeToPNG();
        Destroy(image);
        string path = BuildFileName(width, height);
        try
        {
            File.WriteAllBytes(path, png);
        }
        catch (Exception failure)
        {
            Debug.LogError("LargeScreenshotCapture: cannot write " + path + ": " + failure.Message);
        }
    }
}
