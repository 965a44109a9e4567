using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The base of the full-screen menus the menu screen manager opens by name, and the game's popup factory:
// popups made afresh every time or once per name from a cache that lives for the whole run. Main thread only.
public class MenuScreen : MonoBehaviour, IShowHide
{
    public const string MissingComponentPrefix = "The prefab \"";
    public const string MissingComponentMiddle = "\" has no ";

    static readonly Dictionary<string, Component> popupCache = new Dictionary<string, Component>();

    // The manager calls it once, right after making the screen.
    public virtual void Initialize()
    {
    }

    // Called right after the screen's object was deactivated.
    public virtual void Hide()
    {
    }

    // Called right after the screen's object was activated.
    public virtual void Show()
    {
    }

    // A new popup from the popups' folder under parent, named name and initialized; nothing is kept.
    public static T CreatePopup<T>(string name, GameObject parent) where T : ShowHideItem
    {
        return MakeInitialized<T>(name, 2, parent);
    }

    // The one popup of that name, from the cached popups' folder: made and initialized on the first call,
    // moved under parent with a reset placement (and the parent's layer) on later ones, its active state left
    // as it is. A cached popup that something destroyed is made again. parent must be live for a cached
    // popup.
    public static T GetOrCreatePopup<T>(string name, GameObject parent) where T : Component, IShowHide
    {
        Component cached;
        if (popupCache.TryGetValue(name, out cached))
        {
            if (cached != null)
            {
                T item = (T)cached;
                Transform placed = item.transform;
                placed.parent = parent.transform;
                placed.localPosition = Vector3.zero;
                placed.localRotation = Quaternion.identity;
                placed.localScale = Vector3.one;
                if (parent != null)
                    item.gameObject.layer = parent.layer;
                return item;
            }
            popupCache.Remove(name);
        }
        T popup = MakeInitialized<T>(name, 10, parent);
        popupCache[name] = popup;
        return popup;
    }

    // A prefab whose object lacks the T raises, naming both, and leaves no copy behind.
    static T MakeInitialized<T>(string name, int category, GameObject parent) where T : Component, IShowHide
    {
        GameObject made = UITools.AddChild(parent, PrefabLoader.LoadPrefab(name, category));
        made.name = name;
        T item = made.GetComponent<T>();
        if (item == null)
        {
            NerraEngine.Object.DestroyImmediate(made);
            throw new System.InvalidOperationException(MissingComponentPrefix + name + MissingComponentMiddle +
                typeof(T).Name);
        }
        item.Initialize();
        return item;
    }

    // Every popup of the preload list under the manager's layer A, each inactive from the frame after its
    // creation on.
    public static void PreloadPopups()
    {
        GameObject layerA = ServiceObjectStartup.ScreenManager.layerA;
        foreach (string name in PopupPreloadNames.Names)
        {
            ShowHideItem popup = GetOrCreatePopup<ShowHideItem>(name, layerA);
            CoroutineHost.Start(DeactivateNextFrame(popup.GetCachedGameObject()));
        }
    }

    // Waits one frame, then deactivates the object (unless something destroyed it meanwhile).
    public static IEnumerator DeactivateNextFrame(GameObject gameObject)
    {
        yield return null;
        if (gameObject != null)
            gameObject.SetActive(false);
    }
}
