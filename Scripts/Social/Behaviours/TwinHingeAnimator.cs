using System;
using NerraEngine;
using Vintar.Plugins;

// Swings two hinged parts open and closed in opposite directions about their local x axes: an eased
// opening followed by a damped overshoot, an eased closing, and fixed particles that twinkle along an
// alpha curve. All timing follows the game speed, so everything freezes while the game is paused.
public class TwinHingeAnimator : MonoBehaviour
{
    // 6 pi as a float: the overshoot's angular frequency.
    const float OvershootFrequency = 18.849556f;
    const float OvershootDecay = 5.0f;
    const float SettleTolerance = 0.01f;

    public Transform leftPart;
    public Transform rightPart;
    public AnimationCurve twinkleCurve;
    public ParticleSystem particles;
    public Vector3[] particlePositions;
    public float maxAngle = 90.0f;
    public float duration;
    public EaseDirection openDirection = EaseDirection.In;
    public EaseDirection closeDirection = EaseDirection.Out;
    public EaseType easeType = EaseType.Linear;

    [NonSerialized] public Action completion;
    [NonSerialized] public Action step;
    [NonSerialized] public Action finisher;
    // Null when the curve has no keys: the hinge then works without twinkles.
    [NonSerialized] public float[] phases;
    [NonSerialized] public ParticleSystem.Particle[] particleBuffer;
    [NonSerialized] public Vector3 leftBaseEuler;
    [NonSerialized] public Vector3 rightBaseEuler;
    [NonSerialized] public bool initialised;
    // 0 closed, duration open.
    [NonSerialized] public float elapsed;
    [NonSerialized] public float curveMin;
    [NonSerialized] public float curveMax;
    [NonSerialized] public float curveStart;
    [NonSerialized] public float curveLength;
    [NonSerialized] public float clock;

    Transform cachedTransform;
    GameObject cachedGameObject;
    Action openingStep;
    Action overshootStep;
    Action closingStep;
    Action openSnap;
    Action closeSnap;

    public Transform CachedTransform
    {
        get
        {
            if (cachedTransform == null)
                cachedTransform = transform;
            return cachedTransform;
        }
    }

    public GameObject CachedGameObject
    {
        get
        {
            if (cachedGameObject == null)
                cachedGameObject = gameObject;
            return cachedGameObject;
        }
    }

    // Awake runs before the first OnEnable, so the particles are placed on the first activation too.
    void Awake()
    {
        Initialise();
    }

    void OnEnable()
    {
        PlaceParticles();
    }

    void Update()
    {
        Tick();
    }

    public void Initialise()
    {
        openingStep = OpeningStep;
        overshootStep = OvershootStep;
        closingStep = ClosingStep;
        openSnap = SetOpen;
        closeSnap = SetClosed;

        int count = particlePositions != null ? particlePositions.Length : 0;
        Keyframe[] keys = twinkleCurve != null ? twinkleCurve.keys : null;
        phases = null;
        if (keys != null && keys.Length > 0)
        {
            curveStart = keys[0].time;
            float end = keys[keys.Length - 1].time;
            curveLength = end - curveStart;
            curveMin = keys[0].value;
            curveMax = keys[0].value;
            for (int i = 1; i < keys.Length; ++i)
            {
                if (keys[i].value < curveMin)
                    curveMin = keys[i].value;
                if (keys[i].value > curveMax)
                    curveMax = keys[i].value;
            }
            phases = new float[count];
            for (int i = 0; i < count; ++i)
                phases[i] = NerraEngine.Random.Range(curveStart, end);
        }
        leftBaseEuler = leftPart != null ? leftPart.localRotation.eulerAngles : Vector3.zero;
        rightBaseEuler = rightPart != null ? rightPart.localRotation.eulerAngles : Vector3.zero;
        particleBuffer = new ParticleSystem.Particle[count];
        initialised = true;
    }

