namespace NerraEngine
{
    // What a 2D collision message tells its receiver about the other side: the other rigidbody and collider,
    // the contact points (their collider the other one) and the other body's velocity relative to the
    // receiver's at the first point. The engine fills the fields.
    public class Collision2D
    {
#pragma warning disable 649
        internal Rigidbody2D m_Rigidbody;
        internal Collider2D m_Collider;
        internal ContactPoint2D[] m_Contacts;
        internal Vector2 m_RelativeVelocity;
#pragma warning restore 649

        public Rigidbody2D rigidbody
        {
            get { return m_Rigidbody; }
        }

        public Collider2D collider
        {
            get { return m_Collider; }
        }

        public ContactPoint2D[] contacts
        {
            get { return m_Contacts; }
        }

        public Vector2 relativeVelocity
        {
            get { return m_RelativeVelocity; }
        }
    }
}
