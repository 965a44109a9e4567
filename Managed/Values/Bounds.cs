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

        public Bounds(Vector3 center, Vector3 size)
        {
            m_Center = center;
            m_Extents = size * 0.5f;
        }

        public Vector3 size
        {
            get { return m_Extents * 2.0f; }
            set { m_Extents = value * 0.5f; }
        }

        public Vector3 min
        {
            get { return m_Center - m_Extents; }
            set { SetMinMax(value, max); }
        }

        public Vector3 max
        {
            get { return m_Center + m_Extents; }
            set { SetMinMax(min, value); }
        }

        public void SetMinMax(Vector3 min, Vector3 max)
        {
            m_Extents = (max - min) * 0.5f;
            m_Center = min + m_Extents;
        }

        public void Encapsulate(Vector3 point)
        {
            SetMinMax(Vector3.Min(min, point), Vector3.Max(max, point));
        }

        public void Encapsulate(Bounds bounds)
        {
            Encapsulate(bounds.m_Center - bounds.m_Extents);
            Encapsulate(bounds.m_Center + bounds.m_Extents);
        }

        // Grows the size by amount, half on each side.
        public void Expand(Vector3 amount)
        {
            m_Extents = m_Extents + amount * 0.5f;
        }

        // Centre and extents by Vector3 field equality.
        public override bool Equals(object other)
        {
            if (!(other is Bounds))
                return false;
            Bounds b = (Bounds)other;
            return m_Center.Equals(b.m_Center) && m_Extents.Equals(b.m_Extents);
        }

        public override int GetHashCode()
        {
            return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2);
        }

        public override string ToString()
        {
            return TextFormat.Format("Center: {0}, Extents: {1}", m_Center, m_Extents);
        }
    }
}
