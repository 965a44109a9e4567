using NerraEngine;

// The character test screen demo (--script-class SampleCharacterViewer): the game server of the service
// settings, the main service object and the game flow as the fight screens demo starts them, the game data
// requested once, then a camera, a light, a grey ground and a stage (a red block at its front, the two stand
// points 2 apart) under the character test viewer. Frames are 0.05 s.
public class SampleCharacterViewer : MonoBehaviour
{
    public const string LogPrefix = "SampleCharacterViewer: ";

    public CharacterTestViewer viewer;

    void Start()
    {
        Time.captureFramerate = 20;
        DontDestroyOnLoad(gameObject);
        SampleDemoParts.UseSettingsServer();
        ServiceObjectStartup.Initialize();
        GameFlow.Install();
        DataParser.RequestGameData(OnGameData);

        GameObject eye = new GameObject("Viewer camera");
        eye.tag = "MainCamera";
        // Far enough back that stand point A shows between the buttons on the left and the animation list.
        eye.transform.position = new Vector3(0, 2.5f, -14);
        eye.transform.rotation = Quaternion.Euler(6, 0, 0);
        Camera camera = eye.AddComponent<Camera>();
        camera.fieldOfView = 40;
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = new Color(0.1f, 0.1f, 0.3f, 1);

        GameObject sun = new GameObject("Viewer light");
        sun.transform.rotation = Quaternion.Euler(50, -30, 0);
        sun.transform.position = new Vector3(0, 4, -3);
        sun.AddComponent<Light>().intensity = 1;

        GameObject ground = GameObject.CreatePrimitive(PrimitiveType.Cube);
        ground.name = "Ground";
        ground.transform.localScale = new Vector3(20, 1, 20);
        ground.transform.position = new Vector3(0, -0.5f, 0);
        ground.renderer.sharedMaterial = Plain(new Color(0.5f, 0.5f, 0.5f, 1));

        GameObject stage = new GameObject("Stage");
        GameObject marker = GameObject.CreatePrimitive(PrimitiveType.Cube);
        marker.name = "Stage front";
        marker.transform.parent = stage.transform;
        marker.transform.localScale = new Vector3(3, 0.1f, 0.3f);
        marker.transform.localPosition = new Vector3(0, 0.05f, -1.2f);
        marker.renderer.sharedMaterial = Plain(new Color(0.8f, 0.1f, 0.1f, 1));
        GameObject pointA = SampleDemoParts.Child(stage, "Stand point A", new Vector3(-1, 0, 0));
        GameObject pointB = SampleDemoParts.Child(stage, "Stand point B", new Vector3(1, 0, 0));

        viewer = gameObject.AddComponent<CharacterTestViewer>();
        viewer.stage = stage;
        viewer.standPointA = pointA;
        viewer.standPointB = pointB;
    }

    static Material Plain(Color colour)
    {
        Material material = new Material(Shader.Find("Diffuse"));
        material.color = colour;
        return material;
    }

    void OnGameData(DownloadResult result)
    {
        Debug.Log(LogPrefix + "game data " + result);
    }
}
