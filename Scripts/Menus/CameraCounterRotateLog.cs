using NerraEngine;

// Logs the camera that renders it and turns against that camera's rotation while it renders.
public class CameraCounterRotateLog : MonoBehaviour
{
    void Start()
    {
    }

    void Update()
    {
    }

    void OnEnable()
    {
        Debug.Log("CameraCounterRotateLog: enabled");
    }

    void OnDisable()
    {
        Debug.Log("CameraCounterRotateLog: disabled");
    }

    void OnWillRenderObject()
    {
        Camera current = Camera.current;
        Debug.Log("CameraCounterRotateLog: rendered by " + current.name);
        transform.rotation = Quaternion.Inverse(current.transform.rotation);
    }
}
