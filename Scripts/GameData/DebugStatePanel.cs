using System.Collections.Generic;
using NerraEngine;

// A development aid placed in a scene: three buttons force the outcome of every server call (while the
// forced result is not success, requests are answered with it unsent), and a few values of the running game
// are mirrored into its fields for inspection.
public class DebugStatePanel : MonoBehaviour
{
    public const string ResetCaption = "OK";
    public const string ChildName = "Dbg0";

    // Mirrors, read by nothing in the game.
    public UserInformation currentUser;
    public string currentUserId;
    public List<CharacterData> characters;
    public List<CharacterLevel> characterLevels;
    public CharacterInformation currentCharacter;
    public Gear gearSlot0, gearSlot2, gearSlot1, gearSlot3;
    public Challenge currentChallenge;
    public int challengeMarked, challengeUnmarked;
    public int backgroundCount;
    public List<ExtendedTutorialManager.Tips> tutorialProgress;

    public List<GameObject> children = new List<GameObject>();
    // Set in the scene.
    public bool showButtons;
    public int childCount;
    public int resultIndex;
    public int errorIndex;

    // The buttons' captions, made again only when their index moves.
    string resultCaption;
    int resultCaptionIndex = -1;
    string errorCaption;
    int errorCaptionIndex = -1;

    void Awake()
    {
        Prepare();
    }

    void Update()
    {
        Refresh();
    }

    void OnGUI()
    {
        DrawButtons();
    }

    public void Prepare()
    {
        currentUser = UserManager.CurrentUser;
        characters = new List<CharacterData>(CharacterDatabase.Get().Values);
        characterLevels = CharacterDatabase.CharacterLevels;
        ResetSimulation();
    }

    void ResetSimulation()
    {
        resultIndex = 0;
        errorIndex = 0;
        DownloadResultHandler.SimulatedResult = new DownloadResult(DownloadResult.Predefined[0]);
        DownloadResultHandler.SimulatedError = new ErrorCode(ErrorCode.Predefined[0]);
    }

    static string Caption(object value)
    {
        return value.ToString().Replace('_', '\n');
    }

    public void DrawButtons()
    {
        if (!showButtons)
            return;
        float w = Screen.width, h = Screen.height;
        if (GUI.Button(new Rect(130, 0.9f * h, 0.1f * w, 0.1f * h), ResetCaption))
            ResetSimulation();
        if (resultCaptionIndex != resultIndex)
        {
            resultCaption = Caption(DownloadResult.Predefined[resultIndex]);
            resultCaptionIndex = resultIndex;
        }
        if (errorCaptionIndex != errorIndex)
        {
            errorCaption = Caption(ErrorCode.Predefined[errorIndex]);
            errorCaptionIndex = errorIndex;
        }
        if (GUI.Button(new Rect(0, 0.7f * h, 130, 0.15f * h), resultCaption))
        {
            resultIndex = (resultIndex + 1) % DownloadResult.Predefined.Count;
            DownloadResultHandler.SimulatedResult = DownloadResult.Predefined[resultIndex];
        }
        if (GUI.Button(new Rect(0, 0.85f * h, 130, 0.15f * h), errorCaption))
        {
            errorIndex = (errorIndex + 1) % ErrorCode.Predefined.Count;
            DownloadResultHandler.SimulatedError = ErrorCode.Predefined[errorIndex];
        }
    }

    public void Refresh()
    {
        currentChallenge = ChallengeManager.CurrentChallenge;
        challengeMarked = currentChallenge != null ? currentChallenge.CountMarked() : 0;
        challengeUnmarked = currentChallenge != null ? currentChallenge.CountUnmarked() : 0;
        backgroundCount = ThreadPooling.BackgroundCount;
        currentUser = UserManager.CurrentUser;
        currentUserId = currentUser != null ? currentUser.id : string.Empty;
        currentCharacter = CharacterSelection.Current;
        gearSlot0 = currentCharacter != null ? currentCharacter.GetGearSlot0() : null;
        gearSlot2 = currentCharacter != null ? currentCharacter.GetGearSlot2() : null;
        gearSlot1 = currentCharacter != null ? currentCharacter.GetGearSlot1() : null;
        gearSlot3 = currentCharacter != null ? currentCharacter.GetGearSlot3() : null;
        tutorialProgress = ExtendedTutorialManager.ShownTips;

        while (children.Count > childCount)
        {
            if (children[0] != null)
                Destroy(children[0]);
            children.RemoveAt(0);
        }
        while (children.Count < childCount)
        {
            GameObject child = new GameObject(ChildName);
            child.transform.parent = transform;
            children.Add(child);
        }
        foreach (GameObject child in children)
        {
            if (child != null)
                child.transform.localPosition = new Vector3(Random.Range(-0.5f, 1.0f), 0f, 0f);
        }
    }
}
