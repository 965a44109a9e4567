using NerraEngine;

// The behaviour on the root of a fight stage: it registers itself as the stage in use, plays the stage's
// ambient loop (channel 1), its random one-shots every five to ten seconds and the musics of the intro, the
// fight and its end (channel 0), keeps its particle systems at the game speed and hands its colour to the
// projected shadows. Main thread only.
public class FightStage : AmbientSceneBehaviour
{
    // Read by StageImpactSpawner, not by the stage.
    public string ImpactEffectName = "";
    public int[] AmbientLoops;
    public int IntroMusic;
    public int FightMusic;
    public int LeftWinsMusic;
    public int OtherWinsMusic;
    public float MusicVolume = 1.5f;
    public bool PlaceOnStart;
    // 0: no loop chosen yet.
    public int CurrentAmbientLoop;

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

    // Each activation, so that a stage shown again hands its colour back to the shadows.
    void OnEnable()
    {
        ApplyShadowColour();
    }

    public void Initialise()
    {
        StageHolder.Instance.CurrentStage = this;
        InitialiseAmbience();
        if (CurrentAmbientLoop == 0)
            StartAmbientLoop();
    }

    public void StartAmbientLoop()
    {
        if (AmbientLoops == null || AmbientLoops.Length == 0)
            return;
        CurrentAmbientLoop = AmbientLoops[Random.Range(0, AmbientLoops.Length)];
        SoundsManager.PlayLoopById(CurrentAmbientLoop, SoundsManager.LoopSoundChannel.EffectLoop, 1.0f, 0.0f);
    }

    public void Begin()
    {
        if (PlaceOnStart)
        {
            StageHolder.Instance.CurrentStage.transform.position = SceneLayout.StagePosition;
            PlayIntroMusic();
        }
        BeginAmbience();
    }

    public void PlayIntroMusic()
    {
        PlayMusic(IntroMusic);
    }

    public void PlayFightMusic()
    {
        PlayMusic(FightMusic);
    }

    public void PlayEndMusic(bool leftWins)
    {
        PlayMusic(leftWins ? LeftWinsMusic : OtherWinsMusic);
    }

    void PlayMusic(int id)
    {
        SoundsManager.PlayLoopById(id, SoundsManager.LoopSoundChannel.MusicLoop, MusicVolume, 0.0f);
    }
}
