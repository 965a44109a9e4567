using System;
using NerraEngine;

// Springs a panel's transform towards a local position while moving its clip offset the opposite way, so
// the content slides inside a clip window that stays in place. Runs on real time until it arrives, then
// disables itself and runs onArrived once.
public class UIPanelMover : MonoBehaviour
{
    [NonSerialized]
    public UIEventCallback.Callback onArrived;

    [NonSerialized]
    private UIPanel panel;

    [NonSerialized]
    private Transform cachedTransform;

    [NonSerialized]
    private UIScrollArea scrollArea;

    public Vector3 targetPosition = Vector3.zero;

    public float stiffness = 10;

    // The mover whose onArrived runs.
    public static UIPanelMover current;

    // The object's mover (added when missing) heading for position; an earlier onArrived is dropped.
    public static UIPanelMover MoveTo(GameObject go, Vector3 position, float stiffness)
    {
        UIPanelMover mover = go.GetComponent<UIPanelMover>();
        if (mover == null)
            mover = go.AddComponent<UIPanelMover>();
        mover.targetPosition = position;
        mover.stiffness = stiffness;
        mover.onArrived = null;
        mover.enabled = true;
        return mover;
    }

    void Start()
    {
        Capture();
    }

    private void Capture()
    {
        panel = GetComponent<UIPanel>();
        cachedTransform = transform;
        scrollArea = GetComponent<UIScrollArea>();
    }

    void Update()
    {
        StepTowardsTarget();
    }

    public virtual void StepTowardsTarget()
    {
        if (cachedTransform == null)
            Capture();
        float dt = UIRealTime.GetDeltaTime();
        bool finished = false;
        Vector3 before = cachedTransform.localPosition;
        Vector3 after = UIMath.SpringStep(before, targetPosition, stiffness, dt);
        if ((after - targetPosition).magnitudeSquared < 0.01f)
        {
            after = targetPosition;
            enabled = false;
            finished = true;
        }
        cachedTransform.localPosition = after;
        Vector3 moved = after - before;
        if (panel != null)
        {
            Vector2 offset = panel.clipOffset;
            panel.SetOffset(offset.x - moved.x, offset.y - moved.y);
        }
        if (scrollArea != null)
            scrollArea.SyncScrollIndicators(false);
        if (finished && onArrived != null)
        {
            current = this;
            try
            {
                onArrived();
            }
            finally
            {
                current = null;
            }
        }
    }
}
