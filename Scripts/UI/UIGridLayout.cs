using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;

// Places the children of its transform in equal cells, row by row or column by column, after sorting
// them; may glide each child into its cell, shift the block to a pivot and keep it inside the panel.
public class UIGridLayout : UIComponentBase
{
    public enum Arrangement
    {
        Horizontal = 0,
        Vertical = 1,
        CellSnap = 2,
    }

    public enum Sorting
    {
        None = 0,
        Alphabetic = 1,
        Horizontal = 2,
        Vertical = 3,
        Custom = 4,
    }

    [NonSerialized]
    public UIEventCallback.Callback onArranged;

    [NonSerialized]
    public Comparison<Transform> customComparison;

    [NonSerialized]
    protected UIPanel panel;

    public Arrangement arrangement = Arrangement.Horizontal;
    public Sorting sorting = Sorting.None;
    public UIPivot pivot = UIPivot.TopLeft;
    // Cells per row (or column); 0 is unlimited.
    public int itemsPerLine;
    public float slotWidth = 200;
    public float slotHeight = 200;
    public bool glideIntoPlace;
    public bool skipInactive;
    public bool clampToPanel;

    // The older layout's request to sort by name.
    public bool legacySorted;

    [NonSerialized]
    protected bool repositionRequested;
    [NonSerialized]
    protected bool initialised;

    public bool arrangeRequested
    {
        set
        {
            if (value)
            {
                repositionRequested = true;
                enabled = true;
            }
        }
    }

    public List<Transform> CollectChildren()
    {
        Transform t = transform;
        List<Transform> children = new List<Transform>();
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform child = t.GetChild(i);
            if (skipInactive && (child == null || !child.gameObject.activeInHierarchy))
                continue;
            children.Add(child);
        }
        if (sorting == Sorting.None || arrangement == Arrangement.CellSnap)
            return children;
        switch (sorting)
        {
            case Sorting.Alphabetic:
                StableSort(children, CompareNames);
                break;
            case Sorting.Horizontal:
                StableSort(children, CompareHorizontal);
                break;
            case Sorting.Vertical:
                StableSort(children, CompareVertical);
                break;
            default:
                if (customComparison != null)
                    StableSort(children, customComparison);
                else
                    Sort(children);
                break;
        }
        return children;
    }

    // Equal elements keep their child order.
    internal static void StableSort(List<Transform> list, Comparison<Transform> comparison)
    {
        for (int i = 1; i < list.Count; ++i)
        {
            Transform moving = list[i];
            int j = i;
            while (j > 0 && comparison(list[j - 1], moving) > 0)
            {
                list[j] = list[j - 1];
                --j;
            }
            list[j] = moving;
        }
    }

    public static int CompareNames(Transform a, Transform b)
    {
        return string.Compare(a.name, b.name, StringComparison.CurrentCulture);
    }

    public static int CompareHorizontal(Transform a, Transform b)
    {
        return a.localPosition.x.CompareTo(b.localPosition.x);
    }

    public static int CompareVertical(Transform a, Transform b)
    {
        return b.localPosition.y.CompareTo(a.localPosition.y);
    }

    // The order of the Custom sorting without a comparison; subclasses sort here.
    protected virtual void Sort(List<Transform> list)
    {
    }

    public Transform GetChild(int index)
    {
        List<Transform> list = CollectChildren();
        return index >= 0 && index < list.Count ? list[index] : null;
    }

    public int GetIndex(Transform child)
    {
        return CollectChildren().IndexOf(child);
    }

    public void AddChild(Transform child)
    {
        AddChild(child, true);
    }

    public void AddChild(Transform child, bool sort)
    {
        if (child == null)
            return;
        child.parent = transform;
        PlaceChildren(CollectChildren());
    }

    // False when the transform is not one of the grid's children.
    public bool RemoveChild(Transform child)
    {
        List<Transform> list = CollectChildren();
        if (!list.Remove(child))
            return false;
        PlaceChildren(list);
        return true;
    }

    protected virtual void Init()
    {
        initialised = true;
        panel = UITools.FindUpwards<UIPanel>(gameObject);
    }

    protected virtual void Start()
    {
        if (!initialised)
            Init();
        bool glide = glideIntoPlace;
        glideIntoPlace = false;
        Arrange();
        glideIntoPlace = glide;
        enabled = false;
    }

    protected virtual void Update()
    {
        Arrange();
        enabled = false;
    }

    public virtual void Arrange()
    {
        if (Application.isPlaying && !initialised && UITools.IsActive(gameObject))
            Init();
        if (legacySorted)
        {
            legacySorted = false;
            if (sorting == Sorting.None)
                sorting = Sorting.Alphabetic;
        }
        PlaceChildren(CollectChildren());
        if (clampToPanel)
            ConstrainWithinPanel();
        if (onArranged != null)
            onArranged();
    }

    public void ConstrainWithinPanel()
    {
        if (panel == null)
            return;
        panel.ConstrainTargetToBounds(transform, true);
        UIScrollArea area = panel.GetComponent<UIScrollArea>();
        if (area != null)
            area.SyncScrollIndicators(true);
    }

    protected void PlaceChildren(List<Transform> list)
    {
        repositionRequested = false;
        int x = 0, y = 0, maxX = 0, maxY = 0;
        bool playing = Application.isPlaying;
        for (int i = 0; i < list.Count; ++i)
        {
            Transform t = list[i];
            Vector3 p = t.localPosition;
            float depth = p.z;
            if (arrangement == Arrangement.CellSnap)
            {
                if (slotWidth > 0)
                    p.x = Mathf.Round(p.x / slotWidth) * slotWidth;
                if (slotHeight > 0)
                    p.y = Mathf.Round(p.y / slotHeight) * slotHeight;
            }
            else if (arrangement == Arrangement.Horizontal)
            {
                p = new Vector3(slotWidth * x, -slotHeight * y, depth);
            }
            else
            {
                p = new Vector3(slotWidth * y, -slotHeight * x, depth);
            }
            if (glideIntoPlace && playing && (p - t.localPosition).magnitudeSquared >= 0.0001f)
            {
                UISpringPosition spring = UISpringPosition.Begin(t.gameObject, p, 15);
                spring.useRealTime = true;
                spring.updateScrollPane = true;
            }
            else
            {
                t.localPosition = p;
            }
            maxX = Mathf.Max(maxX, x);
            maxY = Mathf.Max(maxY, y);
            ++x;
            if (itemsPerLine > 0 && x >= itemsPerLine)
            {
                x = 0;
                ++y;
            }
        }
        if (pivot == UIPivot.TopLeft)
            return;
        Vector2 po = UIMath.PivotToOffset(pivot);
        float fx, fy;
        if (arrangement == Arrangement.Horizontal)
        {
            fx = Mathf.Lerp(0, maxX * slotWidth, po.x);
            fy = Mathf.Lerp(-maxY * slotHeight, 0, po.y);
        }
        else
        {
            fx = Mathf.Lerp(0, maxY * slotWidth, po.x);
            fy = Mathf.Lerp(-maxX * slotHeight, 0, po.y);
        }
        Transform own = transform;
        for (int i = 0; i < own.childCount; ++i)
        {
            Transform child = own.GetChild(i);
            // A spring still gliding takes the shift in its target; a finished one would not apply it.
            UISpringPosition spring = child.GetComponent<UISpringPosition>();
            if (spring != null && spring.enabled)
                spring.target -= new Vector3(fx, fy, 0);
            else
                child.localPosition -= new Vector3(fx, fy, 0);
        }
    }
}
