using System;
using NerraEngine;

// Sits on an item inside a scroll area and hands its press, drag and wheel notifications to the area above
// it, so dragging an item scrolls the list. An area found by itself is looked up again after a release, so
// an item moved to another list follows it.
public class UIScrollAreaForwarder : MonoBehaviour
{
    public UIScrollArea scrollView;

    // Taken into scrollView on enable when that is empty.
    public UIScrollArea pendingScrollView;

    [NonSerialized]
    private Transform cachedTransform;
    [NonSerialized]
    private UIScrollArea lastFound;
    [NonSerialized]
    private bool foundAutomatically;
    [NonSerialized]
    private bool started;

    void OnEnable()
    {
        cachedTransform = transform;
        if (pendingScrollView != null && scrollView == null)
        {
            scrollView = pendingScrollView;
            pendingScrollView = null;
        }
        if (started && (foundAutomatically || lastFound == null))
            Search();
    }

    void Start()
    {
        started = true;
        Search();
    }

    private void Search()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        UIScrollArea above = UITools.FindUpwards<UIScrollArea>(cachedTransform);
        if (scrollView == null)
        {
            scrollView = above;
            foundAutomatically = true;
        }
        else if (scrollView == above)
        {
            foundAutomatically = true;
        }
        lastFound = scrollView;
    }

    public void NotifyPress(bool pressed)
    {
        if (foundAutomatically && lastFound != scrollView)
        {
            lastFound = scrollView;
            foundAutomatically = false;
        }
        if (scrollView != null && enabled && UITools.IsActive(gameObject))
        {
            scrollView.NotifyPress(pressed);
            if (!pressed && foundAutomatically)
            {
                scrollView = UITools.FindUpwards<UIScrollArea>(transform);
                lastFound = scrollView;
            }
        }
    }

    public void NotifyDrag(Vector2 delta)
    {
        if (scrollView != null && UITools.IsActive(this))
            scrollView.NotifyDrag(delta);
    }

    public void NotifyScroll(float delta)
    {
        if (scrollView != null && UITools.IsActive(this))
            scrollView.NotifyScroll(delta);
    }
}
