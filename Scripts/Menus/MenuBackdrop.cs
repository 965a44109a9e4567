using NerraEngine;

// The scene behind the menus, one of the two pooled backdrops: it plays random ambient one-shots, keeps its
// particle systems at the game speed, hands its colour to the projected shadows and alternates the menu
// music between the two menu tracks. Main thread only.
public class MenuBackdrop : ConfigurableBehaviourBase
{
    public const int FirstMenuTrack = 24;
    public const int SecondMenuTrack = 25;

    public static readonly float[] OneShotDelayRange = { 5.0f, 10.0f };
    // Shared by every backdrop for the run: the track the last PlayMenuMusic led with.
    public static int CurrentTrack = SecondMenuTrack;

    public AudioClip[] AmbientOneShots;
    public ParticleSystem[] Particles;
    public float NextOneShotDelay;
    public float OneShotTimer;

    void Awake()
    {
        Initialise();
    }

    void Start()
    {
        Begin();
    }

    void Update()
    {
        Tick();
    }

    void OnDestroy()
    {
        End();
    }

    void OnEnable()
    {
        ApplyShadowColour();
    }

    public void Initialise()
    {
        OneShotTimer = 0.0f;
        Particles = GetComponentsInChildren<ParticleSystem>(true);
    }

    public void Begin()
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

    // Each call leads with the track the previous one played second; the fade is not used.
    public void PlayMenuMusic(float fade)
    {
        int first = CurrentTrack == FirstMenuTrack ? SecondMenuTrack : FirstMenuTrack;
        int second = CurrentTrack == FirstMenuTrack ? FirstMenuTrack : SecondMenuTrack;
        SoundsManager.PlayLoopPair(SoundsManager.LoopSoundChannel.MusicLoop, first, second);
        CurrentTrack = first;
    }
}
