using System;
using NerraEngine;

// A celebration effect for the character stage: enabled on layer 9 it plays its particle system, emits
// burstCount bursts of particlesPerBurst particles burstInterval apart and fades its material's intensity from 1
// to 0 along 1 - (elapsed / duration)^2. Disabling cancels the fade and clears the particles; bursts left over
// resume on the next enable, on any layer.
public class ParticleBurstFade : MonoBehaviour
{
    public const int StageLayer = 9;

    GameObject cachedGameObject;
    Material fadeMaterial;
    Action onUpdate;
    public ParticleSystem particles;
    public int requiredLayer;
    float fadeElapsed;
    public float fadeDuration;
    public Color tint = new Color(1, 1, 1, 1);
    public float burstInterval;
    public int burstCount = 1;
    public int particlesPerBurst = 1;
    float burstTimer;
    int remainingBursts;
    Action fadeStep;

    void Awake()
    {
        cachedGameObject = gameObject;
        requiredLayer = StageLayer;
        fadeMaterial = renderer.material;
        fadeDuration = Mathf.Abs(fadeDuration);
        fadeMaterial.SetColor(EffectProperties.Tint, tint);
    }

    void OnEnable()
    {
        if (cachedGameObject.layer != requiredLayer)
            return;
        remainingBursts = burstCount;
        burstTimer = 0;
        fadeElapsed = 0;
        if (fadeStep == null)
            fadeStep = FadeStep;
        onUpdate = fadeStep;
        particles.Play(true);
    }

    void Update()
    {
        GameUtils.InvokeIfSet(onUpdate);
        burstTimer += Time.deltaTime;
        // One burst a frame at most; the surplus carries over.
        if (burstTimer > burstInterval && remainingBursts > 0)
        {
            burstTimer -= burstInterval;
            remainingBursts -= 1;
            particles.Emit(particlesPerBurst);
        }
    }

    // The value is taken before this frame's time is added, so the first step writes exactly 1.
    void FadeStep()
    {
        if (fadeElapsed < fadeDuration)
        {
            fadeMaterial.SetFloat(EffectProperties.Intensity, 1 - Mathf.Pow(fadeElapsed / fadeDuration, 2));
            fadeElapsed += Time.deltaTime;
        }
        else
        {
            fadeMaterial.SetFloat(EffectProperties.Intensity, 0);
            onUpdate = null;
        }
    }

    void OnDisable()
    {
        onUpdate = null;
        if (particles != null)
            particles.Clear(true);
    }
}
