using Vintar.Plugins;

namespace Nerra.Bench
{
    // Loops of easing evaluations for the benchmark; each answers the sum, so that no call is dropped.
    public static class EasingProbe
    {
        private const float Step = 1f / 1024f;

        // One (type, direction) pair held: the cache keeps its delegate.
        public static float HeldPair(int count)
        {
            EasingFunctions easing = EasingFunctions.Instance;
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += easing.Evaluate(EaseType.Quadratic, EaseDirection.Out, (i & 1023) * Step);
            return sum;
        }

        // Two pairs in turn: every call rebinds the cached delegate.
        public static float AlternatingPairs(int count)
        {
            EasingFunctions easing = EasingFunctions.Instance;
            float sum = 0f;
            for (int i = 0; i < count; ++i)
            {
                float t = (i & 1023) * Step;
                sum += (i & 1) == 0 ? easing.Evaluate(EaseType.Quadratic, EaseDirection.Out, t)
                                    : easing.Evaluate(EaseType.Cubic, EaseDirection.Out, t);
            }
            return sum;
        }

        // The baselines: the same curves' EaseOut called directly.
        public static float DirectHeld(int count)
        {
            IEasing curve = EasingFunctions.Instance.Quadratic;
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += curve.EaseOut((i & 1023) * Step);
            return sum;
        }

        public static float DirectAlternating(int count)
        {
            IEasing first = EasingFunctions.Instance.Quadratic, second = EasingFunctions.Instance.Cubic;
            float sum = 0f;
            for (int i = 0; i < count; ++i)
            {
                float t = (i & 1023) * Step;
                sum += (i & 1) == 0 ? first.EaseOut(t) : second.EaseOut(t);
            }
            return sum;
        }
    }
}
