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

        // The direction is stored normalised; a zero direction stays zero.
        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = Vector3.Normalize(direction);
        }

        public Vector3 GetPoint(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        public override string ToString()
        {
            return TextFormat.Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction);
        }
    }
}
