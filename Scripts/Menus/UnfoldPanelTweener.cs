using NerraEngine;

// Unfolds a clipped panel downwards: the background grows from its collapsed height to its full height while
// the clip region, the hit box and the content follow and the panel fades in.
public class UnfoldPanelTweener : Tweener
{
    // The smallest clip height and content offset at rest; the hit box keeps half of it.
    public const float FoldedSize = 0.01f;
    public const float FoldedHitHeight = 0.005f;

    public UIWidget background;
    public UIPanel panel;
    public Transform content;
    public BoxCollider hitBox;
    public float fullHeight;
    public float collapsedHeight;
    // The content's local y at start, below the panel's origin.
    public float contentOffset;

    public GameObject GetPanelObject()
    {
        return panel.gameObject;
    }

    protected override void OnInitialise()
    {
        contentOffset = content.localPosition.y;
        fullHeight = background.height;
        collapsedHeight = fullHeight + 2.0f * contentOffset;
    }

    protected override void OnStateChanged(InternalState newState)
    {
        switch (newState)
        {
        case InternalState.AtStart:
            background.SetHeight((int)collapsedHeight);
            SetHitHeight(FoldedHitHeight);
            hitBox.enabled = false;
            SetClipHeight(FoldedSize);
            SetContentY(FoldedSize);
            panel.alpha = 0.0f;
            break;
        case InternalState.AtEnd:
            hitBox.enabled = true;
            background.SetHeight((int)fullHeight);
            SetClipHeight(-2.0f * contentOffset);
            SetHitHeight(-2.0f * contentOffset);
            SetContentY(contentOffset);
            panel.alpha = 1.0f;
            break;
        case InternalState.PlayingForward:
            hitBox.enabled = true;
            background.SetHeight((int)collapsedHeight);
            break;
        case InternalState.PlayingBackward:
            hitBox.enabled = true;
            background.SetHeight((int)fullHeight);
            break;
        }
    }

    protected override void OnTweenUpdate(InternalState currentState, float value)
    {
        if (currentState != InternalState.PlayingForward && currentState != InternalState.PlayingBackward)
            return;
        float y = Mathf.Lerp(-FoldedSize, contentOffset, value);
        // Cut towards zero: widget heights are whole numbers.
        background.SetHeight((int)Mathf.Lerp(collapsedHeight, fullHeight, value));
        SetClipHeight(-2.0f * y);
        SetHitHeight(-2.0f * y);
        SetContentY(y);
        panel.alpha = value;
    }

    void SetClipHeight(float h)
    {
        Vector4 region = panel.baseClipRegion;
        region.w = h;
        panel.baseClipRegion = region;
    }

    void SetHitHeight(float h)
    {
        Vector3 size = hitBox.size;
        size.y = h;
        hitBox.size = size;
    }

    void SetContentY(float y)
    {
        Vector3 p = content.localPosition;
        p.y = y;
        content.localPosition = p;
    }
}
