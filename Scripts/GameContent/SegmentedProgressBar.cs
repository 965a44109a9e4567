using NerraEngine;

// A bar of a start cap, a stretchable middle and an end cap, filled from the start's left edge. A part shows
// once the fill reaches it; the part the fill ends in is cut to the fill. The parts stay where they were placed.
public class SegmentedProgressBar : MonoBehaviour
{
    public UIWidget startPart;
    public UIWidget middlePart;
    public UIWidget endPart;

    [System.NonSerialized]
    public bool ready;

    // x: the part's left edge, y: its full width.
    [System.NonSerialized]
    public Vector2 startSegment;
    [System.NonSerialized]
    public Vector2 middleSegment;
    [System.NonSerialized]
    public Vector2 endSegment;
    [System.NonSerialized]
    public float totalLength;

    public float progress = 1;

    void Start()
    {
        Setup();
    }

    public float GetProgress()
    {
        return progress;
    }

    public void SetProgress(float value)
    {
        progress = Mathf.Clamp01(value);
        if (ready)
            Layout();
    }

    public void Setup()
    {
        if (ready)
            return;
        ready = true;
        startSegment = Segment(startPart);
        middleSegment = Segment(middlePart);
        endSegment = Segment(endPart);
        totalLength = endSegment.x + endSegment.y - startSegment.x;
        SetProgress(progress);
    }

    static Vector2 Segment(UIWidget part)
    {
        return new Vector2(part.transform.localPosition.x, part.width);
    }

    void Layout()
    {
        float x = progress * totalLength + startSegment.x;
        if (x >= endSegment.x)
        {
            Show(true, true, true);
            startPart.SetWidth((int)startSegment.y);
            middlePart.SetWidth((int)middleSegment.y);
            endPart.SetWidth((int)(x - endSegment.x));
        }
        else if (x >= middleSegment.x)
        {
            Show(true, true, false);
            startPart.SetWidth((int)startSegment.y);
            middlePart.SetWidth((int)(x - middleSegment.x));
        }
        else if (x > startSegment.x)
        {
            Show(true, false, false);
            startPart.SetWidth((int)(x - startSegment.x));
        }
        else
        {
            Show(false, false, false);
        }
    }

    void Show(bool start, bool middle, bool end)
    {
        startPart.enabled = start;
        middlePart.enabled = middle;
        endPart.enabled = end;
    }
}
