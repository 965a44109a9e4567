using System;
using System.Collections.Generic;
using NerraEngine;

// A long scrolled list made of a few children of equal size: as the scroll area moves, children that leave
// one end of the window jump to the other end and are filled again for the item they now show.
public class UIRecyclingList : MonoBehaviour
{
    public delegate void ItemShown(GameObject go, int listIndex, int realIndex);

    [NonSerialized]
    public ItemShown onItemShown;

    [NonSerialized]
    protected Transform cachedTransform;
    [NonSerialized]
    protected UIPanel panel;
    [NonSerialized]
    protected UIScrollArea scrollView;
    [NonSerialized]
    protected List<Transform> children = new List<Transform>();

    public int itemSpacing = 100;
    public bool hideOutside = true;
    // The range of real indices; equal bounds leave it open.
    public int firstIndex;
    public int lastIndex;

    [NonSerialized]
    protected bool horizontal;
    [NonSerialized]
    protected bool firstTime = true;

    [NonSerialized]
    private UIPanel.ClipMoved clipHandler;

    protected virtual void Start()
    {
        OrderByScrollAxis();
        Wrap();
        if (scrollView != null)
        {
            clipHandler = OnClipMove;
            scrollView.panel.onClipMove = clipHandler;
        }
        firstTime = false;
    }

    // A destroyed list leaves the panel's slot only when the slot still holds its handler.
    void OnDestroy()
    {
        if (panel != null && clipHandler != null && panel.onClipMove == clipHandler)
            panel.onClipMove = null;
    }

    protected virtual void OnClipMove(UIPanel moved)
    {
        Wrap();
    }

    void OnValidate()
    {
        if (lastIndex < firstIndex)
            lastIndex = firstIndex;
    }

    private bool FindScrollView()
    {
        cachedTransform = transform;
        panel = UITools.FindUpwards<UIPanel>(gameObject);
        scrollView = panel != null ? panel.GetComponent<UIScrollArea>() : null;
        if (scrollView == null)
            return false;
        if (scrollView.axes == UIScrollArea.Movement.Horizontal)
            horizontal = true;
        else if (scrollView.axes == UIScrollArea.Movement.Vertical)
            horizontal = false;
        else
            return false;
        return true;
    }

    public void OrderByScrollAxis()
    {
        if (!FindScrollView())
            return;
        CollectAll();
        UIGridLayout.StableSort(children, horizontal ? (Comparison<Transform>)UIGridLayout.CompareHorizontal :
            UIGridLayout.CompareVertical);
        ResetPositions();
    }

    public void OrderByName()
    {
        if (!FindScrollView())
            return;
        CollectAll();
        UIGridLayout.StableSort(children, UIGridLayout.CompareNames);
        ResetPositions();
    }

    private void CollectAll()
    {
        children.Clear();
        for (int i = 0; i < cachedTransform.childCount; ++i)
            children.Add(cachedTransform.GetChild(i));
    }

    private void ResetPositions()
    {
        for (int i = 0; i < children.Count; ++i)
            children[i].localPosition = horizontal ? new Vector3(i * itemSpacing, 0, 0) : new Vector3(0, -i * itemSpacing, 0);
    }

    protected virtual void RefreshItem(Transform child, int listIndex)
    {
        if (onItemShown == null || itemSpacing <= 0)
            return;
        Vector3 p = child.localPosition;
        int real = scrollView != null && scrollView.axes == UIScrollArea.Movement.Vertical ?
            Mathf.RoundToInt(p.y / itemSpacing) : Mathf.RoundToInt(p.x / itemSpacing);
        onItemShown(child.gameObject, listIndex, real);
    }

    private bool InRange(int real)
    {
        return firstIndex == lastIndex || (firstIndex <= real && real <= lastIndex);
    }

    public void Wrap()
    {
        // Children with no spacing have no places to wrap to.
        if (panel == null || scrollView == null || cachedTransform == null || itemSpacing <= 0)
            return;
        float s = itemSpacing;
        int m = children.Count;
        float extent = s * m * 0.5f;
        float span = extent * 2;
        Vector3[] world = panel.worldCornerPoints;
        Vector3 c0 = cachedTransform.InverseTransformPoint(world[0]);
        Vector3 c2 = cachedTransform.InverseTransformPoint(world[2]);
        Vector3 centre = Vector3.Lerp(c0, c2, 0.5f);
        bool allWithinRange = true;
        int axis = horizontal ? 0 : 1;
        float windowMin = (horizontal ? c0.x : c0.y) - s;
        float windowMax = (horizontal ? c2.x : c2.y) + s;
        float centreAlong = horizontal ? centre.x : centre.y;
        for (int i = 0; i < m; ++i)
        {
            Transform t = children[i];
            if (t == null)
                continue;
            Vector3 p = t.localPosition;
            float along = axis == 0 ? p.x : p.y;
            float d = along - centreAlong;
            if (d < -extent || d > extent)
            {
                float moved = d < -extent ? along + span : along - span;
                d = moved - centreAlong;
                int real = Mathf.RoundToInt(moved / s);
                if (InRange(real))
                {
                    if (axis == 0)
                        p.x = moved;
                    else
                        p.y = moved;
                    t.localPosition = p;
                    RefreshItem(t, i);
                    t.name = real.ToString(System.Globalization.CultureInfo.InvariantCulture);
                }
                else
                {
                    allWithinRange = false;
                }
            }
            else if (firstTime)
            {
                RefreshItem(t, i);
            }
            // The child's place and the window are both in the list's space, so a clip region off the
            // panel's centre culls the right children.
            if (hideOutside && !UICamera.IsPressed(t.gameObject))
            {
                float at = centreAlong + d;
                UITools.SetActive(t.gameObject, at > windowMin && at < windowMax, false);
            }
        }
        // A child held back by the index bounds lets the view move past the content.
        scrollView.constrainToPanel = allWithinRange;
    }
}
