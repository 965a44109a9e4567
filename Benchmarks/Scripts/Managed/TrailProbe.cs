using NerraEngine;

namespace Nerra.Bench
{
    // A trail whose ring holds 40 segments once filled, and loops of its frame against loops that only hand the
    // same three arrays to its mesh.
    public static class TrailProbe
    {
        static GameObject s_Emitter;
        static TrailGenerator s_Trail;

        // Once per process; false when the trail could not start.
        public static bool Build()
        {
            if (s_Trail != null)
                return true;
            s_Emitter = new GameObject("bench emitter");
            s_Trail = s_Emitter.AddComponent<TrailGenerator>();
            s_Trail.material = new Material((Shader)null);
            s_Trail.maxSegments = 48;
            s_Trail.lifeTime = 0.77f;
            s_Trail.fadeTime = 0.0f;
            s_Trail.CreateTrailObject();
            if (s_Trail.TrailObject == null)
                return false;
            s_Trail.ResetTrail();
            return true;
        }

        // The frames: the emitter moves on and the ribbon is rebuilt; answers the stored segments.
        public static int TrailFrames(int count)
        {
            Transform moved = s_Emitter.transform;
            for (int i = 0; i < count; ++i)
            {
                moved.position += new Vector3(0.1f, 0, 0);
                s_Trail.UpdateTrail();
            }
            return s_Trail.SegmentCount();
        }

        // The baseline: the trail's three arrays handed to its mesh.
        public static int MeshFrames(int count)
        {
            Mesh mesh = s_Trail.TrailMesh;
            for (int i = 0; i < count; ++i)
            {
                mesh.vertices = s_Trail.Vertices;
                mesh.uv = s_Trail.Uvs;
                mesh.colors = s_Trail.MeshColors;
            }
            return mesh.vertexCount;
        }

        // Bytes the collector's heap grew by over count trail frames.
        public static long TrailFrameAllocation(int count)
        {
            long before = System.GC.GetTotalMemory(false);
            TrailFrames(count);
            return System.GC.GetTotalMemory(false) - before;
        }
    }
}
