using NerraEngine;

// A draggable panel whose content is a recycling list's whole strip: it takes the list's stored bounds, and a
// list shorter than its view that keeps to its top refuses upward moves while at or past its top. Without a
// list it is the plain draggable panel.
public class LinkedDragPanel : UIScrollArea
{
    public RecyclingList linkedList;

    public override Bounds bounds
    {
        get
        {
            if (linkedList == null)
                return base.bounds;
            return linkedList.ContentBounds;
        }
    }

    // With the fitting-content setting on, only content larger than the own clip range along an allowed
    // axis may move.
    public override bool needsScrolling
    {
        get
        {
            if (!dragOnlyIfOverflowing)
                return true;
            if (mPanel == null)
                mPanel = GetComponent<UIPanel>();
            if (mPanel == null)
                return false;
            Vector4 clip = mPanel.baseClipRegion;
            Bounds b = bounds;
            if (allowsHorizontalScroll && clip.z < b.size.x)
                return true;
            if (allowsVerticalScroll && clip.w < b.size.y)
                return true;
            return false;
        }
    }

    public override void MoveByLocalOffset(Vector3 offset)
    {
        if (linkedList != null)
        {
            float y = linkedList.transform.localPosition.y;
            Container first = linkedList.GetFirstEntry();
            float topGap = y - (first != null ? first.StartY : 0);
            float newY = y + offset.y;
            UIPanel listPanel = linkedList.Panel != null ? linkedList.Panel : linkedList.GetComponent<UIPanel>();
            float clipHeight = listPanel != null ? listPanel.baseClipRegion.w : 0;
            bool shortContent = linkedList.MeasuredHeight < clipHeight;
            if (newY > 0 && shortContent)
                offset.y -= Mathf.Abs(y);
            if (linkedList.KeepAtTop && shortContent && topGap >= 0 && offset.y >= 0)
                offset = Vector3.zero;
        }
        base.MoveByLocalOffset(offset);
    }
}
