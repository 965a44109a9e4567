using System;
using NerraEngine;

// Glides its object towards a target position with a frame-rate independent spring, snaps onto it when
// close, then reports the end and disables itself. The snap distance is fixed on the first frame of a move
// from the distance then; retargeting a moving mover keeps it.
public class UISpringPosition : MonoBehaviour
{
    private const float WorldThresholdScale = 0.001f;
    private const float LocalThresholdScale = 0.00001f;

    // The mover whose completion is being reported.
    public static UISpringPosition finishingMover;

    [NonSerialized]
    public Action onFinished;

    public GameObject messageTarget;
    // Sent to messageTarget with the mover when it arrives.
    public string finishedMessage;

    [NonSerialized]
    public Transform cachedTransform;

    // Refreshed after every step when updateScrollPane is set.
    [NonSerialized]
    public UIScrollArea scrollPane;

    public Vector3 target = Vector3.zero;

    // The fraction of the remaining distance covered per millisecond, times 1000.
    public float strength = 10;

    // The target is a world position; else a local one.
    public bool worldSpace;

    // Frame times from the real clock, not the game's.
    public bool useRealTime;

    public bool updateScrollPane;

    // The squared distance at which the mover snaps; 0 until the first step computes it.
    [NonSerialized]
    public float threshold;

    void Start()
    {
        cachedTransform = transform;
        if (updateScrollPane)
            scrollPane = UITools.FindUpwards<UIScrollArea>(gameObject);
    }

    void Update()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        float dt = useRealTime ? UIRealTime.GetDeltaTime() : Time.deltaTime;
        Vector3 p = worldSpace ? cachedTransform.position : cachedTransform.localPosition;
        if (threshold == 0)
            threshold = (target - p).magnitudeSquared * (worldSpace ? WorldThresholdScale : LocalThresholdScale);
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
            Complete();
            enabled = false;
        }
        if (scrollPane != null)
            scrollPane.SyncScrollIndicators(true);
    }

    private void Complete()
    {
        finishingMover = this;
        try
        {
            if (onFinished != null)
                onFinished();
            if (messageTarget != null && !string.IsNullOrEmpty(finishedMessage))
                messageTarget.SendMessage(finishedMessage, this, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            finishingMover = null;
        }
    }

    // The object's mover (added when missing) heading for position with the given strength and no finished
    // callback; a stopped one measures its snap distance afresh. Space, clock and message stay. None for a
    // missing object.
    public static UISpringPosition Begin(GameObject go, Vector3 position, float strength)
    {
        if (go == null)
            return null;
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
