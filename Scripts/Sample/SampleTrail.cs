using NerraEngine;
using Wrenloft.Effects.Trails;

// The trail demo: an orthographic camera of size 2 at (5, 0, -10) over the trail layer clears the whole screen to
// black; a red trail (half-width 1 to 0, alpha 1 to 0 over a 1.5 s life) then moves 0.5 along x each frame for
// 20 frames, 1/16 s apart, from x = 0. The frame its 20th point appears in is asked for as "trail.png" in the
// documents folder.
public class SampleTrail : MonoBehaviour
{
    public const int Layer = 26;
    public const int Moves = 20;
    public const string ShotFile = "trail.png";
    Trail trail;
    int moves;
    bool shot;

    // The level's load resets the clock and its capture rate after Awake.
    void Start()
    {
        Time.captureFramerate = 16;
        GameObject eye = new GameObject("trail camera");
        Camera view = eye.AddComponent<Camera>();
        view.transform.position = new Vector3(5, 0, -10);
        view.orthographic = true;
        view.orthographicSize = 2;
        view.nearClipPlane = 1;
        view.farClipPlane = 21;
        view.depth = 50;
        view.clearFlags = CameraClearFlags.SolidColor;
        view.backgroundColor = new Color(0, 0, 0, 1);
        view.cullingMask = 1 << Layer;

        Texture2D white = new Texture2D(1, 1, TextureFormat.RGBA32, false);
        white.SetPixel(0, 0, Color.white);
        white.Apply();
        Material material = new Material(Shader.Find("UI/Toolkit Tinted"));
        material.mainTexture = white;

        GameObject moving = new GameObject("sample trail");
        moving.layer = Layer;
        trail = moving.AddComponent<Trail>();
        trail.Reset();
        RibbonSettings settings = trail.settings;
        settings.material = material;
        settings.lifeSpan = 1.5f;
        settings.linearSize = true;
        settings.linearColor = true;
        settings.colorAtBirth = new Color(1, 0, 0, 1);
        settings.colorAtDeath = new Color(1, 0, 0, 0);
        trail.emitOn = true;
    }

    // After every update: the trail sees each move in its next frame.
    void LateUpdate()
    {
        if (trail == null || !trail.emittedLastFrame || shot)
            return;
        if (moves == Moves)
        {
            Debug.Log("SampleTrail: " + trail.activeRibbon.points.Count + " points, shot taken");
            Application.CaptureScreenshot(ShotFile);
            shot = true;
            return;
        }
        trail.transform.position += new Vector3(0.5f, 0, 0);
        moves += 1;
    }
}
