using NerraEngine;

// Once, on its first update, places each target at the difference of its two sources' local positions.
public class OffsetAligner : MonoBehaviour
{
    public Transform sourceA1;
    public Transform sourceB1;
    public Transform target1;
    public Transform sourceA2;
    public Transform sourceB2;
    public Transform target2;

    void Update()
    {
        target1.localPosition = sourceA1.localPosition - sourceB1.localPosition;
        target2.localPosition = sourceA2.localPosition - sourceB2.localPosition;
        enabled = false;
    }
}
