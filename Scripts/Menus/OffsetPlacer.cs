using NerraEngine;

// Holds its renderer's object leftOffset to the left (-x) and forwardOffset ahead (+z) of where it started.
public class OffsetPlacer : MonoBehaviour
{
    public float leftOffset;
    public float forwardOffset;
    Vector3 basePosition;

    void Start()
    {
        basePosition = renderer.transform.position;
    }

    void Update()
    {
        renderer.transform.position = basePosition + new Vector3(-1, 0, 0) * leftOffset + new Vector3(0, 0, 1) * forwardOffset;
    }

    void LateUpdate()
    {
    }
}
