using NerraEngine;

// Holds its camera at the screen's aspect as it was when the behaviour started.
public class CameraAspectLock : MonoBehaviour
{
    public float aspect;

    void Start()
    {
        aspect = (float)Screen.width / (float)Screen.height;
    }

    void Update()
    {
        camera.aspect = aspect;
    }
}
