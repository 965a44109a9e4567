// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

namespace NerraEngine
{
    // A 3D ray-cast hit.
    public struct RaycastHit
    {
        private Vector3 m_Point;
        private Vector3 m_Normal;
        private uint m_FaceID;       // the hit triangle of a mesh collider
        private float m_Distance;    // from the ray origin
        private Vector2 m_UV;        // barycentric u, v inside the triangle
        private Collider m_Collider;

        public Vector3 point
        {
            get { return m_Point; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        // The hit collider's body; null without a collider.
        public Rigidbody rigidbody
        {
            get { return m_Collider != null ? m_Collider.attachedRigidbody : null; }
        }

        // The transform of the hit collider's body, else of the collider; null without a collider.
        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                return m_Collider != null ? m_Collider.transform : null;
            }
        }
    }

    // A 2D ray-cast hit.
    public struct RaycastHit2D
    {
        private Vector2 m_Centroid;
        private Vector2 m_Point;
        private Vector2 m_Normal;
        private float m_Distance;
        private float m_Fraction;
        private Collider2D m_Collider;

        public Collider2D collider
        {
            get { return m_Collider; }
        }

        // The rigidbody the hit collider is attached to; null without a collider.
        public Rigidbody2D rigidbody
        {
            get { return m_Collider != null ? m_Collider.attachedRigidbody : null; }
        }
    }

    // What "OnControllerColliderHit" hands a script: the controller that moved, the collider it touched, the
    // contact, and the direction and length of the motion that touched it. The engine fills the fields in this
    // order.
    public class ControllerColliderHit
    {
        private CharacterController m_Controller;
        private Collider m_Collider;
        private Vector3 m_Point;
        private Vector3 m_Normal;
        private Vector3 m_MoveDirection;
        private float m_MoveLength;
        private int m_Reserved;

        public CharacterController controller
        {
            get { return m_Controller; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        public Vector3 point
        {
            get { return m_Point; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public Vector3 moveDirection
        {
            get { return m_MoveDirection; }
        }

        public float moveLength
        {
            get { return m_MoveLength; }
        }
    }

    // What a 3D collision message hands a script: the other side's body and collider, the other side's velocity
    // less the receiver's, and the contact points. The engine fills the fields in this order.
    public class Collision
    {
        private Vector3 m_RelativeVelocity;
        private Rigidbody m_Rigidbody;
        private Collider m_Collider;
        private ContactPoint[] m_Contacts;

        public Vector3 relativeVelocity
        {
            get { return m_RelativeVelocity; }
        }

        public Rigidbody rigidbody
        {
            get { return m_Rigidbody; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        public ContactPoint[] contacts
        {
            get { return m_Contacts; }
        }
    }

    // One contact of a collision; the engine negates the normal in the copy for the other object.
    public struct ContactPoint
    {
        public Vector3 point;
        public Vector3 normal;
        public Collider firstCollider;   // the collider of the object that receives the collision
        public Collider secondCollider;
    }

    // One contact of a 2D collision.
    public struct ContactPoint2D
    {
        public Vector2 point;
        public Vector2 normal;
        public Collider2D collider;
        public Collider2D otherCollider;
    }
}
