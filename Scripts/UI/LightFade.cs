using NerraEngine;

// Switches the light on after a delay and fades it linearly to the end intensity; starts over on every
// enable, since pooled copies are reused.
public class LightFade : MonoBehaviour
{
    public float duration = 1;
    public float delay;
    public float endIntensity;
    public float startIntensity;
    public bool destroyAtEnd;
    public float elapsed;
    public float delayLeft;

    public void Awake()
    {
        if (light != null)
            startIntensity = light.intensity;
    }

    public void OnEnable()
    {
        elapsed = 0;
        delayLeft = delay;
        if (delay > 0 && light != null)
            light.enabled = false;
    }

    public void Update()
    {
        float dt = Time.deltaTime;
        if (delayLeft > 0)
        {
            delayLeft -= dt;
            if (delayLeft <= 0 && light != null)
                light.enabled = true;
            return;
        }
        float t = elapsed / duration;
        if (t < 1)
        {
            elapsed += dt;
            // The step that completes the fade lands on the end intensity.
            if (light != null)
                light.intensity = elapsed >= duration ? endIntensity
                                                      : Mathf.Lerp(startIntensity, endIntensity, Mathf.ClampUnit(t));
        }
        else if (destroyAtEnd)
        {
            Destroy(gameObject);
        }
    }
}
