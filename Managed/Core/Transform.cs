using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // The space a translation or rotation is given in.
    public enum RelativeSpace
    {
        World = 0,
        Local = 1,
    }

    // The place of a game object in the scene: its pose in world and local space, its parent and its
    // children. Enumerating a transform yields its direct children in sibling order.
    [StructLayout(LayoutKind.Sequential)]
    public class Transform : Component, IEnumerable
    {
        // Single precision; products with it are taken in double precision and rounded back.
        private const float Deg2Rad = 0.0174532924f;

        private static float DegreesToRadians(float degrees)
        {
            return (float)((double)degrees * (double)Deg2Rad);
        }

        // Poses and matrices.

        public Vector3 position
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_position(out value);
                return value;
            }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_position(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_position(ref Vector3 value);

        public Vector3 localPosition
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_localPosition(out value);
                return value;
            }
            set { INTERNAL_set_localPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localPosition(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localPosition(ref Vector3 value);

        // Degrees.
        public Vector3 eulerAngles
        {
            get { return rotation.eulerAngles; }
            set { rotation = Quaternion.Euler(value); }
        }

        // Degrees.
        public Vector3 localEulerAngles
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_localEulerAngles(out value);
                return value;
            }
            set { INTERNAL_set_localEulerAngles(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localEulerAngles(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localEulerAngles(ref Vector3 value);

        // The world axes of the transform. Setting one turns the rotation so that the axis points along
        // the value.
        public Vector3 right
        {
            get { return rotation * Vector3.right; }
            set { rotation = Quaternion.FromToRotation(Vector3.right, value); }
        }

        public Vector3 up
        {
            get { return rotation * Vector3.up; }
            set { rotation = Quaternion.FromToRotation(Vector3.up, value); }
        }

        public Vector3 forward
        {
            get { return rotation * Vector3.forward; }
            set { rotation = Quaternion.LookRotation(value); }
        }

        public Quaternion rotation
        {
            get
            {
                Quaternion value = new Quaternion();
                INTERNAL_get_rotation(out value);
                return value;
            }
            set { INTERNAL_set_rotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_rotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_rotation(ref Quaternion value);

        // The stored rotation as it is; a new one is normalised (too short a one gives the identity).
        public Quaternion localRotation
        {
            get
            {
                Quaternion value = new Quaternion();
                INTERNAL_get_localRotation(out value);
                return value;
            }
            set { INTERNAL_set_localRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localRotation(ref Quaternion value);

        public Vector3 localScale
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_localScale(out value);
                return value;
            }
            set { INTERNAL_set_localScale(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localScale(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localScale(ref Vector3 value);

        // The world scale as far as a scale vector can hold it (a skewed hierarchy loses the rest).
        public Vector3 lossyScale
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_lossyScale(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_lossyScale(out Vector3 value);

        public Matrix4x4 worldToLocalMatrix
        {
            get
            {
                Matrix4x4 value = new Matrix4x4();
                INTERNAL_get_worldToLocalMatrix(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);

        public Matrix4x4 localToWorldMatrix
        {
            get
            {
                Matrix4x4 value = new Matrix4x4();
                INTERNAL_get_localToWorldMatrix(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        // Set when the transform changes; only scripts clear it.
        public extern bool hasChanged
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Conversions between local and world space.

        public Vector3 TransformDirection(Vector3 direction)
        {
            Vector3 value;
            INTERNAL_CALL_TransformDirection(this, out value, ref direction);
            return value;
        }

        public Vector3 TransformDirection(float x, float y, float z)
        {
            return TransformDirection(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_TransformDirection(Transform self, out Vector3 value,
            ref Vector3 direction);

        public Vector3 InverseTransformDirection(Vector3 direction)
        {
            Vector3 value;
            INTERNAL_CALL_InverseTransformDirection(this, out value, ref direction);
            return value;
        }

        public Vector3 InverseTransformDirection(float x, float y, float z)
        {
            return InverseTransformDirection(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_InverseTransformDirection(Transform self, out Vector3 value,
            ref Vector3 direction);

        public Vector3 TransformPoint(Vector3 position)
        {
            Vector3 value;
            INTERNAL_CALL_TransformPoint(this, out value, ref position);
            return value;
        }

        public Vector3 TransformPoint(float x, float y, float z)
        {
            return TransformPoint(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_TransformPoint(Transform self, out Vector3 value,
            ref Vector3 position);

        public Vector3 InverseTransformPoint(Vector3 position)
        {
            Vector3 value;
            INTERNAL_CALL_InverseTransformPoint(this, out value, ref position);
            return value;
        }

        public Vector3 InverseTransformPoint(float x, float y, float z)
        {
            return InverseTransformPoint(new Vector3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_InverseTransformPoint(Transform self, out Vector3 value,
            ref Vector3 position);

        // Moving.

        public void Translate(Vector3 translation, RelativeSpace relativeTo)
        {
            if (relativeTo == RelativeSpace.World)
                position = position + translation;
            else
                position = position + TransformDirection(translation);
        }

        public void Translate(Vector3 translation)
        {
            Translate(translation, RelativeSpace.Local);
        }

        public void Translate(float x, float y, float z)
        {
            Translate(new Vector3(x, y, z), RelativeSpace.Local);
        }

        public void Translate(float x, float y, float z, RelativeSpace relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        // Along the axes of relativeTo; a missing or destroyed one means the world axes.
        public void Translate(Vector3 translation, Transform relativeTo)
        {
            if (relativeTo)
                position = position + relativeTo.TransformDirection(translation);
            else
                position = position + translation;
        }

        public void Translate(float x, float y, float z, Transform relativeTo)
        {
            Translate(new Vector3(x, y, z), relativeTo);
        }

        // Turning. Angles of the script are in degrees, those of the internal calls in radians.

        public void Rotate(Vector3 eulerAngles, RelativeSpace relativeTo)
        {
            Quaternion e = Quaternion.Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z);
            if (relativeTo == RelativeSpace.Local)
            {
                localRotation = localRotation * e;
                return;
            }
            Quaternion r1 = rotation;
            Quaternion a = Quaternion.Inverse(rotation) * e;
            Quaternion b = a * rotation;
            rotation = r1 * b;
        }

        public void Rotate(Vector3 eulerAngles)
        {
            Rotate(eulerAngles, RelativeSpace.Local);
        }

        public void Rotate(float xAngle, float yAngle, float zAngle)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), RelativeSpace.Local);
        }

        public void Rotate(float xAngle, float yAngle, float zAngle, RelativeSpace relativeTo)
        {
            Rotate(new Vector3(xAngle, yAngle, zAngle), relativeTo);
        }

        public void Rotate(Vector3 axis, float angle, RelativeSpace relativeTo)
        {
            if (relativeTo == RelativeSpace.Local)
                RotateAroundInternal(transform.TransformDirection(axis), DegreesToRadians(angle));
            else
                RotateAroundInternal(axis, DegreesToRadians(angle));
        }

        public void Rotate(Vector3 axis, float angle)
        {
            Rotate(axis, angle, RelativeSpace.Local);
        }

        // Moves the position about the world point and turns the orientation by the same angle (degrees).
        public void RotateAround(Vector3 point, Vector3 axis, float angle)
        {
            Vector3 p = position;
            Quaternion q = Quaternion.AngleAxis(angle, axis);
            Vector3 d = q * (p - point);
            position = point + d;
            RotateAroundInternal(axis, DegreesToRadians(angle));
        }

        // About a world axis, in radians.
        public void RotateAround(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAround(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);

        // About an axis of the transform's own space, in radians.
        public void RotateAroundLocal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);

        // About a world axis, in radians.
        internal void RotateAroundInternal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundInternal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RotateAroundInternal(Transform self, ref Vector3 axis, float angle);

        // Looking: the z axis turns towards the point, the y axis as near worldUp as it can be. Looking at
        // the own position changes nothing.

        public void LookAt(Vector3 worldPosition, Vector3 worldUp)
        {
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp);
        }

        public void LookAt(Vector3 worldPosition)
        {
            LookAt(worldPosition, Vector3.up);
        }

        // A missing or destroyed target changes nothing.
        public void LookAt(Transform target, Vector3 worldUp)
        {
            if (target)
                LookAt(target.position, worldUp);
        }

        public void LookAt(Transform target)
        {
            LookAt(target, Vector3.up);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);

        // The hierarchy.

        // Setting keeps the world pose; null makes the transform a root. A parent the engine refuses (the
        // transform itself or one of its descendants, or while the hierarchy is being activated) changes
        // nothing.
        public extern Transform parent
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The topmost ancestor; the transform itself without a parent.
        public extern Transform root
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int childCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetChildCount();

        // Raises NerraException "Transform child out of bounds" outside 0 .. childCount - 1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetChild(int index);

        // Every child becomes a root at its world pose; stops at the first child the engine refuses to let go.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DetachChildren();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsFirstSibling();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsLastSibling();

        // 0 or less moves to the front, childCount - 1 or more to the back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetSiblingIndex(int index);

        // 0 without a parent.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetSiblingIndex();

        // Children by name separated by "/", ".." for the parent; null when nothing matches.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform Find(string name);

        public Transform FindChild(string name)
        {
            return Find(name);
        }

        // Whether parent is this transform or one of its ancestors; parent must exist.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsChildOf(Transform parent);

        public IEnumerator GetEnumerator()
        {
            return new ChildEnumerator(this);
        }

        // The child count is read at every step, so children added or removed meanwhile move the end.
        private sealed class ChildEnumerator : IEnumerator
        {
            private Transform outer;
            private int currentIndex = -1;

            internal ChildEnumerator(Transform outer)
            {
                this.outer = outer;
            }

            public object Current
            {
                get { return outer.GetChild(currentIndex); }
            }

            public bool MoveNext()
            {
                int childCount = outer.childCount;
                return ++currentIndex < childCount;
            }

            public void Reset()
            {
                currentIndex = -1;
            }
        }
    }
}
