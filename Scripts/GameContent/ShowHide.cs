using System;
using System.Collections;
using NerraEngine;

// What appears and disappears in the menus: shown exactly while its game object is active.
public interface IShowHide
{
    void Initialize();
    void Show();
    void Hide();
}

// The base of the menu panels. The cached getters fetch again once the object behind the cache was
// destroyed (the engine's null test); nothing else clears them.
public class ShowHideBehaviour : MonoBehaviour, IShowHide
{
    GameObject cachedGameObject;
    Transform cachedTransform;

    public GameObject GetCachedGameObject()
    {
        if (cachedGameObject == null)
            cachedGameObject = gameObject;
        return cachedGameObject;
    }

    public Transform GetCachedTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    // Factories call it once, right after making the instance.
    public virtual void Initialize()
    {
    }

    public virtual void Show()
    {
        GetCachedGameObject().SetActive(true);
    }

    public virtual void Hide()
    {
        GetCachedGameObject().SetActive(false);
    }
}

// The base of list items, popups and other small elements: the same as ShowHideBehaviour but a class of its
// own, so that a lookup of one family never finds the other.
public class ShowHideItem : MonoBehaviour, IShowHide
{
    GameObject cachedGameObject;
    Transform cachedTransform;

    public GameObject GetCachedGameObject()
    {
        if (cachedGameObject == null)
            cachedGameObject = gameObject;
        return cachedGameObject;
    }

    public Transform GetCachedTransform()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        return cachedTransform;
    }

    public virtual void Initialize()
    {
    }

    public virtual void Show()
    {
        GetCachedGameObject().SetActive(true);
    }

    public virtual void Hide()
    {
        GetCachedGameObject().SetActive(false);
    }

    // The hide as a coroutine's sequence (the item's own Hide, at its first step).
    public IEnumerator HideSequence()
    {
        Hide();
        yield break;
    }
}

// A clickable item driving a marker (a ShowHideBehaviour on its child named MarkerChildName, drawn on
// MarkerLayer) and a behaviour set in the prefab; a click runs the callback ShowWith last stored.
public class ShowHideClickItem : ShowHideItem
{
    public const string MarkerChildName = "Marker";
    public const int MarkerLayer = 13;

    public Behaviour toggledBehaviour;
    ShowHideBehaviour marker;
    Action clicked;

    public ShowHideBehaviour Marker
    {
        get { return marker; }
    }

    public override void Initialize()
    {
        UIInputHooks.FindOrAdd(GetCachedGameObject()).onSignal2 = OnClicked;
        marker = GameUtils.FindInChild<ShowHideBehaviour>(MarkerChildName, GetCachedGameObject());
        GameUtils.SetLayerRecursively(marker.GetCachedGameObject(), MarkerLayer);
    }

    // Shows the item; onClick may be null, which drops an earlier callback.
    public void ShowWith(bool markerVisible, bool behaviourEnabled, Action onClick)
    {
        Show();
        marker.GetCachedGameObject().SetActive(markerVisible);
        toggledBehaviour.enabled = behaviourEnabled;
        clicked = onClick;
    }

    public void OnClicked(GameObject clickedObject)
    {
        GameUtils.InvokeIfSet(clicked);
    }
}
