// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

using System.Runtime.InteropServices;

namespace NerraEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class ParticleSystem : Component
    {
        // The particle system's own particle record, copied as it is.
        public struct Particle
        {
            private Vector3 m_Position;
            private Vector3 m_Velocity;
            private Vector3 m_AnimatedVelocity;   // simulation state; 0 for particles made by script
            private Vector3 m_AxisOfRotation;     // simulation state; 0 for particles made by script
            private float m_Rotation;             // radians
            private float m_AngularVelocity;      // radians per second
            private float m_Size;
            private Color32 m_Color;
            private uint m_RandomSeed;
            private float m_Lifetime;             // remaining
            private float m_StartLifetime;
            private float m_EmitAccumulator0;     // simulation state; 0 for particles made by script
            private float m_EmitAccumulator1;

            // Degrees to radians: the float nearest pi / 180.
            private const float kDegreesToRadians = 0.0174532924f;

            public Vector3 position
            {
                get { return m_Position; }
                set { m_Position = value; }
            }

            public Vector3 velocity
            {
                get { return m_Velocity; }
                set { m_Velocity = value; }
            }

            public float lifetime { set { m_Lifetime = value; } }
            public float startLifetime { set { m_StartLifetime = value; } }
            public float size { set { m_Size = value; } }
            public Color32 color { set { m_Color = value; } }
            public uint randomSeed { set { m_RandomSeed = value; } }

            // In degrees; stored in radians.
            public float rotation { set { m_Rotation = value * kDegreesToRadians; } }
            public float angularVelocity { set { m_AngularVelocity = value * kDegreesToRadians; } }
        }
    }
}
