using NerraEngine;

// The start-up of the blob-shadow demo level: the projected shadows set up on its object, the light straight
// down, a fighter (a 2 x 2 x 2 body standing on the origin, drawing nothing, and the data's 1 x 1 shadow shape
// skinned to its root on the shadow layer) over an 8 x 8 white ground that receives the shadows, and a camera looking down
// on the ground (orthographic, 4 units above and below the centre). Frame 10 is asked for as
// "shadowdemo-1.png"; then the fighter steps 1.25 along x and frame 14 is asked for as "shadowdemo-2.png".
public class SampleShadowDemo : MonoBehaviour
{
    public const string FirstShot = "shadowdemo-1.png";
    public const string SecondShot = "shadowdemo-2.png";
    public const float Step = 1.25f;
    // The shadow shape, skinned to one bone, comes with the data.
    public const string ShapeResource = "ShadowDemo/Shape";
    int frames;
    GameObject fighter;

    void Awake()
    {
        RTShadows.Setup(gameObject);
    }

    void Start()
    {
        GameObject sun = new GameObject("Sun");
        sun.transform.rotation = Quaternion.Euler(90, 0, 0);
        GameObject settingsHolder = new GameObject("Shadow settings");
        ShadowSettings settings = settingsHolder.AddComponent<ShadowSettings>();
        settings.shadowLight = sun.AddComponent<Light>();
        settings.areaScale = Vector3.one;
        settings.textureHeight = 34;

        fighter = new GameObject("Fighter");
        GameObject bodyObject = new GameObject("Body");
        bodyObject.transform.parent = fighter.transform;
        Mesh bodyMesh = new Mesh();
        bodyMesh.vertices = new[] { new Vector3(-1, 0, -1), new Vector3(1, 2, 1), new Vector3(-1, 2, 1) };
        bodyMesh.triangles = new[] { 0, 1, 2 };
        bodyObject.AddComponent<MeshFilter>().mesh = bodyMesh;
        Renderer body = bodyObject.AddComponent<MeshRenderer>();

        GameObject shape = new GameObject("Shadow shape");
        shape.SetActive(false);
        shape.layer = LayerMask.NameToLayer(RTShadows.LayerName);
        shape.transform.parent = fighter.transform;
        SkinnedMeshRenderer skinned = shape.AddComponent<SkinnedMeshRenderer>();
        skinned.sharedMesh = Resources.Load(ShapeResource, typeof(Mesh)) as Mesh;
        skinned.bones = new[] { fighter.transform };
        skinned.rootBone = fighter.transform;
        shape.AddComponent<BlobShadowCaster>().body = body;
        shape.SetActive(true);

        Texture2D white = new Texture2D(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                white.SetPixel(x, y, Color.white);
        white.Apply();
        GameObject ground = new GameObject("Ground");
        ground.SetActive(false);
        ground.AddComponent<MeshFilter>().mesh = FlatQuad(4, 0);
        MeshRenderer groundRenderer = ground.AddComponent<MeshRenderer>();
        Material groundMaterial = new Material(Shader.Find("Diffuse"));
        groundMaterial.mainTexture = white;
        groundRenderer.sharedMaterial = groundMaterial;
        ground.AddComponent<BlobShadowReceiver>();
        ground.SetActive(true);

        GameObject eye = new GameObject("Ground view");
        eye.transform.position = new Vector3(0, 10, 0);
        eye.transform.rotation = Quaternion.Euler(90, 0, 0);
        Camera view = eye.AddComponent<Camera>();
        view.orthographic = true;
        view.orthographicSize = 4;
        view.nearClipPlane = 1;
        view.farClipPlane = 20;
        view.clearFlags = CameraClearFlags.SolidColor;
        view.backgroundColor = new Color(0, 0, 1, 1);
        view.cullingMask = ~(1 << shape.layer);
    }

    // A quad in the x-z plane at height y, side 2 h, uvs over it.
    static Mesh FlatQuad(float h, float y)
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new[] { new Vector3(-h, y, -h), new Vector3(h, y, -h), new Vector3(h, y, h), new Vector3(-h, y, h) };
        mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
        mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
        return mesh;
    }

    void Update()
    {
        ++frames;
        if (frames == 10)
            Application.CaptureScreenshot(FirstShot);
        if (frames == 11)
            fighter.transform.position = new Vector3(Step, 0, 0);
        if (frames == 14)
            Application.CaptureScreenshot(SecondShot);
    }
}
