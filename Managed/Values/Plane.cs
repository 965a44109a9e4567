// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

namespace NerraEngine
{
    // The points p with dot(normal, p) + distance = 0.
    public struct Plane
    {
        private Vector3 m_Normal;
        private float m_Distance;

        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public float distance
        {
            get { return m_Distance; }
        }
    }
}
