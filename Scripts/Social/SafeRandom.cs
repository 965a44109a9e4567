using System;

// The game's one shared source of integer random numbers; any thread may draw. A seeded generator gives
// the same sequence on every run and device for the same calls.
public static class SafeRandom
{
    // Also held by callers that must draw a sequence without another thread drawing in between.
    internal static readonly object lockObject;
    private static Generator generator;

    static SafeRandom()
    {
        lockObject = new object();
        generator = new Generator(TickSeed(Environment.TickCount));
    }

    // The tick count wraps to negative values after about 25 days, int.MinValue among them, whose
    // magnitude the generator cannot take: the sign bit is dropped.
    private static int TickSeed(int ticks)
    {
        return ticks & int.MaxValue;
    }

    // From min up to max - 1; min itself, without a draw, when the range holds at most one value.
    public static int Range(int min, int max)
    {
        lock (lockObject)
        {
            return generator.NextInRange(min, max);
        }
    }

    // A seed of int.MinValue raises OverflowException and keeps the current generator.
    public static void Seed(int seed)
    {
        lock (lockObject)
        {
            generator = new Generator(seed);
        }
    }

    // A subtractive generator over 55 entries (1 to 55 of 56 used), with its own fixed constants.
    private sealed class Generator
    {
        private const int Big = int.MaxValue;
        private const int SeedBase = 161803398;

        private readonly int[] state = new int[56];
        private int inext;
        private int inextp;

        public Generator(int seed)
        {
            int mj = SeedBase - Math.Abs(seed);
            state[55] = mj;
            int mk = 1;
            for (int i = 1; i < 55; ++i)
            {
                int ii = (21 * i) % 55;
                state[ii] = mk;
                mk = mj - mk;
                if (mk < 0)
                    mk += Big;
                mj = state[ii];
            }
            for (int pass = 0; pass < 4; ++pass)
            {
                for (int i = 1; i < 56; ++i)
                {
                    state[i] -= state[1 + (i + 30) % 55];
                    if (state[i] < 0)
                        state[i] += Big;
                }
            }
            inext = 0;
            inextp = 31;
        }

        private double Sample()
        {
            if (++inext >= 56)
                inext = 1;
            if (++inextp >= 56)
                inextp = 1;
            int value = state[inext] - state[inextp];
            if (value < 0)
                value += Big;
            state[inext] = value;
            return value * (1.0 / Big);
        }

        public int NextInRange(int min, int max)
        {
            if (min > max)
                throw new ArgumentOutOfRangeException("min", min, "min is greater than max " + max);
            uint span = unchecked((uint)(max - min));
            if (span <= 1)
                return min;
            return unchecked((int)((uint)(Sample() * span) + (uint)min));
        }
    }
}
