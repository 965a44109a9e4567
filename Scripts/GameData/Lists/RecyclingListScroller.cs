using NerraEngine;

// The drag scroller of a recycling list: its content is the list's whole virtual strip, not the few live
// slots (parked slots wait far outside the view).
public class RecyclingListScroller : UIScrollArea
{
    RecyclingList owner;

    public override Bounds bounds
    {
        get
        {
            if (owner == null)
                owner = GetComponent<RecyclingList>();
            if (owner != null && owner.Source != null)
                return owner.ContentBounds;
            return base.bounds;
        }
    }
}
