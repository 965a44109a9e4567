using System;
using System.Collections.Generic;
using NerraEngine;

// A prefab name in a list of names that a resource pool registers up front.
public struct PoolObject
{
    public string name;

    public PoolObject(string name)
    {
        this.name = name;
    }
}

// Inactive instances of prefabs kept under one root and handed out by prefab name, so that short-lived
// scene objects are neither instantiated nor destroyed on demand. T is the component handed out; an instance
// is either idle (inactive, under root, in the free list of its name) or active (in hand-out order). An
// instance files back under its current name, which CreateInstance sets to the prefab's. The pool never
// destroys an instance it keeps. Main thread only.
public class ObjectPool<T> where T : Component
{
    public const string NoComponentPrefix = "ObjectPool: the prefab \"";
    public const string NoComponentMiddle = "\" has no component ";
    public const string NoComponentSuffix = "; nothing was pooled";
    public const string DestroyedWarning = "ObjectPool: an instance handed out was destroyed before its return";

    // Per prefab name, last in first out: new and returned instances go to the front.
    protected Dictionary<string, LinkedList<T>> freeLists;
    protected Dictionary<string, GameObject> prefabs;
    protected Transform root;
    protected LinkedList<T> active;

    public ObjectPool(GameObject rootObject)
    {
        active = new LinkedList<T>();
        root = rootObject.transform;
    }

    public ObjectPool(GameObject rootObject, GameObject[][] prefabLists) : this(rootObject)
    {
        Register(1, prefabLists);
    }

    // The components' game objects, flattened in array and element order.
    public ObjectPool(GameObject rootObject, T[][] componentLists) : this(rootObject)
    {
        List<GameObject> flat = new List<GameObject>();
        foreach (T[] list in componentLists)
        {
            foreach (T component in list)
                flat.Add(component.gameObject);
        }
        Register(1, new GameObject[][] { flat.ToArray() });
    }

    public Transform Root
    {
        get { return root; }
    }

    // The instances handed out and not returned, in hand-out order.
    public int ActiveCount
    {
        get { return active.Count; }
    }

    public bool IsActive(T item)
    {
        return active.Contains(item);
    }

    // The idle instances of a name; 0 for a name without a list.
    public int FreeCount(string name)
    {
        LinkedList<T> list;
        return freeLists != null && freeLists.TryGetValue(name, out list) ? list.Count : 0;
    }

    public bool IsRegistered(string name)
    {
        return prefabs != null && prefabs.ContainsKey(name);
    }

    // Drops any earlier registration. A second prefab of one name fails with the map's duplicate-key error.
    public void Register(int preloadCount, GameObject[][] prefabLists)
    {
        int total = 0;
        foreach (GameObject[] list in prefabLists)
            total += list.Length;
        freeLists = new Dictionary<string, LinkedList<T>>(total);
        prefabs = new Dictionary<string, GameObject>(total);
        foreach (GameObject[] list in prefabLists)
        {
            foreach (GameObject prefab in list)
            {
                prefabs.Add(prefab.name, prefab);
                Preload(prefab.name, preloadCount);
            }
        }
    }

    public void Preload(string name, int count)
    {
        if (!freeLists.ContainsKey(name))
            freeLists.Add(name, new LinkedList<T>());
        for (int i = 0; i < count; ++i)
            CreateInstance(name);
    }

    // A new idle instance of the registered prefab; a name that is not registered fails with the map's
    // missing-key error. A clone without T is destroyed at once before the error, so the scene keeps nothing.
    public void CreateInstance(string name)
    {
        GameObject prefab = prefabs[name];
        GameObject instance = (GameObject)NerraEngine.Object.Instantiate(prefab);
        T component = instance.GetComponent<T>();
        if (component == null)
        {
            NerraEngine.Object.DestroyImmediate(instance);
            throw new Exception(NoComponentPrefix + name + NoComponentMiddle + typeof(T).Name + NoComponentSuffix);
        }
        component.name = name;
        OnCreated(component);
        component.gameObject.SetActive(false);
        component.transform.parent = root;
        freeLists[name].AddFirst(component);
    }

    public T Spawn(string name)
    {
        return Spawn(name, Vector3.zero, Quaternion.identity);
    }

    // At the world position and rotation, scale one, without a parent.
    public T Spawn(string name, Vector3 position, Quaternion rotation)
    {
        LinkedListNode<T> node = TakeFree(name);
        Transform t = node.Value.transform;
        t.position = position;
        t.rotation = rotation;
        t.localScale = Vector3.one;
        t.parent = null;
        return Activate(node);
    }

