using System;
using NerraEngine;

// One on-screen entry of a recycling list: the item object, its measured size, its edges in the list's
// content and the data index it shows. Measuring, parenting and scaling happen once per slot; a slot
// reused for another index keeps its size until SizeKnown is cleared.
public class Container
{
    public Action OnRecycled;
    public Action OnPositioned;
    public GameObject Item;
    protected Transform itemTransform;
    // The item's view script, kept by derived slot types.
    public object View;
    public long Id;
    public Vector2 Position;
    public Bounds LocalBounds;
    public int DataIndex;
    // The pooling kind: the source's answer for the index (an int 0 when it answers null).
    public object Kind = ContainerPool.DefaultKind;
    public float Height;
    public float Width;
    public bool SizeKnown;
    public bool Parented;
    public bool Scaled;
    public float StartY;
    public float EndY;
    public float EndX;
    public float StartX;
    protected bool marked;

    // Item and ItemTransform stay empty when the clone is no game object.
    public Container(GameObject template)
    {
        Position = Vector2.zero;
        if (template == null)
            return;
        Item = NerraEngine.Object.Instantiate(template) as GameObject;
        if (Item != null)
            itemTransform = Item.transform;
    }

    public Transform ItemTransform
    {
        get { return itemTransform; }
    }

    public bool Marked
    {
        get { return marked; }
        set { marked = value; }
    }

    public virtual void CalculateSize(bool includeInactive)
    {
        if (SizeKnown || itemTransform == null)
            return;
        LocalBounds = UIMath.CalculateRelativeBounds(itemTransform, includeInactive);
        Width = LocalBounds.size.x;
        Height = LocalBounds.size.y;
        SizeKnown = true;
    }

    public void ApplyPosition()
    {
        if (itemTransform != null)
            itemTransform.localPosition = new Vector3(Position.x, Position.y, 0);
        if (OnPositioned != null)
            OnPositioned();
    }

    public void SetParent(Transform parent)
    {
        if (Parented || itemTransform == null)
            return;
        itemTransform.parent = parent;
        itemTransform.localRotation = Quaternion.identity;
        Parented = true;
    }

    public void SetScale(Vector3 scale)
    {
        if (Scaled || itemTransform == null)
            return;
        Scaled = true;
        itemTransform.localScale = scale;
    }

    public void SetKind(object kind)
    {
        Kind = ContainerPool.KindKey(kind);
    }

    public override string ToString()
    {
        return "startY " + StartY + " endY " + EndY + " startX " + StartX + " endX " + EndX + " height " + Height +
            " width " + Width + " index " + DataIndex + " kind " + Kind + " bounds " + LocalBounds + " position " +
            Position;
    }
}
