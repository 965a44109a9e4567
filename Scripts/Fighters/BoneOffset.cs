using NerraEngine;

// Offsets a bone's pose on top of its animation: each frame, after the animation has posed the bone, its
// Euler, position and scale offsets are added to the bone's local values.
public class BoneOffset : MonoBehaviour
{
    public Vector3 PositionOffset;
    public Vector3 EulerOffset;
    public Vector3 ScaleOffset;
    // Kept for the callers that set them; not used by the offsets.
    public Vector3 TargetPosition;
    public float Degrees;
    public float Weight;

    public void SetOffsets(Vector3 position, Vector3 euler, Vector3 scale)
    {
        PositionOffset = position;
        EulerOffset = euler;
        ScaleOffset = scale;
    }

    public void Set(Vector3 position, float degrees, float weight)
    {
        TargetPosition = position;
        Degrees = degrees;
        Weight = weight;
    }

    void LateUpdate()
    {
        Transform bone = transform;
        bone.localEulerAngles = bone.localEulerAngles + EulerOffset;
        bone.localPosition = bone.localPosition + PositionOffset;
        bone.localScale = bone.localScale + ScaleOffset;
    }
}
