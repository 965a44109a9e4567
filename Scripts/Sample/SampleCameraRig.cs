using NerraEngine;

// Plays one camera move on the main camera rig towards the lit corner's cube and, once it has landed, renders
// the rig's camera and a camera placed at the move's target directly, and logs the largest difference of one
// channel between the two frames and how many colours the rig's frame holds. The rig draws into a small
// texture of its own only when compared, takes no mouse events and keeps out of the scene cameras' order, so the
// sample scene's screen, picks and camera list are left as they were.
public class SampleCameraRig : MonoBehaviour
{
    public static readonly Vector3 TargetPosition = new Vector3(20.5f, 3.5f, -1.0f);
    public static readonly Vector3 TargetAngles = new Vector3(12.0f, -4.0f, 0.0f);
    public const float Duration = 0.5f;
    public const int Width = 64;
    public const int Height = 48;
    const float LayerDepth = -10.0f;

    bool landed;
    bool compared;

    // Makes the rig, draws it into its own texture and keeps it out of the mouse's picks from its first
    // frame on, then plays the move from the host's Start.
    public static void CreateRig(GameObject host)
    {
        MainCameraRig.Create();
        // The rig's start-up cover would hide the sample scene's first frames: it goes at once.
        foreach (Object cover in FindObjectsOfType(typeof(ScreenCover)))
            DestroyImmediate(((ScreenCover)cover).gameObject);
        Camera rig = MainCameraRig.Instance.MainCamera;
        rig.targetTexture = new RenderTexture(Width, Height, 16);
        // Rendered only when compared: a disabled camera is in no camera list and takes no mouse picks.
        rig.enabled = false;
        rig.eventMask = 0;
        // The layer cameras draw nothing; ordered before the scene's own cameras, which keep the last places.
        if (MainCameraRig.CameraLayers != null)
        {
            MainCameraRig.CameraLayers.FirstLayer.camera.depth = LayerDepth;
            MainCameraRig.CameraLayers.SecondLayer.camera.depth = LayerDepth + 1.0f;
        }
        host.AddComponent<SampleCameraRig>();
    }

    void Start()
    {
        Camera rig = MainCameraRig.Instance.MainCamera;
        CameraMoveTo move = new CameraMoveTo(TargetPosition, Quaternion.Euler(TargetAngles), Duration);
        move.SetOnComplete(() => landed = true);
        CameraMoveRunner.Play(rig, move);
    }

    void Update()
    {
        if (!landed || compared)
            return;
        compared = true;
        Camera rig = MainCameraRig.Instance.MainCamera;
        Color32[] moved = Shoot(rig);

        GameObject placed = new GameObject("SampleCameraRig reference");
        placed.transform.position = TargetPosition;
        placed.transform.rotation = Quaternion.Euler(TargetAngles);
        Camera reference = placed.AddComponent<Camera>();
        reference.enabled = false;
        reference.fieldOfView = rig.fieldOfView;
        reference.nearClipPlane = rig.nearClipPlane;
        reference.farClipPlane = rig.farClipPlane;
        reference.clearFlags = rig.clearFlags;
        reference.cullingMask = rig.cullingMask;
        reference.targetTexture = new RenderTexture(Width, Height, 16);
        Color32[] direct = Shoot(reference);
        RenderTexture own = reference.targetTexture;
        reference.targetTexture = null;
        Destroy(own);
        Destroy(placed);

        int largest = 0;
        System.Collections.Generic.HashSet<int> colours = new System.Collections.Generic.HashSet<int>();
        for (int i = 0; i < moved.Length; ++i)
        {
            largest = Mathf.Max(largest, Mathf.Abs(moved[i].r - direct[i].r));
            largest = Mathf.Max(largest, Mathf.Abs(moved[i].g - direct[i].g));
            largest = Mathf.Max(largest, Mathf.Abs(moved[i].b - direct[i].b));
            colours.Add(moved[i].r << 16 | moved[i].g << 8 | moved[i].b);
        }
        Debug.Log("SampleCameraRig: after its move the rig's frame differs from a camera placed there by at most " +
            largest + " per channel, over " + colours.Count + " colours");
    }

    static Color32[] Shoot(Camera camera)
    {
        camera.Render();
        RenderTexture texture = camera.targetTexture;
        RenderTexture.active = texture;
        Texture2D copy = new Texture2D(texture.width, texture.height);
        copy.ReadPixels(new Rect(0, 0, texture.width, texture.height), 0, 0);
        copy.Apply();
        RenderTexture.active = null;
        Color[] pixels = copy.GetPixels(0, 0, texture.width, texture.height, 0);
        Destroy(copy);
        Color32[] bytes = new Color32[pixels.Length];
        for (int i = 0; i < pixels.Length; ++i)
            bytes[i] = pixels[i];
        return bytes;
    }
}