    // Under the parent's transform (none for a null parent) with an identity local pose.
    public T Spawn(string name, GameObject parent)
    {
        LinkedListNode<T> node = TakeFree(name);
        Transform t = node.Value.transform;
        t.parent = parent != null ? parent.transform : null;
        t.localPosition = Vector3.zero;
        t.localRotation = Quaternion.identity;
        t.localScale = Vector3.one;
        return Activate(node);
    }

    LinkedListNode<T> TakeFree(string name)
    {
        OnSpawning(name);
        LinkedList<T> list = freeLists[name];
        if (list.Count == 0)
            CreateInstance(name);
        LinkedListNode<T> node = list.First;
        list.RemoveFirst();
        return node;
    }

    // The node moves between the lists with its instance, so a hand-out and a return make no new node.
    T Activate(LinkedListNode<T> node)
    {
        T item = node.Value;
        item.gameObject.SetActive(true);
        active.AddLast(node);
        return item;
    }

    // A missing item (destroyed ones too) or one this pool did not hand out is ignored.
    public void Despawn(T item)
    {
        if (item == null)
            return;
        LinkedListNode<T> node = active.Find(item);
        if (node == null)
            return;
        OnDespawned(item);
        active.Remove(node);
        Idle(node);
    }

    // Every instance handed out comes back; one destroyed meanwhile is skipped with a warning.
    public void DespawnAll()
    {
        foreach (T item in active)
        {
            if (item != null)
            {
                OnDespawned(item);
                Idle(item);
            }
            else
            {
                Debug.LogWarning(DestroyedWarning);
            }
        }
        active.Clear();
    }

    void Idle(T item)
    {
        Idle(new LinkedListNode<T>(item));
    }

    void Idle(LinkedListNode<T> node)
    {
        T item = node.Value;
        item.gameObject.SetActive(false);
        item.transform.parent = root;
        freeLists[item.name].AddFirst(node);
    }

    // When an instance comes back, before it is deactivated.
    protected virtual void OnDespawned(T item)
    {
    }

    // Once per new instance, after it was named, before it is deactivated.
    protected virtual void OnCreated(T item)
    {
    }

    // At the start of every hand-out, before the free list is consulted.
    protected virtual void OnSpawning(string name)
    {
    }
}

// A pool whose prefabs load by name from a resource folder category: the listed ones up front, any other
// at its first hand-out.
public class ResourcePool<T> : ObjectPool<T> where T : Component
{
    public int category;

    public ResourcePool(GameObject rootObject, PoolObject[] names, int category, int preloadCount) : base(rootObject)
    {
        this.category = category;
        GameObject[] loaded = new GameObject[names.Length];
        for (int i = 0; i < names.Length; ++i)
            loaded[i] = PrefabLoader.LoadPrefab(names[i].name, category);
        Register(preloadCount, new GameObject[][] { loaded });
    }

    protected override void OnSpawning(string name)
    {
        EnsureRegistered(name);
    }

    // A prefab that fails to load registers nothing, so the next hand-out tries again.
    public void EnsureRegistered(string name)
    {
        if (freeLists.ContainsKey(name))
            return;
        GameObject prefab = PrefabLoader.LoadPrefab(name, category);
        prefabs.Add(name, prefab);
        freeLists.Add(name, new LinkedList<T>());
    }
}

public class EffectPool : ResourcePool<PooledEffect>
{
    public EffectPool(GameObject rootObject) : base(rootObject, new PoolObject[0], 4, 2)
    {
    }
}

// A fighter that comes back is reset for its next use.
public class CharacterPool : ResourcePool<Character>
{
    public CharacterPool(GameObject rootObject) : base(rootObject, CharacterPreloadList.Entries, 5, 2)
    {
    }

    protected override void OnDespawned(Character item)
    {
        item.ResetState();
    }
}

public class PrefabPoolKind6 : ResourcePool<MinigameBall>
{
    public PrefabPoolKind6(GameObject rootObject) : base(rootObject, new PoolObject[0], 6, 2)
    {
    }
}

public class PrefabPoolKind7 : ResourcePool<ModelRotator>
{
    public PrefabPoolKind7(GameObject rootObject) : base(rootObject, new PoolObject[0], 7, 2)
    {
    }
}

public class PrefabPoolKind9 : ResourcePool<MenuBackdrop>
{
    public PrefabPoolKind9(GameObject rootObject) : base(rootObject, new PoolObject[0], 9, 2)
    {
    }
}
