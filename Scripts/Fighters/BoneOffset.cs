using System.Collections.Generic;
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

    // The bone's offset component, added when it has none, remembered in the owner's cache so that every later
    // call answers the same one.
    public static BoneOffset GetOrAdd(Dictionary<Transform, BoneOffset> cache, Transform bone)
    {
        BoneOffset offset;
        if (cache.TryGetValue(bone, out offset) && offset != null)
            return offset;
        offset = bone.GetComponent<BoneOffset>();
        if (offset == null)
            offset = bone.gameObject.AddComponent<BoneOffset>();
        cache[bone] = offset;
        return offset;
    }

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
