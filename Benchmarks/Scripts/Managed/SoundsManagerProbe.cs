using NerraEngine;

namespace Nerra.Bench
{
    // The sounds manager's effect on a warm pool of 8 sources, against playing one source directly.
    public static class SoundsManagerProbe
    {
        static AudioClip s_Clip;
        static AudioSource s_Direct;

        // Once per process: the clip, the direct source and the pool grown to 8 sources.
        public static bool Build()
        {
            if (s_Clip != null)
                return true;
            s_Clip = AudioClip.Create("bench tone", 4410, 1, 44100, false, false);
            s_Direct = new GameObject("bench source").AddComponent<AudioSource>();
            s_Direct.clip = s_Clip;
            // Sources that play stay busy: eight effects at once grow the pool to 8.
            for (int i = 0; i < 8; ++i)
                SoundsManager.PlayEffect(s_Clip, 1.0f);
            return SoundsManager.EffectSources.Count >= 1;
        }

        public static int EffectPlays(int count)
        {
            for (int i = 0; i < count; ++i)
                SoundsManager.PlayEffect(s_Clip, 1.0f);
            return SoundsManager.EffectSources.Count;
        }

        public static int DirectPlays(int count)
        {
            for (int i = 0; i < count; ++i)
                s_Direct.Play();
            return 1;
        }

        // Bytes the collector's heap grew by over count effects on the warm pool.
        public static long EffectAllocation(int count)
        {
            long before = System.GC.GetTotalMemory(false);
            EffectPlays(count);
            return System.GC.GetTotalMemory(false) - before;
        }
    }
}
