using NerraEngine;

// The turntable test scene before the sample camera: a cube in the sample cube's lit material that the turntable
// viewer turns by dragging (30 times the default speed) with the sun's position fed to its material, the runtime
// quad in white beside it, an orthographic view (drawing nothing) that feeds its rectangle to the cube's
// material, the tuning settings and the idle behaviour. Each drag's turn is logged when it ends.
public class SampleTurntableScene : MonoBehaviour
{
    public const float DragSpeed = 30;
    TurntableViewer viewer;
    bool dragging;
    float startAngle;

    void Start()
    {
        GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
        cube.name = "Turntable model";
        cube.transform.position = new Vector3(20.6f, 4.6f, 5);
        cube.transform.localScale = Vector3.one * 0.6f;
        // The sample scene's own lit cube lends its material.
        GameObject sample = GameObject.Find("Cube");
        cube.renderer.sharedMaterial = sample != null ? sample.renderer.sharedMaterial : new Material(Shader.Find("Diffuse"));
        cube.AddComponent<IdleBehaviour>();

        GameObject sun = GameObject.Find("Sun");
        if (sun == null)
        {
            sun = new GameObject("Turntable light");
            sun.AddComponent<Light>();
        }

        GameObject holder = new GameObject("Turntable viewer");
        holder.SetActive(false);
        viewer = holder.AddComponent<TurntableViewer>();
        viewer.target = cube.transform;
        viewer.lightSource = sun.transform;
        viewer.shadedObject = cube.renderer;
        viewer.dragSpeed = DragSpeed;
        holder.SetActive(true);

        GameObject quad = new GameObject("Runtime quad");
        quad.SetActive(false);
        quad.transform.position = new Vector3(19.3f, 4.6f, 5);
        quad.transform.localScale = Vector3.one * 0.3f;
        Material white = new Material(Shader.Find("Diffuse"));
        white.color = Color.white;
        quad.AddComponent<RuntimeQuad>().material = white;
        quad.SetActive(true);

        GameObject view = new GameObject("Turntable view feed");
        view.SetActive(false);
        view.transform.position = new Vector3(20, 10, 5);
        view.transform.rotation = Quaternion.Euler(90, 0, 0);
        Camera eye = view.AddComponent<Camera>();
        eye.orthographic = true;
        eye.orthographicSize = 4;
        eye.cullingMask = 0;
        eye.clearFlags = CameraClearFlags.Nothing;
        eye.depth = -10;
        view.AddComponent<CameraViewToMaterials>().renderers = new Component[] { cube.renderer };
        view.SetActive(true);

        new GameObject("Turntable tuning").AddComponent<SceneTuningSettings>();
        SceneTuningSettings tuning = SceneTuningSettings.Instance;
        Debug.Log("SampleTurntableScene: tuning " + tuning.viewDistance + " " + tuning.fieldOfView + " " +
            tuning.lightIntensity);
    }

    void Update()
    {
        if (viewer == null || viewer.dragging == dragging)
            return;
        dragging = viewer.dragging;
        float angle = viewer.target.localEulerAngles.y;
        if (dragging)
        {
            startAngle = angle;
            return;
        }
        float turned = angle - startAngle;
        if (turned > 180)
            turned -= 360;
        else if (turned <= -180)
            turned += 360;
        Debug.Log("SampleTurntableScene: turned " + turned.ToString("0.0"));
    }
}
