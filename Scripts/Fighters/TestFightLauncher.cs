using NerraEngine;

// The scenes a test fight can be staged in.
public enum FightSceneName
{
    StageDojo = 0,
    StageGarden = 1,
}

// Starts a fight straight from a start-up scene, without the menus: the camera reset, the game data asked
// for, the fight scene loaded, then a practice fight of the two chosen characters replayed. The replay starts
// once both the data and the scene are there, in whichever order they come.
public class TestFightLauncher : MonoBehaviour
{
    public CharacterInformation LeftInformation;
    public CharacterInformation RightInformation;
    public CharacterType LeftType;
    public CharacterType RightType;
    public FightSceneName FightScene;
    // Not read by the launcher's own steps.
    public int LaunchSetting = 3;

    bool dataLoaded;
    bool sceneLoaded;
    bool replayStarted;

    void Start()
    {
        if (MainCameraRig.Instance != null)
            MainCameraRig.Instance.ResetView(false);
        DataParser.RequestGameData(OnDataLoaded);
        DontDestroyOnLoad(gameObject);
        GameFlow.Started = true;
        Application.LoadLevelAsync(FightScene.ToString());
    }

    void OnLevelWasLoaded(int level)
    {
        if (Application.loadedLevelName != FightScene.ToString())
            return;
        sceneLoaded = true;
        StartWhenReady();
    }

    public void OnDataLoaded(DownloadResult result)
    {
        if (result != DownloadResult.Success)
        {
            GameFlow.ShowServerError(result);
            return;
        }
        LeftInformation = NewInformation(LeftType);
        RightInformation = NewInformation(RightType);
        dataLoaded = true;
        StartWhenReady();
    }

    public bool ReplayStarted
    {
        get { return replayStarted; }
    }

    static CharacterInformation NewInformation(CharacterType type)
    {
        CharacterInformation information = new CharacterInformation();
        information.characterData = CharacterDatabase.Get()[type];
        information.levelEntry = new CharacterLevel(1, 0, 0);
        return information;
    }

    // A replay is built before it is played: a practice fight of the two characters at level 1.
    void StartWhenReady()
    {
        if (!dataLoaded || !sceneLoaded || replayStarted)
            return;
        replayStarted = true;
        BattleReplay.Build(DataParser.BuildPracticeCinematic((int)LeftType, (int)RightType, string.Empty, 1, 1, true));
        BattleReplay.Play();
    }
}
