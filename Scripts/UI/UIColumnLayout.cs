using System;
using System.Collections.Generic;
using NerraEngine;

// Places children of different sizes in a table of columnCount columns (one row for 0): every column as
// wide as its widest cell, every row as tall as its tallest, each child aligned in its cell by cellPivot and
// the table shifted to tablePivot. Lays out once per request, in the late update.
public class UIColumnLayout : UIComponentBase
{
    public enum Direction
    {
        Down = 0,
        Up = 1,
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
    public UIEventCallback.Callback onLayoutDone;

    [NonSerialized]
    public Comparison<Transform> customOrder;

    [NonSerialized]
    protected UIPanel panel;

    public int columnCount;
    public Direction rowDirection = Direction.Down;
    public Sorting sorting = Sorting.None;
    public UIPivot tablePivot = UIPivot.TopLeft;
    public UIPivot cellPivot = UIPivot.TopLeft;
    public bool skipInactive = true;
    public bool stayInsidePanel;
    public Vector2 cellPadding = Vector2.zero;

    [NonSerialized]
    protected bool initialised;
    [NonSerialized]
    private bool mRelayoutRequested;

    public bool relayoutRequested
    {
        get { return mRelayoutRequested; }
        set
        {
            if (value)
            {
                mRelayoutRequested = true;
                enabled = true;
            }
        }
    }

    public List<Transform> CollectChildren()
    {
        Transform t = transform;
        List<Transform> list = new List<Transform>();
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform child = t.GetChild(i);
            if (skipInactive && (child == null || !child.gameObject.activeInHierarchy))
                continue;
            list.Add(child);
        }
        switch (sorting)
        {
            case Sorting.Alphabetic:
                UIGridLayout.StableSort(list, UIGridLayout.CompareNames);
                break;
            case Sorting.Horizontal:
                UIGridLayout.StableSort(list, UIGridLayout.CompareHorizontal);
                break;
            case Sorting.Vertical:
                UIGridLayout.StableSort(list, UIGridLayout.CompareVertical);
                break;
            case Sorting.Custom:
                if (customOrder != null)
                    UIGridLayout.StableSort(list, customOrder);
                else
                    SortChildren(list);
                break;
        }
        return list;
    }

    protected virtual void SortChildren(List<Transform> list)
    {
        UIGridLayout.StableSort(list, UIGridLayout.CompareNames);
    }

    protected virtual void Prepare()
    {
        initialised = true;
        panel = UITools.FindUpwards<UIPanel>(gameObject);
    }

    protected virtual void Start()
    {
        Prepare();
        Relayout();
        enabled = false;
    }

    protected virtual void LateUpdate()
    {
        if (mRelayoutRequested)
            Relayout();
        enabled = false;
    }

    void OnValidate()
    {
        if (!Application.isPlaying && UITools.IsActive(this))
            Relayout();
    }

    public virtual void Relayout()
    {
        if (Application.isPlaying && !initialised && UITools.IsActive(this))
            Prepare();
        mRelayoutRequested = false;
        List<Transform> list = CollectChildren();
        if (list.Count > 0)
            Place(list);
        if (stayInsidePanel && panel != null)
        {
            panel.ConstrainTargetToBounds(transform, true);
            UIScrollArea area = panel.GetComponent<UIScrollArea>();
            if (area != null)
                area.SyncScrollIndicators(true);
        }
        if (onLayoutDone != null)
            onLayoutDone();
    }

    private static Bounds Empty()
    {
        return new Bounds(Vector3.zero, Vector3.zero);
    }

    private void Place(List<Transform> children)
    {
        int n = children.Count;
        int c = columnCount;
        int rows = c > 0 ? n / c + 1 : 1;
        int columns = c > 0 ? c : n;
        Bounds[,] cells = new Bounds[rows, columns];
        Bounds[] columnBounds = new Bounds[columns];
        Bounds[] rowBounds = new Bounds[rows];
        for (int i = 0; i < columns; ++i)
            columnBounds[i] = Empty();
        for (int i = 0; i < rows; ++i)
            rowBounds[i] = Empty();

        int x = 0, y = 0;
        for (int i = 0; i < n; ++i)
        {
            Transform t = children[i];
            Bounds b = UIMath.CalculateRelativeBounds(t, !skipInactive);
            Vector3 scale = t.localScale;
            b.SetMinMax(Vector3.Scale(b.min, scale), Vector3.Scale(b.max, scale));
            cells[y, x] = b;
            columnBounds[x].Encapsulate(b);
            rowBounds[y].Encapsulate(b);
            if (++x >= c && c > 0)
            {
                x = 0;
                ++y;
            }
        }

        x = 0;
        y = 0;
        float xOffset = 0, yOffset = 0;
        Vector2 po = UIMath.PivotToOffset(cellPivot);
        Vector2 pad = cellPadding;
        for (int i = 0; i < n; ++i)
        {
            Transform t = children[i];
            Bounds b = cells[y, x];
            Bounds col = columnBounds[x];
            Bounds row = rowBounds[y];
            Vector3 p = t.localPosition;
            p.x = xOffset + b.extents.x - b.center.x - (Mathf.Lerp(0, b.size.x - col.size.x, po.x) - pad.x);
            if (rowDirection == Direction.Down)
                p.y = -yOffset - b.extents.y - b.center.y + (Mathf.Lerp(b.size.y - row.size.y, 0, po.y) - pad.y);
            else
                p.y = yOffset + b.extents.y - b.center.y - (Mathf.Lerp(0, b.size.y - row.size.y, po.y) - pad.y);
            t.localPosition = p;
            xOffset += col.size.x + pad.x * 2;
            if (++x >= c && c > 0)
            {
                x = 0;
                ++y;
                xOffset = 0;
                yOffset += row.size.y + pad.y * 2;
            }
        }

        if (tablePivot == UIPivot.TopLeft)
            return;
        Vector2 tp = UIMath.PivotToOffset(tablePivot);
        Transform own = transform;
        Bounds whole = UIMath.CalculateRelativeBounds(own);
        float fx = Mathf.Lerp(0, whole.size.x, tp.x);
        float fy = Mathf.Lerp(-whole.size.y, 0, tp.y);
        Vector3 shift = new Vector3(fx, fy, 0);
        for (int i = 0; i < own.childCount; ++i)
        {
            Transform child = own.GetChild(i);
            // A spring still gliding takes the shift in its target; a finished one would not apply it.
            UISpringPosition spring = child.GetComponent<UISpringPosition>();
            if (spring != null && spring.enabled)
                spring.target -= shift;
            else
                child.localPosition -= shift;
        }
    }
}
