using NerraEngine;

namespace Nerra.Bench
{
    // A homing stream over 100 live particles, and loops of its frame against loops that only read and
    // write the same particles.
    public static class HomingStreamProbe
    {
        public const int Particles = 100;

        static HomingParticleStream s_Stream;
        static ParticleSystem s_System;
        static ParticleSystem.Particle[] s_Buffer;

        // Once per process; false when the stream could not be made or does not run.
        public static bool Build()
        {
            if (s_Stream != null)
                return true;
            GameObject holder = new GameObject("stream");
            s_System = holder.AddComponent<ParticleSystem>();
            s_System.emissionRate = 0.0f;
            s_Stream = holder.AddComponent<HomingParticleStream>();
            s_Stream.system = s_System;
            s_Stream.waitSystems = new[] { s_System };
            Transform source = new GameObject("source").transform;
            Transform a = new GameObject("a").transform;
            Transform b = new GameObject("b").transform;
            a.position = new Vector3(5, 0, 5);
            b.position = new Vector3(-5, 0, 5);
            s_Stream.Play(source, a, b, null);
            s_Buffer = new ParticleSystem.Particle[Particles];
            for (int i = 0; i < Particles; ++i)
            {
                s_Buffer[i].position = new Vector3(0, 0, i * 0.01f);
                s_Buffer[i].velocity = new Vector3(0, 0, 2);
                s_Buffer[i].lifetime = 1000.0f;
                s_Buffer[i].startLifetime = 1000.0f;
                s_Buffer[i].size = 1.0f;
            }
            s_System.SetParticles(s_Buffer, Particles);
            return s_Stream.enabled && s_System.isPlaying && s_System.GetParticles(s_Buffer) == Particles;
        }

        // The stream's frames; answers the particles seen in the last one.
        public static int StreamFrames(int count)
        {
            for (int i = 0; i < count; ++i)
                s_Stream.Update();
            return s_System.GetParticles(s_Buffer);
        }

        // The baseline: the same particles read and written back unchanged.
        public static int ReadWriteFrames(int count)
        {
            int n = 0;
            for (int i = 0; i < count; ++i)
            {
                n = s_System.GetParticles(s_Buffer);
                s_System.SetParticles(s_Buffer, n);
            }
            return n;
        }

        // Bytes the collector's heap grew by over count stream frames (0 when a frame allocates nothing).
        public static long StreamFrameAllocation(int count)
        {
            long before = System.GC.GetTotalMemory(false);
            StreamFrames(count);
            return System.GC.GetTotalMemory(false) - before;
        }
    }
}
