// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // A key of an animation curve: time, value and the incoming and outgoing slopes.
    public struct Keyframe
    {
        private float m_Time;
        private float m_Value;
        public float inSlope;
        public float outSlope;

        public Keyframe(float time, float value)
        {
            m_Time = time;
            m_Value = value;
            inSlope = 0.0f;
            outSlope = 0.0f;
        }

        public Keyframe(float time, float value, float inSlope, float outSlope)
        {
            m_Time = time;
            m_Value = value;
            this.inSlope = inSlope;
            this.outSlope = outSlope;
        }

        public float time
        {
            get { return m_Time; }
        }

        public float value
        {
            get { return m_Value; }
        }
    }

    // A clip playing on an animator layer, by instance id (0 for none), and its weight.
    public struct AnimationInfo
    {
        private int m_ClipInstanceID;
        private float m_Weight;

        public AnimationClip clip
        {
            get { return m_ClipInstanceID != 0 ? ClipInstanceToScriptingObject(m_ClipInstanceID) : null; }
        }

        public float weight
        {
            get { return m_Weight; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AnimationClip ClipInstanceToScriptingObject(int instanceID);
    }

    public struct AnimatorStateInfo
    {
        private int m_Name;
        private int m_Path;
        private float m_NormalizedTime;
        private float m_Length;
        private int m_Tag;
        private int m_Loop;

        public int pathHash { get { return m_Path; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
        public float length { get { return m_Length; } }
        public int tagHash { get { return m_Tag; } }
        public bool loop { get { return m_Loop != 0; } }

        // The state's name or its path ("Layer.State").
        public bool HasName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_Name || hash == m_Path;
        }

        public bool HasTag(string tag)
        {
            return Animator.StringToHash(tag) == m_Tag;
        }
    }

    public struct AnimatorTransitionInfo
    {
        private int m_Name;
        private int m_AlternateName;
        private float m_NormalizedTime;

        public int nameHash { get { return m_Name; } }
        public int alternateNameHash { get { return m_AlternateName; } }
        public float normalizedTime { get { return m_NormalizedTime; } }

        public bool HasName(string name)
        {
            return Animator.StringToHash(name) == m_Name;
        }

        public bool HasAlternateName(string name)
        {
            return Animator.StringToHash(name) == m_AlternateName;
        }
    }

    // A bone of a skeleton description: its name, then eleven words of transform.
    public struct SkeletonBone
    {
        public string name;
        public Vector3 position;
        public Quaternion rotation;
        public Vector3 scale;
        public int transformModified;
    }

    // Eleven words of joint limits.
    public struct HumanLimit
    {
        public Vector3 min;
        public Vector3 max;
        public Vector3 center;
        public float axisLength;
        public int useDefaultValues;
    }

    // A skeleton bone mapped to a humanoid bone, with its limits.
    public struct HumanBone
    {
        private string m_BoneName;
        private string m_HumanName;
        public HumanLimit limit;

        public string boneName
        {
            get { return m_BoneName; }
            set { m_BoneName = value; }
        }

        public string humanName
        {
            get { return m_HumanName; }
            set { m_HumanName = value; }
        }
    }

    public struct GradientColorKey
    {
        public Color color;
        public float time;
    }

    public struct GradientAlphaKey
    {
        public float alpha;
        public float time;
    }
}
