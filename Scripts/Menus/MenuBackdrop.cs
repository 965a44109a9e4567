using NerraEngine;

// The scene behind the menus, one of the two pooled backdrops: it plays random ambient one-shots, keeps its
// particle systems at the game speed, hands its colour to the projected shadows and alternates the menu
// music between the two menu tracks. Main thread only.
public class MenuBackdrop : AmbientSceneBehaviour
{
    public const int FirstMenuTrack = 24;
    public const int SecondMenuTrack = 25;

    // Shared by every backdrop for the run: the track the last PlayMenuMusic led with.
    public static int CurrentTrack = SecondMenuTrack;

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
        InitialiseAmbience();
    }

    public void Begin()
    {
        BeginAmbience();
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
