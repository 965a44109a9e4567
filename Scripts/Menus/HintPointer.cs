using System;
using NerraEngine;

// The pointer of the tutorial's hints, made once under the menus' hint parent: it shows over a target in
// one of two looks, may pulse with its own tweener, and a tap on it runs the hint's callback, whose popup it
// keeps.
public class HintPointer : ShowHideItem
{
    public const string PrefabName = "HintPointer";
    public const string BadModeText = "HintPointer: the mode is 1 or 2";

    public UISpriteWidget look;
    // The looks of mode 1 and mode 2.
    public string firstLookSprite = string.Empty;
    public string secondLookSprite = string.Empty;
    // Played back and forth while the pointer is animated; at rest at its start otherwise.
    public Tweener tweener;

    Func<HintPointer, Popup> clickedWithPointer;
    Func<Popup> clicked;
    Popup openedPopup;
    bool animating;
    Action forwardDone;
    Action backwardDone;

    // The pointer of the parent (the menus' hint parent), made from its prefab on first use.
    public static HintPointer GetOrCreate(GameObject hintParent)
    {
        return MenuScreen.GetOrCreatePopup<HintPointer>(PrefabName, hintParent);
    }

    // The popup the last tap's callback opened, or null.
    public Popup OpenedPopup
    {
        get { return openedPopup; }
    }

    public bool IsAnimating
    {
        get { return animating; }
    }

    public override void Initialize()
    {
        UIInputHooks.FindOrAdd(GetCachedGameObject()).onSignal2 = OnClicked;
    }

    public void PointAt(GameObject target, Func<HintPointer, Popup> callback, int mode, bool animate)
    {
        Point(target, callback, null, mode, animate);
    }

    public void PointAt(GameObject target, Func<Popup> callback, int mode, bool animate)
    {
        Point(target, null, callback, mode, animate);
    }

    void Point(GameObject target, Func<HintPointer, Popup> withPointer, Func<Popup> without, int mode, bool animate)
    {
        if (mode != 1 && mode != 2)
            throw new ArgumentOutOfRangeException("mode", mode, BadModeText);
        if (target == null)
            throw new ArgumentNullException("target");
        clickedWithPointer = withPointer;
        clicked = without;
        openedPopup = null;
        Show();
        if (look != null)
            look.spriteName = mode == 1 ? firstLookSprite : secondLookSprite;
        Place(target.transform);
        if (animate)
            StartLoop();
        else
            StopLoop();
    }

    // Where the target's camera shows it; with no camera for either layer, at the target's world x and y.
    void Place(Transform target)
    {
        Transform own = GetCachedTransform();
        Camera ownCamera = UITools.CameraForLayer(GetCachedGameObject().layer);
        Camera targetCamera = UITools.CameraForLayer(target.gameObject.layer);
        if (ownCamera != null && targetCamera != null)
        {
            GameUtils.PlaceOverTarget(own, target, ownCamera, targetCamera);
            return;
        }
        Vector3 at = target.position;
        own.position = new Vector3(at.x, at.y, own.position.z);
    }

    public override void Hide()
    {
        StopLoop();
        base.Hide();
    }

    public void OnClicked(GameObject clickedObject)
    {
        if (clickedWithPointer != null)
            openedPopup = clickedWithPointer(this);
        else if (clicked != null)
            openedPopup = clicked();
    }

    void StartLoop()
    {
        if (tweener == null || animating)
            return;
        animating = true;
        if (forwardDone == null)
        {
            forwardDone = () =>
            {
                if (animating)
                    tweener.PlayBackward(backwardDone);
            };
            backwardDone = () =>
            {
                if (animating)
                    tweener.PlayForward(forwardDone);
            };
        }
        tweener.SnapToStart();
        tweener.PlayForward(forwardDone);
    }

    void StopLoop()
    {
        animating = false;
        if (tweener != null)
            tweener.SnapToStart();
    }
}
