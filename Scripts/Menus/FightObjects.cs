using System.Collections.Generic;

// The pooled objects a fight spawns outside its fighters' own effects; they go back to the effect pool
// together when the player leaves the fight. Main thread only.
public static class FightObjects
{
    public static readonly List<PooledEffect> Spawned = new List<PooledEffect>();

    public static void Add(PooledEffect spawned)
    {
        Spawned.Add(spawned);
    }

    // Each object back to its pool (one already returned or destroyed is skipped there), then the list empty.
    public static void ReleaseAll()
    {
        for (int i = 0; i < Spawned.Count; ++i)
            PoolRegistry.EffectPool.Despawn(Spawned[i]);
        Spawned.Clear();
    }
}
