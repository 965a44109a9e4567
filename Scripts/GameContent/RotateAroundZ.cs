using NerraEngine;

// Turns its object about the local z axis on game time, clockwise by default.
public class RotateAroundZ : MonoBehaviour
{
    public Transform cachedTransform;

    // Degrees per second; the sign is ignored.
    public float speed = 20.0f;

    public bool clockwise = true;

    void Start()
    {
        CacheTransform();
    }

    public void CacheTransform()
    {
        cachedTransform = transform;
    }

    void Update()
    {
        float sign = clockwise ? -1 : 1;
        cachedTransform.Rotate(new Vector3(0, 0, 1), Mathf.Abs(speed) * sign * GameSpeed.DeltaTime, RelativeSpace.Local);
    }
}
