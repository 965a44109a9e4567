using System;
using NerraEngine;

// The game's five resource pools under one pool root, made once by the first Init or property access and
// kept for the run. A set-up that fails (a prefab that does not load) removes what it made and raises to
// that caller; the next use runs it again. Main thread only.
public static class PoolRegistry
{
    static EffectPool effectPool;
    static CharacterPool characterPool;
    static PrefabPoolKind6 poolKind6;
    static PrefabPoolKind7 poolKind7;
    static PrefabPoolKind9 poolKind9;
    static bool ready;
    // While the set-up runs, a use from inside it (an instance's Awake) sees the pools made so far.
    static bool settingUp;

    public static EffectPool EffectPool
    {
        get { SetUp(); return effectPool; }
        set { SetUp(); effectPool = value; }
    }

    public static CharacterPool CharacterPool
    {
        get { SetUp(); return characterPool; }
        set { SetUp(); characterPool = value; }
    }

    public static PrefabPoolKind6 PoolKind6
    {
        get { SetUp(); return poolKind6; }
        set { SetUp(); poolKind6 = value; }
    }

    public static PrefabPoolKind7 PoolKind7
    {
        get { SetUp(); return poolKind7; }
        set { SetUp(); poolKind7 = value; }
    }

    public static PrefabPoolKind9 PoolKind9
    {
        get { SetUp(); return poolKind9; }
        set { SetUp(); poolKind9 = value; }
    }

    // Its only effect: the pools exist when it returns.
    public static void Init()
    {
        SetUp();
    }

    public static void DespawnAll()
    {
        EffectPool.DespawnAll();
        CharacterPool.DespawnAll();
        PoolKind6.DespawnAll();
        PoolKind7.DespawnAll();
        PoolKind9.DespawnAll();
    }

    // The pool root under the game's root object (top-level without one), named after this class, then the
    // pools in property order; the character pool makes two instances of each of its six fighters.
    static void SetUp()
    {
        if (ready || settingUp)
            return;
        settingUp = true;
        GameObject poolRoot = UITools.AddChild(AppBootstrap.RootObject);
        poolRoot.name = typeof(PoolRegistry).FullName;
        try
        {
            effectPool = new EffectPool(poolRoot);
            characterPool = new CharacterPool(poolRoot);
            poolKind6 = new PrefabPoolKind6(poolRoot);
            poolKind7 = new PrefabPoolKind7(poolRoot);
            poolKind9 = new PrefabPoolKind9(poolRoot);
        }
        catch (Exception)
        {
            effectPool = null;
            characterPool = null;
            poolKind6 = null;
            poolKind7 = null;
            poolKind9 = null;
            NerraEngine.Object.DestroyImmediate(poolRoot);
            throw;
        }
        finally
        {
            settingUp = false;
        }
        ready = true;
    }
}
