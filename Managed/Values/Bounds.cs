namespace NerraEngine
{
    // An axis-aligned box: its centre and its extents (half the size).
    public struct Bounds
    {
        private Vector3 m_Center;
        private Vector3 m_Extents;

        public Vector3 center
        {
            get { return m_Center; }
            set { m_Center = value; }
        }

        public Vector3 extents
        {
            get { return m_Extents; }
            set { m_Extents = value; }
        }
    }
}
