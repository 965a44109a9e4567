using System;
using NerraEngine;
using Vintar.Plugins;

// The base of the menus' two-ended animations: a progress between 0 (the start end) and 1 (the end end) that
// runs over a fixed duration through an easing curve, handed to the subclass at each step. At rest the behaviour
// is disabled and costs nothing per frame. Main thread only.
public class Tweener : MonoBehaviour
{
    public enum InternalState
    {
        AtStart = 0,
        AtEnd = 1,
        PlayingForward = 2,
        PlayingBackward = 3,
    }

    // Shared by every tweener, made on first use.
    static Func<float> engineFrameTime;
    static Func<float> gameFrameTime;

    // One-shot completion callback of the last accepted play or toggle; it stays set after it ran.
    [NonSerialized]
    public Action onFinished;
    public event Action<InternalState> stateChanged;
    public event Action<InternalState, float> progressChanged;
    [NonSerialized]
    public Transform cachedTransform;
    [NonSerialized]
    public EasingFunctions easing;
    [NonSerialized]
    public Func<float> deltaTimeSource;
    // True: the engine's frame time; false: the game's scaled frame time.
    public bool useGameTime;
    // The state applied at start.
    public InternalState state = InternalState.AtStart;
    public int easeType;
    // -1 eases in going forward (and out going back); any other value the other way round.
    public int easeMode = -1;
    [NonSerialized]
    public float progress;
    public float duration = 0.5f;

    [NonSerialized]
    bool started;

    // Before anything else can play it: the time source, the caches, the subclass's set-up, the saved state.
    // A tweener played before its object woke (under an inactive screen) has run this on that first call.
    void Awake()
    {
        StartOnce();
    }

    void StartOnce()
    {
        if (started)
            return;
        started = true;
        if (useGameTime)
            deltaTimeSource = engineFrameTime ?? (engineFrameTime = () => Time.deltaTime);
        else
            deltaTimeSource = gameFrameTime ?? (gameFrameTime = () => GameSpeedManager.DeltaTime);
        cachedTransform = transform;
        easing = EasingFunctions.Instance;
        OnInitialise();
        SetState(state);
    }

    protected virtual void OnStateChanged(InternalState newState)
    {
    }

    protected virtual void OnTweenUpdate(InternalState currentState, float value)
    {
    }

    protected virtual void OnInitialise()
    {
    }

    public void PlayForward(Action callback)
    {
        StartOnce();
        if (state == InternalState.AtEnd)
            return;
        onFinished = callback;
        SetState(InternalState.PlayingForward);
    }

    public void PlayBackward(Action callback)
    {
        StartOnce();
        if (state == InternalState.AtStart)
            return;
        onFinished = callback;
        SetState(InternalState.PlayingBackward);
    }

    // Only at rest: towards the other end.
    public void Toggle(Action callback)
    {
        StartOnce();
        if (state == InternalState.AtEnd)
        {
            onFinished = callback;
            SetState(InternalState.PlayingBackward);
        }
        else if (state == InternalState.AtStart)
        {
            onFinished = callback;
            SetState(InternalState.PlayingForward);
        }
    }

    public void SnapToStart()
    {
        SetState(InternalState.AtStart);
    }

    public void SnapToEnd()
    {
        SetState(InternalState.AtEnd);
    }

    // Replaces every listener of the event with this one (null: none).
    public void SetStateChangedHandler(Action<InternalState> handler)
    {
        stateChanged = handler;
    }

    public void SetProgressChangedHandler(Action<InternalState, float> handler)
    {
        progressChanged = handler;
    }

    public InternalState GetState()
    {
        return state;
    }

    // The hook and the listeners see the progress of before the change.
    public void SetState(InternalState newState)
    {
        StartOnce();
        state = newState;
        OnStateChanged(newState);
        if (stateChanged != null)
            stateChanged(newState);
        switch (newState)
        {
        case InternalState.AtStart:
            enabled = false;
            progress = 0.0f;
            break;
        case InternalState.AtEnd:
            enabled = false;
            progress = 1.0f;
            break;
        default:
            enabled = true;
            break;
        }
    }

    void Update()
    {
        float step = duration == 0.0f ? 1.0f : deltaTimeSource() / duration;
        if (state == InternalState.PlayingForward)
        {
            progress += step;
            if (progress < 1.0f)
            {
                Report(easing.Evaluate((EaseType)easeType, (EaseDirection)easeMode, progress));
                return;
            }
            SetState(InternalState.AtEnd);
            Report(progress);
            GameUtils.InvokeIfSet(onFinished);
            // What listens for the object's enabling sees the forward end; an object the completion hid
            // stays hidden.
            if (gameObject.activeSelf)
            {
                gameObject.SetActive(false);
                gameObject.SetActive(true);
            }
        }
        else if (state == InternalState.PlayingBackward)
        {
            progress -= step;
            if (progress > 0.0f)
            {
                Report(easing.Evaluate((EaseType)easeType, (EaseDirection)(-easeMode), progress));
                return;
            }
            SetState(InternalState.AtStart);
            Report(progress);
            GameUtils.InvokeIfSet(onFinished);
        }
    }

    void Report(float value)
    {
        OnTweenUpdate(state, value);
        if (progressChanged != null)
            progressChanged(state, value);
    }
}
