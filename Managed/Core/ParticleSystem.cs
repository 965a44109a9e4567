// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Emits and simulates particles; its play operations reach the systems on child objects too.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class ParticleSystem : Component
    {
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isStopped { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float playbackSpeed { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool enableEmission { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern float emissionRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float startSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern float startSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float startLifetime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Color startColor
        {
            set { INTERNAL_set_startColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_startColor(ref Color value);

        // size below 0 or beyond the array takes the whole array.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParticles(Particle[] particles, int size);

        // The number of particles copied: at most the array's length.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetParticles(Particle[] particles);

        public void Play() { Play(true); }
        public void Stop() { Stop(true); }
        public void Clear() { Clear(true); }
        public bool IsAlive() { return IsAlive(true); }

        public void Play(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Play();
                return;
            }
            WithChildren(Walk.Play);
        }

        public void Stop(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Stop();
                return;
            }
            WithChildren(Walk.Stop);
        }

        public void Clear(bool withChildren)
        {
            if (!withChildren)
            {
                Internal_Clear();
                return;
            }
            WithChildren(Walk.Clear);
        }

        public bool IsAlive(bool withChildren)
        {
            if (!withChildren)
                return Internal_IsAlive();
            return WithChildren(Walk.IsAlive);
        }

        public void Emit(int count)
        {
            INTERNAL_CALL_Emit(this, count);
        }

        public void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
        {
            Particle particle = new Particle();
            particle.position = position;
            particle.velocity = velocity;
            particle.lifetime = lifetime;
            particle.startLifetime = lifetime;
            particle.size = size;
            particle.rotation = 0f;
            particle.angularVelocity = 0f;
            particle.color = color;
            particle.randomSeed = 5;
            Internal_Emit(ref particle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Play();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Stop();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Clear();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Internal_IsAlive();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Emit(ParticleSystem self, int count);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Emit(ref Particle particle);

        private enum Walk { Play, Stop, Clear, IsAlive }

        // The list of the thread's last walk, taken again while no walk of the thread runs.
        [System.ThreadStatic] private static List<ParticleSystem> s_KeptWalk;
        [System.ThreadStatic] private static bool s_KeptWalkInUse;

        // The step on this system and the systems below it, in walk order; the alive test stops at the first
        // alive one. A system whose engine object is gone raises.
        private bool WithChildren(Walk step)
        {
            if (!this)
                throw new System.NullReferenceException();
            bool kept = !s_KeptWalkInUse;
            List<ParticleSystem> systems;
            if (kept)
            {
                if (s_KeptWalk == null)
                    s_KeptWalk = new List<ParticleSystem>();
                systems = s_KeptWalk;
                s_KeptWalkInUse = true;
            }
            else
            {
                systems = new List<ParticleSystem>();
            }
            try
            {
                systems.Add(this);
                CollectChildSystems(transform, systems);
                for (int i = 0; i < systems.Count; ++i)
                {
                    ParticleSystem system = systems[i];
                    switch (step)
                    {
                    case Walk.Play:
                        system.Internal_Play();
                        break;
                    case Walk.Stop:
                        system.Internal_Stop();
                        break;
                    case Walk.Clear:
                        system.Internal_Clear();
                        break;
                    default:
                        if (system.Internal_IsAlive())
                            return true;
                        break;
                    }
                }
                return false;
            }
            finally
            {
                systems.Clear();
                if (kept)
                    s_KeptWalkInUse = false;
            }
        }

        // Depth first in child order; a child without a system ends its branch.
        private static void CollectChildSystems(Transform transform, List<ParticleSystem> systems)
        {
            for (int i = 0; i < transform.childCount; ++i)
            {
                Transform child = transform.GetChild(i);
                ParticleSystem system = child.gameObject.particleSystem;
                if (system == null)
                    continue;
                systems.Add(system);
                CollectChildSystems(child, systems);
            }
        }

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
            public Color32 color
            {
                get { return m_Color; }
                set { m_Color = value; }
            }
            public uint randomSeed { set { m_RandomSeed = value; } }

            // In degrees; stored in radians.
            public float rotation { set { m_Rotation = value * kDegreesToRadians; } }
            public float angularVelocity { set { m_AngularVelocity = value * kDegreesToRadians; } }
        }
    }
}
