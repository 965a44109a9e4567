using NerraEngine;

// The game's main camera: one rig made from its prefab at start-up and kept for the run. It knows the game's
// fixed views and the two-phase blend between them, keeps the camera layer set (when it has one) at the main
// camera's field of view, and can check that the camera was left at its neutral pose. Main thread only.
public class MainCameraRig : MonoBehaviour
{
    // The rig's prefab, a whole resource path (category 0).
    public const string PrefabName = "MainCameraRig";
    public const string WrongFieldOfViewText = "MainCameraRig: the camera was left with the field of view ";
    public const string WrongPositionText = "MainCameraRig: the camera was left at ";
    public const string WrongRotationText = "MainCameraRig: the camera was left turned by ";
    const float NeutralFieldOfView = 45.0f;

    public static readonly Vector3 WideViewPosition = new Vector3(0.0f, -0.56f, -6.6f);
    public static readonly Vector3 BlendStartPosition = new Vector3(0.0f, -0.56f, -6.6f);
    public static readonly Vector3 BlendEndPosition = new Vector3(0.0f, -0.16f, 4.59f);
    public static readonly Vector3 BlendStartAngles = new Vector3(16.07f, 0.0f, 0.0f);
    static readonly Vector3 CloseViewPosition = new Vector3(-2.488161f, 0.09759685f, -10.66729f);
    static readonly Vector3 CloseViewAngles = new Vector3(354.222f, 353.5525f, 4.837797f);

    Camera mainCamera;
    Transform cameraTransform;
    public bool useCameraLayers = true;

    // Made by Create when the rig uses camera layers; null otherwise.
    public static CameraLayers CameraLayers { get; set; }
    public static MainCameraRig Instance { get; set; }

    public Camera MainCamera
    {
        get { return mainCamera; }
    }

    void Awake()
    {
        cameraTransform = transform;
        mainCamera = camera;
    }

    // The rig from its prefab, with its camera layer set when it uses one, kept across level loads; a rig with
    // layers also covers the screen in black for its first frame. A missing prefab raises the loader's error.
    public static void Create()
    {
        GameObject rig = (GameObject)Instantiate(PrefabLoader.LoadPrefab(PrefabName, 0));
        Instance = rig.GetComponent<MainCameraRig>();
        if (Instance.useCameraLayers)
        {
            ScreenCover.Create(1);
            CameraLayers = new CameraLayers(rig);
            CameraLayers.Init();
        }
        DontDestroyOnLoad(rig);
    }

    static void AttachLayers(bool attach)
    {
        if (CameraLayers == null)
            return;
        if (attach)
            CameraLayers.Attach(true);
        else
            CameraLayers.Detach();
    }

    static void LayersFieldOfView(float degrees)
    {
        if (CameraLayers != null)
            CameraLayers.SetFieldOfView(degrees);
    }

    // The neutral pose (field of view 45 at the origin, unturned, depth-only clearing); in check mode the
    // camera is repaired where it differs, each repair logged as an error.
    public void ResetView(bool checkOnly)
    {
        if (checkOnly)
        {
            if (mainCamera.fieldOfView != NeutralFieldOfView)
            {
                Debug.LogError(WrongFieldOfViewText + mainCamera.fieldOfView);
                mainCamera.fieldOfView = NeutralFieldOfView;
            }
            if (cameraTransform.position != Vector3.zero)
            {
                Debug.LogError(WrongPositionText + cameraTransform.position);
                cameraTransform.position = Vector3.zero;
            }
            if (cameraTransform.rotation != Quaternion.identity)
            {
                Debug.LogError(WrongRotationText + cameraTransform.rotation);
                cameraTransform.rotation = Quaternion.identity;
            }
            return;
        }
        AttachLayers(true);
        mainCamera.fieldOfView = NeutralFieldOfView;
        cameraTransform.position = Vector3.zero;
        cameraTransform.rotation = Quaternion.identity;
        LayersFieldOfView(NeutralFieldOfView);
        mainCamera.clearFlags = CameraClearFlags.Depth;
    }

    public Vector3 SetWideView(bool attachLayers)
    {
        AttachLayers(attachLayers);
        mainCamera.fieldOfView = 25.0f;
        cameraTransform.position = WideViewPosition;
        cameraTransform.rotation = Quaternion.identity;
        LayersFieldOfView(25.0f);
        mainCamera.clearFlags = CameraClearFlags.Depth;
        return cameraTransform.position;
    }

    // Phase 1 attaches the layers and places the camera at the blend's start, keeping its rotation (t is not
    // used); phase 0 blends from the start to the wide view by t, phase 2 from the wide view to the end, both
    // detached; the layers take the main camera's field of view in every phase.
    public void BlendView(int phase, float t)
    {
        if (phase == 1)
        {
            AttachLayers(true);
            cameraTransform.position = BlendStartPosition;
        }
        else
        {
            AttachLayers(false);
            if (phase == 0)
            {
                cameraTransform.position = Vector3.Lerp(BlendStartPosition, WideViewPosition, t);
                cameraTransform.eulerAngles = Vector3.Lerp(BlendStartAngles, Vector3.zero, t);
            }
            else if (phase == 2)
            {
                cameraTransform.position = Vector3.Lerp(WideViewPosition, BlendEndPosition, t);
                cameraTransform.eulerAngles = Vector3.zero;
            }
        }
        LayersFieldOfView(mainCamera.fieldOfView);
    }

    public void SetCloseView()
    {
        AttachLayers(true);
        mainCamera.fieldOfView = 40.0f;
        cameraTransform.position = CloseViewPosition;
        cameraTransform.eulerAngles = CloseViewAngles;
        LayersFieldOfView(40.0f);
    }
}
