using NerraEngine;

// Keeps its camera orthographic with a size that maps one world unit (times the camera's own scale) to
// one screen pixel over the height of the camera's viewport.
public class UIOrthoSizeFitter : MonoBehaviour
{
    [System.NonSerialized]
    public Camera cachedCamera;

    [System.NonSerialized]
    public Transform cachedTransform;

    void Start()
    {
        cachedCamera = GetComponent<Camera>();
        cachedTransform = transform;
        if (cachedCamera != null)
            cachedCamera.orthographic = true;
    }

    void Update()
    {
        if (cachedCamera == null)
            return;
        Rect view = cachedCamera.rect;
        float screenHeight = Screen.height;
        float y0 = view.y * screenHeight;
        float y1 = (view.y + view.height) * screenHeight;
        float size = (y1 - y0) * 0.5f * cachedTransform.lossyScale.y;
        if (!Mathf.NearlyEqual(cachedCamera.orthographicSize, size))
            cachedCamera.orthographicSize = size;
    }
}
