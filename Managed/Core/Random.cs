using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // The scripts' one random sequence, shared by every script.
    public sealed class Random
    {
        public static extern int seed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Between min and max, both included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // From min up to max - 1.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int RandomRangeInt(int min, int max);

        // 0 to 1, both included.
        public static extern float value
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Vector3 insideUnitSphere
        {
            get
            {
                Vector3 value;
                INTERNAL_get_insideUnitSphere(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_insideUnitSphere(out Vector3 value);

        public static Vector3 onUnitSphere
        {
            get
            {
                Vector3 value;
                INTERNAL_get_onUnitSphere(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_onUnitSphere(out Vector3 value);
    }
}
