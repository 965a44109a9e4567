using NerraEngine;

// Turns its sprite about z on game time and pulses its alpha with a sine on engine time.
public class SpinningGlow : MonoBehaviour
{
    public UISpriteWidget sprite;

    // Degrees per second.
    public float rotationSpeed;

    // Radians per second.
    public float pulseFrequency = 1.0f;

    // How far the alpha dips below 1.
    public float pulseDepth = 0.2f;

    public float elapsed;

    void Start()
    {
        CacheSprite();
    }

    public void CacheSprite()
    {
        sprite = GetComponent<UISpriteWidget>();
    }

    void Update()
    {
        elapsed += Time.deltaTime;
        sprite.transform.Rotate(new Vector3(0, 0, 1), rotationSpeed * GameSpeed.DeltaTime, RelativeSpace.Local);
        sprite.alpha = 1 - pulseDepth * (Mathf.Sin(elapsed * pulseFrequency) + 1) * 0.5f;
    }
}
