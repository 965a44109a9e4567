// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

namespace NerraEngine
{
    // One input of a mesh combine: the mesh by instance id, its submesh and its transform.
    public struct CombineInstance
    {
        private int m_MeshInstanceID;
        private int m_SubMeshIndex;
        private Matrix4x4 m_Transform;

        // The mesh's instance id; 0 for null or a destroyed mesh.
        public Mesh mesh
        {
            set { m_MeshInstanceID = value != null ? value.GetInstanceID() : 0; }
        }

        public int subMeshIndex
        {
            set { m_SubMeshIndex = value; }
        }

        public Matrix4x4 transform
        {
            set { m_Transform = value; }
        }
    }
}
