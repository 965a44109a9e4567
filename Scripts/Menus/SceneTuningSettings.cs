using NerraEngine;

// The tuning values of a viewer scene, reachable through Instance once the holder is awake.
public class SceneTuningSettings : MonoBehaviour
{
    public static SceneTuningSettings Instance;

    // How far the viewer's camera stands from the model, its field of view in degrees and the light's intensity.
    public float viewDistance = 12;
    public float fieldOfView = 20;
    public float lightIntensity = 2;
    public Vector3 ambientColor = new Vector3(0.5f, 0.3f, 0.2f);

    void Awake()
    {
        Instance = this;
    }
}
