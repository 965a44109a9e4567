using NerraEngine;

// The shared part of a scene behind the play: random ambient one-shots every five to ten seconds, its
// particle systems kept at the game speed and its colour handed to the projected shadows. Subclasses call
// these from their own messages. Main thread only.
public class AmbientSceneBehaviour : ConfigurableBehaviourBase
{
    public static readonly float[] OneShotDelayRange = { 5.0f, 10.0f };

    public AudioClip[] AmbientOneShots;
    public ParticleSystem[] Particles;
    public float NextOneShotDelay;
    public float OneShotTimer;

    // Collects the particle systems, the inactive ones too.
    protected void InitialiseAmbience()
    {
        OneShotTimer = 0.0f;
        Particles = GetComponentsInChildren<ParticleSystem>(true);
    }

    protected void BeginAmbience()
    {
        if (AmbientOneShots != null && AmbientOneShots.Length > 0)
            ResetOneShotTimer();
        GameSpeedManager.AddSpeedChangedAndNotify(OnGameSpeedChanged);
    }

    public void ApplyShadowColour()
    {
        ShadowColor.Value = colourValue;
        RTShadows.Refresh();
    }

    public void OnGameSpeedChanged(float speed)
    {
        for (int i = 0; i < Particles.Length; ++i)
        {
            if (Particles[i] != null)
                Particles[i].playbackSpeed = speed;
        }
    }

    public void End()
    {
        GameSpeedManager.RemoveSpeedChanged(OnGameSpeedChanged);
    }

    public void Tick()
    {
        if (NextOneShotDelay < OneShotTimer && AmbientOneShots != null && AmbientOneShots.Length > 0)
        {
            ResetOneShotTimer();
            SoundsManager.PlayEffect(AmbientOneShots[Random.Range(0, AmbientOneShots.Length)]);
        }
        OneShotTimer += Time.deltaTime;
    }

    public void ResetOneShotTimer()
    {
        OneShotTimer = 0.0f;
        NextOneShotDelay = Random.Range(OneShotDelayRange[0], OneShotDelayRange[1]);
    }
}
