using NerraEngine;

// On start-up, once: on a tall screen moves two objects down, stretches two widgets while moving them up by
// the same amount, lowers one object and stretches a third widget. Disabled afterwards in any case.
public class TallScreenAdjuster : MonoBehaviour
{
    public Transform shiftedDown1;
    public Transform shiftedDown2;
    public UIWidget grownWidget1;
    public UIWidget grownWidget2;
    public Transform lowered;
    public UIWidget grownWidget3;

    void Start()
    {
        if (UILayoutMetrics.IsTallScreen)
        {
            MoveY(shiftedDown1, -UILayoutMetrics.TallShift);
            MoveY(shiftedDown2, -UILayoutMetrics.TallShift);
            Grow(grownWidget1);
            MoveY(grownWidget1.transform, UILayoutMetrics.TallExtraHeight);
            Grow(grownWidget2);
            MoveY(grownWidget2.transform, UILayoutMetrics.TallExtraHeight);
            MoveY(lowered, -UILayoutMetrics.TallExtraHeight);
            Grow(grownWidget3);
        }
        enabled = false;
    }

    static void MoveY(Transform moved, float dy)
    {
        Vector3 p = moved.localPosition;
        moved.localPosition = new Vector3(p.x, p.y + dy, p.z);
    }

    static void Grow(UIWidget widget)
    {
        widget.SetHeight(widget.height + UILayoutMetrics.TallExtraHeight);
    }
}
