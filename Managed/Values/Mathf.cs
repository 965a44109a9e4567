using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // The scalar functions of the engine API. The library functions compute in double and round once.
    public struct Mathf
    {
        public static float Sin(float f)
        {
            return (float)Math.Sin(f);
        }

        public static float Cos(float f)
        {
            return (float)Math.Cos(f);
        }

        public static float Tan(float f)
        {
            return (float)Math.Tan(f);
        }

        public static float Asin(float f)
        {
            return (float)Math.Asin(f);
        }

        public static float Acos(float f)
        {
            return (float)Math.Acos(f);
        }

        public static float Sqrt(float f)
        {
            return (float)Math.Sqrt(f);
        }

        public static float Abs(float f)
        {
            return Math.Abs(f);
        }

        // The most negative int raises OverflowException.
        public static int Abs(int value)
        {
            return Math.Abs(value);
        }

        // a when a < b, otherwise b: a NaN a gives b.
        public static float Min(float a, float b)
        {
            return a < b ? a : b;
        }

        // 0 for an empty list.
        public static float Min(params float[] values)
        {
            if (values.Length == 0)
                return 0.0f;
            float m = values[0];
            for (int i = 1; i < values.Length; ++i)
            {
                if (values[i] < m)
                    m = values[i];
            }
            return m;
        }

        public static int Min(int a, int b)
        {
            return a < b ? a : b;
        }

        // a when a > b, otherwise b.
        public static float Max(float a, float b)
        {
            return a > b ? a : b;
        }

        // 0 for an empty list.
        public static float Max(params float[] values)
        {
            if (values.Length == 0)
                return 0.0f;
            float m = values[0];
            for (int i = 1; i < values.Length; ++i)
            {
                if (values[i] > m)
                    m = values[i];
            }
            return m;
        }

        public static int Max(int a, int b)
        {
            return a > b ? a : b;
        }

        public static float Pow(float f, float p)
        {
            return (float)Math.Pow(f, p);
        }

        // ln f / ln p, so bases 0, 1 and infinity follow the quotient.
        public static float Log(float f, float p)
        {
            return (float)(Math.Log(f) / Math.Log(p));
        }

        public static float Log(float f)
        {
            return (float)Math.Log(f);
        }

        public static float Floor(float f)
        {
            return (float)Math.Floor(f);
        }

        // Halves to the even neighbour.
        public static float Round(float f)
        {
            return (float)Math.Round(f, MidpointRounding.ToEven);
        }

        public static int CeilToInt(float f)
        {
            return SaturatingInt(Math.Ceiling(f));
        }

        public static int FloorToInt(float f)
        {
            return SaturatingInt(Math.Floor(f));
        }

        public static int RoundToInt(float f)
        {
            return SaturatingInt(Math.Round(f, MidpointRounding.ToEven));
        }

        // 1 for 0 and -0, -1 for negatives and NaN.
        public static float Sign(float f)
        {
            return f >= 0.0f ? 1.0f : -1.0f;
        }

        // min is tested first, so min > max gives min for small values and max for large ones.
        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        public static float Clamp01(float value)
        {
            if (value < 0.0f)
                return 0.0f;
            if (value > 1.0f)
                return 1.0f;
            return value;
        }

        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        // NaN stays NaN.
        public static float ClampUnit(float value)
        {
            if (value < 0.0f)
                return 0.0f;
            if (value > 1.0f)
                return 1.0f;
            return value;
        }

        public static float Lerp(float a, float b, float t)
        {
            return a + (float)((float)(b - a) * ClampUnit(t));
        }

        // Moves by at most maxDelta; lands on target once it is that close.
        public static float StepToward(float current, float target, float maxDelta)
        {
            float difference = (float)(target - current);
            if (Abs(difference) <= maxDelta)
                return target;
            return current + (float)(Sign(difference) * maxDelta);
        }

        // Relative to the larger magnitude, with a floor of eight times the smallest normal float.
        public static bool NearlyEqual(float a, float b)
        {
            return Abs((float)(b - a)) < Max((float)(0.000001f * Max(Abs(a), Abs(b))), 9.40395481e-38f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPowerOfTwo(int value);

        // The int range saturates and NaN gives 0, where a plain conversion does neither.
        private static int SaturatingInt(double value)
        {
            if (double.IsNaN(value))
                return 0;
            if (value >= 2147483647.0)
                return int.MaxValue;
            if (value <= -2147483648.0)
                return int.MinValue;
            return (int)value;
        }
    }
}
