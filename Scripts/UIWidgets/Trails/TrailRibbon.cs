using System;
using NerraEngine;

namespace Wrenloft.Effects.Trails
{
    // The points of one ribbon and the mesh they are drawn with. Every array is sized once from the capacity
    // and refilled each frame; the mesh is marked dynamic.
    public class TrailRibbon : IDisposable
    {
        public RingList<WLTrailPoint> points;
        public Mesh mesh;
        public Vector3[] vertices;
        public Vector3[] normals;
        public Vector2[] uvs;
        public Color[] colors;
        public int[] indices;
        // Live points found by the last mesh build.
        public int liveCount;
        // True while this is its renderer's emitting ribbon.
        public bool isCurrent;

        // A capacity below 1 is refused before the mesh is made, so nothing is left behind.
        public TrailRibbon(int capacity)
        {
            points = new RingList<WLTrailPoint>(capacity);
            mesh = new Mesh();
            mesh.MarkDynamic();
            vertices = new Vector3[2 * capacity];
            normals = new Vector3[2 * capacity];
            uvs = new Vector2[2 * capacity];
            colors = new Color[2 * capacity];
            indices = new int[6 * capacity];
        }

        public void Dispose()
        {
            if (mesh != null)
                TrailRenderer_Base.DestroyMesh(mesh);
            mesh = null;
            if (points != null)
                points.Clear();
            points = null;
        }
    }
}
