using System;
using NerraEngine;

// Glides its object towards a target position with a frame-rate independent spring, snaps onto it when
// close, then disables itself and reports the end.
public class UISpringPosition : MonoBehaviour
{
    [NonSerialized]
    public Action onFinished;

    [NonSerialized]
    public Transform cachedTransform;

    public Vector3 target = Vector3.zero;

    // The fraction of the remaining distance covered per millisecond, times 1000.
    public float strength = 10;

    // The target is a world position; else a local one.
    public bool worldSpace;

    // Frame times from the real clock, not the game's.
    public bool useRealTime;

    // The scroll area at or above the object syncs its bars after every step.
    public bool updateScrollPane;

    [NonSerialized]
    public UIScrollArea scrollPane;

    // The squared distance at which the mover snaps; 0 until the first step computes it.
    [NonSerialized]
    public float threshold;

    void Start()
    {
        cachedTransform = transform;
        if (updateScrollPane)
            scrollPane = UITools.FindUpwards<UIScrollArea>(cachedTransform);
    }

    void Update()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        float dt = useRealTime ? UIRealTime.GetDeltaTime() : Time.deltaTime;
        Vector3 p = worldSpace ? cachedTransform.position : cachedTransform.localPosition;
        if (threshold == 0)
            threshold = (target - p).magnitudeSquared * (worldSpace ? 0.001f : 0.00001f);
        p = UIMath.SpringStep(p, target, strength, dt);
        bool arrived = threshold >= (target - p).magnitudeSquared;
        if (arrived)
            p = target;
        if (worldSpace)
            cachedTransform.position = p;
        else
            cachedTransform.localPosition = p;
        if (arrived)
        {
            if (onFinished != null)
                onFinished();
            enabled = false;
        }
        if (updateScrollPane && scrollPane == null)
            scrollPane = UITools.FindUpwards<UIScrollArea>(cachedTransform);
        if (scrollPane != null)
            scrollPane.SyncScrollIndicators(true);
    }

    // The object's mover (added when missing) heading for position; a stopped one starts afresh.
    public static UISpringPosition Begin(GameObject go, Vector3 position, float strength)
    {
        UISpringPosition mover = go.GetComponent<UISpringPosition>();
        if (mover == null)
            mover = go.AddComponent<UISpringPosition>();
        mover.target = position;
        mover.strength = strength;
        mover.onFinished = null;
        if (!mover.enabled)
        {
            mover.threshold = 0;
            mover.enabled = true;
        }
        return mover;
    }
}
