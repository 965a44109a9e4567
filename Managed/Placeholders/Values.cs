namespace NerraEngine
{
    public struct Vector2 { public float x, y; }
    public struct Vector3 { public float x, y, z; }
    public struct Vector4 { public float x, y, z, w; }
    public struct Quaternion { public float x, y, z, w; }
    public struct Matrix4x4
    {
        public float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
    }
    public struct Rect { public float x, y, width, height; }
    public struct Bounds { public Vector3 center, extents; }
    public struct Resolution { public int width, height, refreshRate; }
    public struct Particle { }
    public struct Color { public float r, g, b, a; }
    public struct Color32 { public byte r, g, b, a; }
    public struct LayerMask { public int value; }
    public struct CharacterInfo { }
    public struct Keyframe { public float time, value, inTangent, outTangent; }
    public struct BoneWeight { }
    public struct GradientColorKey { public Color color; public float time; }
    public struct GradientAlphaKey { public float alpha, time; }
    public struct AnimatorStateInfo { }
    public struct AnimatorTransitionInfo { }
    public struct AnimationInfo { }
    public struct SkeletonBone { }
    public struct HumanBone { }
    public struct UIVertex { }
    public struct UICharInfo { }
    public struct UILineInfo { }
    public sealed class TextGenerator { }
    public sealed class AnimationEvent { }
    public struct CacheIndex { }
}
