using NerraEngine;

// Breathes the object: its start scale times a factor that runs back and forth between minScale and maxScale,
// one way per second of game time.
public class PulseScale : MonoBehaviour
{
    public float minScale = 1.0f;
    public float maxScale = 1.2f;
    public float direction = 1.0f;
    public Vector3 baseScale;
    public float pulse = 1.0f;

    void Start()
    {
        baseScale = transform.localScale;
    }

    void Update()
    {
        pulse += GameSpeedManager.DeltaTime * direction;
        if (pulse < 0)
        {
            pulse = 0;
            direction = 1;
        }
        else if (pulse > 1)
        {
            pulse = 1;
            direction = -1;
        }
        transform.localScale = baseScale * Mathf.Lerp(minScale, maxScale, pulse);
    }
}
