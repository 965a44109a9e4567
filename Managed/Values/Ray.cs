// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

namespace NerraEngine
{
    // A half line: its origin and its direction.
    public struct Ray
    {
        private Vector3 m_Origin;
        private Vector3 m_Direction;

        public Vector3 origin
        {
            get { return m_Origin; }
        }

        public Vector3 direction
        {
            get { return m_Direction; }
        }
    }
}
