using System.Collections.Generic;

// A comparison that answers at random and never looks at its arguments: handed to a sort, it shuffles.
// It is no consistent ordering, so the permutation depends on the sort and the random stream.
public class RandomComparer<T> : IComparer<T>
{
    // -1 or 0 from the engine's shared random sequence; never 1.
    public int Compare(T x, T y)
    {
        return NerraEngine.Random.Range(-1, 1);
    }
}
