using NerraEngine;

// Bobs an object along its local axes and turns it about its local x and y axes around the pose it had at
// start-up, on a sine of a phase that starts at a random point. Decoration: engine frame time.
public class SwayMotion : MonoBehaviour
{
    Transform cachedTransform;
    public float speed = 2.0f;
    public bool swayZ;
    public float amplitudeZ = 2.0f;
    public bool swayY;
    public float amplitudeY = 2.0f;
    public bool swayX;
    public float amplitudeX = 2.0f;
    public bool turnY;
    public float angleY = 5.0f;
    public bool turnX;
    public float angleX = 5.0f;
    public Vector3 restPosition;
    public Quaternion restRotation;
    public float phase;

    Transform Cached
    {
        get
        {
            if (cachedTransform == null)
                cachedTransform = transform;
            return cachedTransform;
        }
    }

    void Awake()
    {
        StoreRest();
    }

    void Start()
    {
        StoreRest();
        phase = Random.Range(0.0f, 10.0f);
    }

    void StoreRest()
    {
        restPosition = Cached.localPosition;
        restRotation = Cached.localRotation;
    }

    // Each enabled axis sets the position from the rest pose, so the last of z, y, x wins.
    void Update()
    {
        phase += speed * Time.deltaTime;
        float s = Mathf.Sin(phase);
        Transform t = Cached;
        if (swayZ)
            t.localPosition = restPosition + new Vector3(0.0f, 0.0f, s * amplitudeZ);
        if (swayY)
            t.localPosition = restPosition + new Vector3(0.0f, s * amplitudeY, 0.0f);
        if (swayX)
            t.localPosition = restPosition + new Vector3(s * amplitudeX, 0.0f, 0.0f);
        if (turnX || turnY)
            t.localRotation = restRotation * Quaternion.Euler(turnX ? s * angleX : 0.0f, turnY ? s * angleY : 0.0f, 0.0f);
    }
}
