using NerraEngine;

// The camera layer set of a rig: two depth-only cameras drawn after the rig's own, which ride under the rig
// while attached and stay where they are at the top of the scene while detached. Main thread only.
public class CameraLayers
{
    public const string FirstLayerName = "CameraLayer1";
    public const string SecondLayerName = "CameraLayer2";

    readonly GameObject owner;
    GameObject firstLayer;
    GameObject secondLayer;

    public CameraLayers(GameObject owner)
    {
        this.owner = owner;
    }

    public GameObject FirstLayer
    {
        get { return firstLayer; }
    }

    public GameObject SecondLayer
    {
        get { return secondLayer; }
    }

    // Makes the two layer cameras, attached.
    public void Init()
    {
        firstLayer = MakeLayer(FirstLayerName, 1.0f);
        secondLayer = MakeLayer(SecondLayerName, 2.0f);
        Attach(true);
    }

    GameObject MakeLayer(string name, float depthAbove)
    {
        GameObject layer = new GameObject(name);
        Camera camera = layer.AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags.Depth;
        camera.cullingMask = 0;
        Camera main = owner.camera;
        camera.depth = (main != null ? main.depth : 0.0f) + depthAbove;
        return layer;
    }

    public void Attach()
    {
        Attach(true);
    }

    // Under the owner's transform; with resetPose at its origin with its orientation.
    public void Attach(bool resetPose)
    {
        foreach (GameObject layer in new[] { firstLayer, secondLayer })
        {
            if (layer == null)
                continue;
            layer.transform.parent = owner.transform;
            if (resetPose)
            {
                layer.transform.localPosition = Vector3.zero;
                layer.transform.localEulerAngles = Vector3.zero;
            }
        }
    }

    public void Detach()
    {
        foreach (GameObject layer in new[] { firstLayer, secondLayer })
        {
            if (layer != null)
                layer.transform.parent = null;
        }
    }

    // Both layer cameras' field of view.
    public void SetFieldOfView(float degrees)
    {
        foreach (GameObject layer in new[] { firstLayer, secondLayer })
        {
            if (layer != null)
                layer.camera.fieldOfView = degrees;
        }
    }
}
