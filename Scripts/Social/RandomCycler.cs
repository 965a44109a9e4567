using NerraEngine;

// Walks an array in a random order that never gives the same element twice in a row.
public class RandomCycler<T>
{
    private readonly T[] items;
    private int index;

    public RandomCycler(T[] items)
    {
        if (items == null)
            throw new System.ArgumentNullException("items");
        this.items = items;
        index = Random.Range(0, items.Length);
    }

    public static RandomCycler<T> Create(T[] items)
    {
        return items == null ? null : new RandomCycler<T>(items);
    }

    // An empty array raises ArgumentOutOfRangeException.
    public T Next()
    {
        index = (index + SafeRandom.Range(1, items.Length)) % items.Length;
        return items[index];
    }
}
