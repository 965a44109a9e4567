using NerraEngine;

namespace Vintar.Plugins
{
    // An easing curve: shapes a normalised time t (0 to 1, not clamped) into eased progress.
    public interface IEasing
    {
        float EaseIn(float t);
        float EaseOut(float t);
    }

    public enum EaseType
    {
        Linear,
        Quadratic,
        Cubic,
        Quartic,
        Quintic,
        Sine,
        Exponential,
        Circular
    }

    // In selects the ease-in form; every other value the ease-out form.
    public enum EaseDirection
    {
        In = -1,
        Out = 1
    }

    public class LinearEasing : IEasing
    {
        public float EaseIn(float t)
        {
            return t;
        }

        public float EaseOut(float t)
        {
            return t;
        }
    }

    public class QuadraticEasing : IEasing
    {
        public float EaseIn(float t)
        {
            return t * t;
        }

        public float EaseOut(float t)
        {
            return -t * (t - 2f);
        }
    }

    public class CubicEasing : IEasing
    {
        public float EaseIn(float t)
        {
            return t * t * t;
        }

        public float EaseOut(float t)
        {
            float u = t - 1f;
            return u * u * u + 1f;
        }
    }

    public class QuarticEasing : IEasing
    {
        public float EaseIn(float t)
        {
            return t * t * t * t;
        }

        public float EaseOut(float t)
        {
            float u = t - 1f;
            return -(u * u * u * u - 1f);
        }
    }

    public class QuinticEasing : IEasing
    {
        public float EaseIn(float t)
        {
            return t * t * t * t * t;
        }

        public float EaseOut(float t)
        {
            float u = t - 1f;
            return u * u * u * u * u + 1f;
        }
    }

    public class SineEasing : IEasing
    {
        private const float HalfPi = 1.5707964f;

        public float EaseIn(float t)
        {
            return 1f - Mathf.Cos(t * HalfPi);
        }

        public float EaseOut(float t)
        {
            return Mathf.Sin(t * HalfPi);
        }
    }

    public class ExponentialEasing : IEasing
    {
        public float EaseIn(float t)
        {
            return Mathf.Pow(2f, 10f * (t - 1f));
        }

        public float EaseOut(float t)
        {
            return 1f - Mathf.Pow(2f, -10f * t);
        }
    }

    // NaN where the square root's argument is negative (t outside 0 to 1 for ease-in, 0 to 2 for ease-out).
    public class CircularEasing : IEasing
    {
        public float EaseIn(float t)
        {
            return -(Mathf.Sqrt(1f - t * t) - 1f);
        }

        public float EaseOut(float t)
        {
            float u = t - 1f;
            return Mathf.Sqrt(1f - u * u);
        }
    }
}
