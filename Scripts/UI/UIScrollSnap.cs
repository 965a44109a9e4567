using System;
using NerraEngine;

// Sits on the content of a scroll area: whenever a drag ends it springs the panel so that the child the
// motion heads for (or, past nextPageThreshold, the neighbour of the centred one) sits in the panel's
// middle.
public class UIScrollSnap : MonoBehaviour
{
    public delegate void CenterHandler(GameObject centered);

    private const string MissingAreaText = " needs a ";
    private const string MissingAreaTail = " above it to centre its children";
    private const string UnsortedPagingText = "Paging needs a grid layout that sorts its children";

    // Given to the panel mover: runs when the centring movement ends.
    [NonSerialized]
    public UIEventCallback.Callback onFinished;

    [NonSerialized]
    public CenterHandler onCenter;

    public UIScrollArea scrollView;

    [NonSerialized]
    private GameObject mCentered;

    public float springStrength = 8;

    // A drag longer than this (pixels) pages to the neighbour; 0 turns paging off.
    public float nextPageThreshold;

    public GameObject centeredObject
    {
        get { return mCentered; }
    }

    void Start()
    {
        Recenter();
    }

    void OnEnable()
    {
        if (scrollView != null)
        {
            scrollView.centering = this;
            Recenter();
        }
    }

    void OnDisable()
    {
        if (scrollView != null)
            scrollView.centering = null;
    }

    void OnValidate()
    {
        nextPageThreshold = Mathf.Abs(nextPageThreshold);
    }

    private void OnDragFinished()
    {
        if (enabled)
            Recenter();
    }

    public void Recenter()
    {
        if (scrollView == null)
        {
            scrollView = UITools.FindUpwards<UIScrollArea>(gameObject);
            if (scrollView == null)
            {
                Debug.LogWarning(GetType().Name + MissingAreaText + typeof(UIScrollArea).Name + MissingAreaTail, this);
                enabled = false;
                return;
            }
        }
        scrollView.centering = this;
        scrollView.onDragEnded = OnDragFinished;
        if (scrollView.horizontalBar != null)
            scrollView.horizontalBar.onDragFinished = OnDragFinished;
        if (scrollView.verticalBar != null)
            scrollView.verticalBar.onDragFinished = OnDragFinished;
        UIPanel panel = scrollView.panel;
        Transform t = transform;
        if (panel == null || t.childCount == 0)
            return;
        Vector3[] corners = panel.worldCornerPoints;
        Vector3 centre = (corners[2] + corners[0]) * 0.5f;
        Vector3 velocity = scrollView.momentum * scrollView.momentumScale;
        Vector3 pick = centre - UIMath.DampVelocity(ref velocity, 9, 2) * 0.01f;

        float nearest = float.MaxValue;
        Transform chosen = null;
        int index = 0;
        for (int i = 0, count = t.childCount; i < count; ++i)
        {
            Transform child = t.GetChild(i);
            if (!child.gameObject.activeInHierarchy)
                continue;
            float d = (child.position - pick).magnitudeSquared;
            if (d < nearest)
            {
                nearest = d;
                chosen = child;
                index = i;
            }
        }

        MouseOrTouch touch = UICamera.currentPointer;
        if (nextPageThreshold > 0 && touch != null && mCentered != null && chosen != null &&
            mCentered.transform == chosen)
        {
            Vector2 total = touch.totalDelta;
            float delta;
            if (scrollView.axes == UIScrollArea.Movement.Horizontal)
                delta = total.x;
            else if (scrollView.axes == UIScrollArea.Movement.Vertical)
                delta = total.y;
            else
                delta = total.magnitude;
            if (Mathf.Abs(delta) > nextPageThreshold)
                chosen = PageFrom(chosen, index, delta);
        }
        CenterOn(chosen, centre);
    }

    // The neighbour in the grid's order: a positive delta goes to the previous item, clamped at both ends.
    private Transform PageFrom(Transform nearest, int index, float delta)
    {
        UIGridLayout grid = GetComponent<UIGridLayout>();
        if (grid == null || grid.sorting == UIGridLayout.Sorting.None)
        {
            Debug.LogWarning(UnsortedPagingText, this);
            return nearest;
        }
        System.Collections.Generic.List<Transform> list = grid.CollectChildren();
        int at = list.IndexOf(nearest);
        if (at < 0)
            at = index;
        if (delta > nextPageThreshold)
            return list[at > 0 ? at - 1 : 0];
        if (delta < -nextPageThreshold)
            return list[at < list.Count - 1 ? at + 1 : list.Count - 1];
        return nearest;
    }

    private void CenterOn(Transform target, Vector3 panelCentre)
    {
        UIPanel panel = scrollView != null ? scrollView.panel : null;
        if (target != null && panel != null)
        {
            Transform panelTransform = panel.GetCachedTransform();
            mCentered = target.gameObject;
            Vector3 offset = panelTransform.InverseTransformPoint(target.position) -
                panelTransform.InverseTransformPoint(panelCentre);
            if (!scrollView.allowsHorizontalScroll)
                offset.x = 0;
            if (!scrollView.allowsVerticalScroll)
                offset.y = 0;
            offset.z = 0;
            UIPanelMover mover = UIPanelMover.MoveTo(panel.GetCachedGameObject(), panelTransform.localPosition - offset,
                springStrength);
            mover.onArrived = onFinished;
        }
        else
        {
            mCentered = null;
        }
        if (onCenter != null)
            onCenter(mCentered);
    }

    public void CenterOn(Transform target)
    {
        if (scrollView == null)
            return;
        UIPanel panel = scrollView.panel;
        if (panel == null)
            return;
        Vector3[] corners = panel.worldCornerPoints;
        CenterOn(target, (corners[2] + corners[0]) * 0.5f);
    }
}
