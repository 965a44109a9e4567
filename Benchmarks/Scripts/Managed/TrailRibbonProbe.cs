using NerraEngine;
using Wrenloft.Effects.Trails;

namespace Nerra.Bench
{
    // A 200-point ribbon rebuilt frame after frame, against copying the same 400 vertices into a fresh array per
    // frame.
    public static class TrailRibbonProbe
    {
        public const int Points = 200;

        static Trail s_Trail;
        static TrailRibbon s_Ribbon;

        // Once per process; false when the ribbon does not build its vertices.
        public static bool Build()
        {
            if (s_Trail != null)
                return s_Ribbon.liveCount == Points;
            GameObject holder = new GameObject("trail");
            s_Trail = holder.AddComponent<Trail>();
            s_Trail.Reset();
            s_Trail.pointCapacity = Points;
            s_Trail.settings.lifeSpan = 1000;
            s_Trail.settings.linearColor = true;
            s_Trail.ClearRibbons(true);
            s_Ribbon = s_Trail.activeRibbon;
            for (int i = 0; i < Points; ++i)
            {
                WLTrailPoint point = new WLTrailPoint();
                point.position = new Vector3(i * 0.1f, Mathf.Sin(i * 0.1f), 0);
                point.Age = i;
                s_Ribbon.points.Add(point);
            }
            s_Trail.BuildRibbonMesh(s_Ribbon);
            return s_Ribbon.liveCount == Points;
        }

        public static int BuildFrames(int count)
        {
            for (int i = 0; i < count; ++i)
                s_Trail.BuildRibbonMesh(s_Ribbon);
            return s_Ribbon.liveCount;
        }

        // The baseline: the built vertices copied into a new array each frame.
        public static int CopyFrames(int count)
        {
            Vector3[] source = s_Ribbon.vertices;
            int n = 0;
            for (int i = 0; i < count; ++i)
            {
                Vector3[] fresh = new Vector3[2 * Points];
                for (int k = 0; k < fresh.Length; ++k)
                    fresh[k] = source[k];
                n += fresh.Length;
            }
            return n;
        }
    }
}
