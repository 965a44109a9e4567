namespace NerraEngine
{
    // The corner with the smaller coordinates, then the size.
    public struct Rect
    {
        private float m_XMin;
        private float m_YMin;
        private float m_Width;
        private float m_Height;

        public Rect(float x, float y, float width, float height)
        {
            m_XMin = x;
            m_YMin = y;
            m_Width = width;
            m_Height = height;
        }

        public float x
        {
            get { return m_XMin; }
            set { m_XMin = value; }
        }

        public float y
        {
            get { return m_YMin; }
            set { m_YMin = value; }
        }

        public float width
        {
            get { return m_Width; }
            set { m_Width = value; }
        }

        public float height
        {
            get { return m_Height; }
            set { m_Height = value; }
        }

        public static Rect FromEdges(float left, float top, float right, float bottom)
        {
            return new Rect(left, top, right - left, bottom - top);
        }

        public void Set(float x, float y, float width, float height)
        {
            m_XMin = x;
            m_YMin = y;
            m_Width = width;
            m_Height = height;
        }

        // Setting keeps the right edge where it was.
        public float xMin
        {
            get { return m_XMin; }
            set
            {
                float oldXMax = xMax;
                m_XMin = value;
                m_Width = oldXMax - m_XMin;
            }
        }

        // Setting keeps the bottom edge where it was.
        public float yMin
        {
            get { return m_YMin; }
            set
            {
                float oldYMax = yMax;
                m_YMin = value;
                m_Height = oldYMax - m_YMin;
            }
        }

        // Setting changes the width.
        public float xMax
        {
            get { return m_XMin + m_Width; }
            set { m_Width = value - m_XMin; }
        }

        // Setting changes the height.
        public float yMax
        {
            get { return m_YMin + m_Height; }
            set { m_Height = value - m_YMin; }
        }

        // Half open: the far edges are outside, and so are NaN coordinates.
        public bool Contains(Vector2 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        // z is ignored.
        public bool Contains(Vector3 point)
        {
            return Contains((Vector2)point);
        }

        public static bool operator !=(Rect lhs, Rect rhs)
        {
            return lhs.m_XMin != rhs.m_XMin || lhs.m_YMin != rhs.m_YMin || lhs.m_Width != rhs.m_Width ||
                lhs.m_Height != rhs.m_Height;
        }

        public static bool operator ==(Rect lhs, Rect rhs)
        {
            return !(lhs != rhs);
        }

        // Field by field by float equality, under which NaN equals NaN.
        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return m_XMin.Equals(r.m_XMin) && m_YMin.Equals(r.m_YMin) && m_Width.Equals(r.m_Width) &&
                m_Height.Equals(r.m_Height);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(m_XMin) ^ (FloatBits.Of(m_Width) << 2) ^ (FloatBits.Of(m_YMin) >> 2) ^
                (FloatBits.Of(m_Height) >> 1);
        }

        public override string ToString()
        {
            return TextFormat.Format("(x:{0}, y:{1}, width:{2}, height:{3})", m_XMin, m_YMin, m_Width, m_Height);
        }
    }
}