    public void PlaceParticles()
    {
        if (!initialised || particles == null)
            return;
        particles.Clear();
        particles.Emit(particleBuffer.Length);
        int count = particles.GetParticles(particleBuffer);
        float scale = CachedTransform.lossyScale.x;
        for (int i = 0; i < count; ++i)
            particleBuffer[i].position = particlePositions[i] * scale;
        particles.SetParticles(particleBuffer, count);
    }

    public void Tick()
    {
        if (step != null)
            step();
        if (phases == null || particles == null || particleBuffer == null)
            return;
        int count = particles.GetParticles(particleBuffer);
        if (count <= 0)
            return;
        clock += GameSpeedManager.DeltaTime;
        float range = curveMax - curveMin;
        for (int i = 0; i < count; ++i)
        {
            // Keys that all share one value leave nothing to scale: fully visible.
            float alpha = 1.0f;
            if (range != 0.0f)
                alpha = (twinkleCurve.Evaluate((clock + phases[i]) % curveLength) - curveMin) / range;
            particleBuffer[i].color = new Color(1.0f, 1.0f, 1.0f, alpha);
        }
        particles.SetParticles(particleBuffer, count);
    }

    public void SetAngle(float angle)
    {
        if (leftPart != null)
            leftPart.localRotation = Quaternion.Euler(new Vector3(leftBaseEuler.x + angle, leftBaseEuler.y, leftBaseEuler.z));
        if (rightPart != null)
            rightPart.localRotation = Quaternion.Euler(new Vector3(rightBaseEuler.x - angle, rightBaseEuler.y, rightBaseEuler.z));
    }

    public void SetOpen()
    {
        if (!initialised)
            return;
        SetAngle(maxAngle);
        elapsed = duration;
    }

    public void SetClosed()
    {
        if (!initialised)
            return;
        SetAngle(0.0f);
        elapsed = 0.0f;
    }

    // Continues from the current position; a duration of 0 or less (or not a number) snaps open.
    public void Open(Action onDone)
    {
        if (!(duration > 0.0f))
        {
            ReplaceTransition(null, null, null);
            SetOpen();
            if (onDone != null)
                onDone();
            return;
        }
        ReplaceTransition(openingStep, openSnap, onDone);
    }

    public void Close(Action onDone)
    {
        if (!(duration > 0.0f))
        {
            ReplaceTransition(null, null, null);
            SetClosed();
            if (onDone != null)
                onDone();
            return;
        }
        if (elapsed > duration)
            elapsed = duration;
        ReplaceTransition(closingStep, closeSnap, onDone);
    }

    // Snaps the running transition to its end; its completion is not run and stays stored.
    public void Finish()
    {
        Action snap = finisher;
        finisher = null;
        step = null;
        if (snap != null)
            snap();
    }

    void ReplaceTransition(Action nextStep, Action nextFinisher, Action onDone)
    {
        step = nextStep;
        finisher = nextFinisher;
        completion = onDone;
    }

    void RunCompletion()
    {
        Action done = completion;
        completion = null;
        if (done != null)
            done();
    }

    void OpeningStep()
    {
        elapsed += GameSpeedManager.DeltaTime;
        if (elapsed >= duration)
        {
            step = overshootStep;
            RunCompletion();
            return;
        }
        SetAngle(maxAngle * EasingFunctions.Instance.Evaluate(easeType, openDirection, elapsed / duration));
    }

    void OvershootStep()
    {
        elapsed += GameSpeedManager.DeltaTime;
        float x = elapsed - duration;
        float angle = maxAngle + (maxAngle / duration) * Mathf.Sin(OvershootFrequency * x) /
            (float)Math.Exp(OvershootDecay * x) / OvershootFrequency;
        SetAngle(angle);
        if (Mathf.Abs(angle - maxAngle) < SettleTolerance)
        {
            SetOpen();
            step = null;
        }
    }

    void ClosingStep()
    {
        elapsed -= GameSpeedManager.DeltaTime;
        if (elapsed < 0.0f)
        {
            step = null;
            SetClosed();
            RunCompletion();
            return;
        }
        SetAngle(maxAngle * EasingFunctions.Instance.Evaluate(easeType, closeDirection, elapsed / duration));
    }
}
