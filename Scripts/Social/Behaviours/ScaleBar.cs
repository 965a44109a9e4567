using NerraEngine;

// A bar shown by scaling: a scale (x, y) of its designed scale, moved so that it shrinks towards one side.
public class ScaleBar : MonoBehaviour
{
    Vector3 baseScale;
    Vector3 basePosition;
    bool measured;

    void Awake()
    {
        Measure();
    }

    void Measure()
    {
        if (measured)
            return;
        measured = true;
        baseScale = transform.localScale;
        basePosition = transform.localPosition;
    }

    public void SetScale(float x, float y)
    {
        Measure();
        transform.localScale = new Vector3(x * baseScale.x, y * baseScale.y, baseScale.z);
        transform.localPosition = basePosition - new Vector3((baseScale.x - baseScale.x * x) * 0.5f,
            (baseScale.y - baseScale.y * y) * 0.5f, 0.0f);
    }
}
