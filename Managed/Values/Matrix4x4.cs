using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Sixteen floats in column-major order: element (row r, column c) is float number r + 4 c.
    public struct Matrix4x4
    {
        public float m00;
        public float m10;
        public float m20;
        public float m30;
        public float m01;
        public float m11;
        public float m21;
        public float m31;
        public float m02;
        public float m12;
        public float m22;
        public float m32;
        public float m03;
        public float m13;
        public float m23;
        public float m33;

        // Element row + 4 × column.
        public float this[int row, int column]
        {
            get { return this[row + column * 4]; }
            set { this[row + column * 4] = value; }
        }

        // 0..15 in storage order, column by column.
        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return m00;
                    case 1: return m10;
                    case 2: return m20;
                    case 3: return m30;
                    case 4: return m01;
                    case 5: return m11;
                    case 6: return m21;
                    case 7: return m31;
                    case 8: return m02;
                    case 9: return m12;
                    case 10: return m22;
                    case 11: return m32;
                    case 12: return m03;
                    case 13: return m13;
                    case 14: return m23;
                    case 15: return m33;
                    default: throw new IndexOutOfRangeException("Invalid matrix index " + index + ": 0..15 only");
                }
            }
            set
            {
                switch (index)
                {
                    case 0: m00 = value; break;
                    case 1: m10 = value; break;
                    case 2: m20 = value; break;
                    case 3: m30 = value; break;
                    case 4: m01 = value; break;
                    case 5: m11 = value; break;
                    case 6: m21 = value; break;
                    case 7: m31 = value; break;
                    case 8: m02 = value; break;
                    case 9: m12 = value; break;
                    case 10: m22 = value; break;
                    case 11: m32 = value; break;
                    case 12: m03 = value; break;
                    case 13: m13 = value; break;
                    case 14: m23 = value; break;
                    case 15: m33 = value; break;
                    default: throw new IndexOutOfRangeException("Invalid matrix index " + index + ": 0..15 only");
                }
            }
        }

        public static Matrix4x4 identity
        {
            get
            {
                Matrix4x4 m = new Matrix4x4();
                m.m00 = 1.0f;
                m.m11 = 1.0f;
                m.m22 = 1.0f;
                m.m33 = 1.0f;
                return m;
            }
        }

        public Vector4 GetColumn(int i)
        {
            return new Vector4(this[0, i], this[1, i], this[2, i], this[3, i]);
        }

        public void SetColumn(int i, Vector4 v)
        {
            this[0, i] = v.x;
            this[1, i] = v.y;
            this[2, i] = v.z;
            this[3, i] = v.w;
        }

        // The bottom row is ignored: no perspective divide.
        public Vector3 MultiplyPointAffine(Vector3 p)
        {
            return new Vector3(
                (float)((float)((float)(m00 * p.x) + (float)(m01 * p.y)) + (float)(m02 * p.z)) + m03,
                (float)((float)((float)(m10 * p.x) + (float)(m11 * p.y)) + (float)(m12 * p.z)) + m13,
                (float)((float)((float)(m20 * p.x) + (float)(m21 * p.y)) + (float)(m22 * p.z)) + m23);
        }

        public Vector3 MultiplyVector(Vector3 v)
        {
            return new Vector3(
                (float)((float)(m00 * v.x) + (float)(m01 * v.y)) + (float)(m02 * v.z),
                (float)((float)(m10 * v.x) + (float)(m11 * v.y)) + (float)(m12 * v.z),
                (float)((float)(m20 * v.x) + (float)(m21 * v.y)) + (float)(m22 * v.z));
        }

        public static Matrix4x4 operator *(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            Matrix4x4 result = new Matrix4x4();
            for (int row = 0; row < 4; ++row)
            {
                for (int column = 0; column < 4; ++column)
                {
                    result[row, column] = (float)((float)((float)(lhs[row, 0] * rhs[0, column]) +
                        (float)(lhs[row, 1] * rhs[1, column])) + (float)(lhs[row, 2] * rhs[2, column])) +
                        (float)(lhs[row, 3] * rhs[3, column]);
                }
            }
            return result;
        }

        // Column by column by Vector4 field equality (NaN equals NaN).
        public override bool Equals(object other)
        {
            if (!(other is Matrix4x4))
                return false;
            Matrix4x4 m = (Matrix4x4)other;
            return GetColumn(0).Equals(m.GetColumn(0)) && GetColumn(1).Equals(m.GetColumn(1)) &&
                GetColumn(2).Equals(m.GetColumn(2)) && GetColumn(3).Equals(m.GetColumn(3));
        }

        public override int GetHashCode()
        {
            return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^
                (GetColumn(3).GetHashCode() >> 1);
        }

        // Row by row.
        public override string ToString()
        {
            return TextFormat.Format("{0}\t{1}\t{2}\t{3}\n{4}\t{5}\t{6}\t{7}\n{8}\t{9}\t{10}\t{11}\n{12}\t{13}\t{14}\t{15}\n",
                m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
        }

        public static Matrix4x4 Inverse(Matrix4x4 m)
        {
            Matrix4x4 value;
            INTERNAL_CALL_Inverse(out value, ref m);
            return value;
        }

        public Matrix4x4 inverse
        {
            get { return Inverse(this); }
        }

        // Translation, then rotation, then scale, as one matrix.
        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            Matrix4x4 value;
            INTERNAL_CALL_TRS(out value, ref pos, ref q, ref s);
            return value;
        }

        public void SetTRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            this = TRS(pos, q, s);
        }

        // A singular matrix answers what the engine's inversion left; nothing is reported.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Inverse(out Matrix4x4 value, ref Matrix4x4 m);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_TRS(out Matrix4x4 value,
            ref Vector3 pos, ref Quaternion q, ref Vector3 s);
    }
}
