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

        // The distance from the normal as it is passed, before it is normalised.
        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(inNormal, inPoint);
        }

        public Plane(Vector3 inNormal, float d)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = d;
        }

        // Through three points; the distance from the normalised normal.
        public Plane(Vector3 a, Vector3 b, Vector3 c)
        {
            m_Normal = Vector3.Normalize(Vector3.Cross(b - a, c - a));
            m_Distance = -Vector3.Dot(m_Normal, a);
        }

        // False with enter 0 for a ray parallel to the plane; false with a negative enter when the plane
        // lies behind the ray's origin.
        public bool Raycast(Ray ray, out float enter)
        {
            float vdot = Vector3.Dot(ray.direction, m_Normal);
            float ndot = (float)(-Vector3.Dot(ray.origin, m_Normal) - m_Distance);
            if (Mathf.NearlyEqual(vdot, 0.0f))
            {
                enter = 0.0f;
                return false;
            }
            enter = (float)(ndot / vdot);
            return enter > 0.0f;
        }
    }
}
