using NerraEngine;

namespace Nerra.Bench
{
    // A UI render batch of 16,000 vertices whose lists' capacities agree, uploaded once per frame, against the
    // same upload of the same lists through copies of their contents (ToArray) onto a mesh of its own.
    public static class UIUploadProbe
    {
        public const int Vertices = 16000;

        static UIRenderBatch s_Batch;
        static Mesh s_Copied;
        static MeshFilter s_CopiedFilter;

        // Once per process; false without the toolkit's shader or when the batch does not take the lists.
        public static bool Build()
        {
            if (s_Batch != null)
                return true;
            Shader shader = Shader.Find("UI/Toolkit Tinted");
            if (shader == null)
                return false;
            UIPanel panel = new GameObject("bench panel").AddComponent<UIPanel>();
            s_Batch = UIRenderBatch.Acquire("bench batch", panel, null, null, shader);
            s_Batch.panel = panel;
            s_Batch.skipBoundsUpdate = true;
            for (int i = 0; i < Vertices; ++i)
            {
                s_Batch.positions.Add(new Vector3(i % 200, i / 200, 0));
                s_Batch.texCoords.Add(new Vector2((i & 1) * 0.5f, (i & 2) * 0.25f));
                s_Batch.colors.Add(new Color32(255, 255, 255, 255));
            }
            s_Copied = new Mesh();
            s_Copied.MarkDynamic();
            s_CopiedFilter = new GameObject("copied batch").AddComponent<MeshFilter>();
            s_Batch.UploadGeometry(Vertices / 4);
            return s_Batch.batchMesh != null && s_Batch.batchMesh.vertexCount == s_Batch.positions.buffer.Length;
        }

        // The lists hold their 16,000 vertices again (the upload empties them, keeping the arrays).
        static void Refill()
        {
            s_Batch.positions.size = Vertices;
            s_Batch.texCoords.size = Vertices;
            s_Batch.colors.size = Vertices;
        }

        // The batch's frames; answers the mesh's vertex count.
        public static int BatchFrames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Refill();
                s_Batch.UploadGeometry(Vertices / 4);
            }
            return s_Batch.batchMesh.vertexCount;
        }

        // The baseline: the same lists copied out and set on a mesh, which its filter takes as the batch's does.
        public static int CopyFrames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Refill();
                s_Copied.vertices = s_Batch.positions.ToArray();
                s_Copied.uv = s_Batch.texCoords.ToArray();
                s_Copied.colors32 = s_Batch.colors.ToArray();
                s_CopiedFilter.mesh = s_Copied;
            }
            return s_Copied.vertexCount;
        }
    }
}
