using NerraEngine;

// Moves its object a fixed amount every frame: a rotation step added to the local Euler angles, a position
// step to the local position and a uniform scale step to the local scale. The steps are per frame, not per
// second. Its own transform is taken on waking; the steps are cleared on starting, before the screens set theirs.
public class TransformDrift : MonoBehaviour
{
    public Transform CachedTransform;
    public Vector3 RotationStep;
    public Vector3 PositionStep;
    public float ScaleStep;

    void Awake()
    {
        CacheTransform();
    }

    void Start()
    {
        ClearSteps();
    }

    void Update()
    {
        Step();
    }

    public void CacheTransform()
    {
        CachedTransform = transform;
    }

    public void ClearSteps()
    {
        RotationStep = Vector3.zero;
        PositionStep = Vector3.zero;
        ScaleStep = 0.0f;
    }

    // Note the order: the position step first.
    public void SetSteps(Vector3 positionStep, Vector3 rotationStep, float scaleStep)
    {
        PositionStep = positionStep;
        RotationStep = rotationStep;
        ScaleStep = scaleStep;
    }

    public void Step()
    {
        CachedTransform.localEulerAngles = CachedTransform.localEulerAngles + RotationStep;
        CachedTransform.localPosition = CachedTransform.localPosition + PositionStep;
        CachedTransform.localScale = CachedTransform.localScale + new Vector3(ScaleStep, ScaleStep, ScaleStep);
    }
}
