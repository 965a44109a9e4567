using System;
using System.Collections;
using System.Globalization;
using NerraEngine;

// A developer test screen drawn with the immediate-mode GUI: one of the six fighters on a stage, dressed with
// gear, playing any animation type; horizontal drags turn the stage, vertical drags spread the two stand
// points; types 2 and 3 pause the game at frame 12 for the typed seconds; buttons change the game speed.
public class CharacterTestViewer : ConfigurableBehaviourBase
{
    public const string DefaultPauseText = "seconds to pause";
    public const string FireButton = "Fire1";
    public const string PauseRoutineName = "PauseFor";
    public const string LevelName = "StageDojo";
    public const string CaptionText = "pause seconds below";
    public const string RequestText = "Request";
    public const string DefaultGearText = "Default";
    public const string EffectText = "Effect ";
    public const string PlayFailedText = "CharacterTestViewer: cannot play ";
    public const float RotateDegreesPerPixel = 0.3f;
    public const float SpacingPerPixel = 0.01f;
    public const float MaxSpacing = 4.0f;
    public const int PauseFrame = 12;
    public const float DefaultPauseSeconds = 2.0f;

    // The gear buttons' (gear id, gear type), row by row: the row is the gear type.
    public static readonly int[,] GearButtons =
    {
        { 1, 0 }, { 4, 0 }, { 7, 0 },
        { 2, 1 }, { 5, 1 }, { 8, 1 },
        { 3, 2 }, { 6, 2 }, { 9, 2 },
        { 0, 3 }, { 10, 3 }, { 11, 3 },
    };
    // The first gear of each row, in the order shown.
    public static readonly int[] DefaultGearIds = { 0, 1, 2, 3 };

    static readonly Anim.EventGroups[] NoGroups = new Anim.EventGroups[0];

    public GameObject stage;
    public GameObject standPointA;
    public GameObject standPointB;
    RTShadows shadows;
    Character character;
    Animations.Type[] animationTypes;
    Action gestureStep;
    public string pauseText = DefaultPauseText;
    int rowCount;
    int rowHeight;
    int column1X;
    int column2X;
    float spacing;
    Vector4 dragArea;
    int selectedCharacter;
    bool gearEffect;
    Vector3 lastPointer;
    float dragThreshold = 20.0f;
    float savedSetting;

    public RTShadows Shadows { get { return shadows; } }
    public Character Character { get { return character; } }
    public float Spacing { get { return spacing; } }
    public Vector4 DragArea { get { return dragArea; } }
    public int RowCount { get { return rowCount; } }
    public int RowHeight { get { return rowHeight; } }
    public int Column1X { get { return column1X; } }
    public int Column2X { get { return column2X; } }
    public int SelectedCharacter { get { return selectedCharacter; } }
    public bool GearEffect { get { return gearEffect; } }
    // "decide", "rotate", "spacing", or null without a gesture.
    public string GestureName
    {
        get
        {
            if (gestureStep == null)
                return null;
            return gestureStep == (Action)Decide ? "decide" : gestureStep == (Action)Rotate ? "rotate" : "spacing";
        }
    }

    void Start()
    {
        RTShadows.Setup(AppBootstrap.RootObject);
        shadows = RTShadows.Instance;
        ThreadPooling.Initialize(gameObject);
        GameSpeed.Initialize();
        Animations.Init();

        spacing = standPointB.transform.localPosition.x - standPointA.transform.localPosition.x;

        animationTypes = (Animations.Type[])Enum.GetValues(typeof(Animations.Type));
        rowCount = animationTypes.Length / 2 + 1;
        rowHeight = Screen.height / rowCount;
        column1X = Screen.width - 260;
        column2X = Screen.width - 130;

        dragArea = new Vector4(190, 60, Screen.width - 260, Screen.height - 60);
    }

    void OnEnable()
    {
        savedSetting = VolumeSettings.SoundVolume;
        VolumeSettings.SoundVolume = 1.0f;
    }

    void OnDisable()
    {
        VolumeSettings.SoundVolume = savedSetting;
    }

    void Update()
    {
        if (Input.GetButtonDown(FireButton))
        {
            Vector3 pointer = Input.mousePosition;
            if (pointer.x > dragArea.x && pointer.y > dragArea.y && pointer.x < dragArea.z && pointer.y < dragArea.w)
            {
                lastPointer = pointer;
                gestureStep = Decide;
            }
        }
        if (Input.GetButtonUp(FireButton))
            gestureStep = null;
        GameUtils.InvokeIfSet(gestureStep);
    }

    void LateUpdate()
    {
        if (character != null)
            character.transform.position = standPointA.transform.position;
    }

    void Decide()
    {
        Vector3 pointer = Input.mousePosition;
        float dx = Mathf.Abs(pointer.x - lastPointer.x);
        float dy = Mathf.Abs(pointer.y - lastPointer.y);
        if (dx <= dragThreshold && dy <= dragThreshold)
            return;
        if (dy >= dx)
            gestureStep = ChangeSpacing;
        else
            gestureStep = Rotate;
        lastPointer = pointer;
    }

    // A stage gone with a level load is not turned, nor are its stand points moved.
    void Rotate()
    {
        Vector3 pointer = Input.mousePosition;
        if (stage != null)
            stage.transform.Rotate(0.0f, (lastPointer.x - pointer.x) * RotateDegreesPerPixel, 0.0f);
        lastPointer = pointer;
    }

    void ChangeSpacing()
    {
        Vector3 pointer = Input.mousePosition;
        spacing = Mathf.Clamp(spacing + (pointer.y - lastPointer.y) * SpacingPerPixel, 0.0f, MaxSpacing);
        lastPointer = pointer;
        if (standPointA == null || standPointB == null)
            return;
        Vector3 a = standPointA.transform.localPosition;
        standPointA.transform.localPosition = new Vector3(-spacing / 2.0f, a.y, a.z);
        standPointB.transform.localPosition = new Vector3(spacing / 2.0f, a.y, a.z);
    }

    void OnGUI()
    {
        for (int k = 0; k < 6; ++k)
        {
            if (GUI.Button(new Rect(10, 10 + 40 * k, 100, 40), ((CharacterType)(k + 1)).ToString()))
            {
                selectedCharacter = k + 1;
                CreateCharacter();
            }
        }
        if (selectedCharacter != 0)
        {
            for (int b = 0; b < GearButtons.GetLength(0); ++b)
            {
                int id = GearButtons[b, 0];
                Rect place = new Rect(10 + 60 * (b % 3), 260 + 45 * (b / 3), 60, 40);
                if (GUI.Button(place, "Gear " + id.ToString(CultureInfo.InvariantCulture)))
                    ShowGear(id);
            }
            if (GUI.Button(new Rect(10, 440, 70, 40), DefaultGearText))
                ShowDefaultGear();
            if (GUI.Button(new Rect(85, 440, 105, 40), EffectText + gearEffect))
                gearEffect = !gearEffect;
        }

        float width = Screen.width;
        if (GUI.Button(new Rect(0.3f * width, 0, 0.1f * width, 0.06f * width), RequestText))
            SendRequest();
        GUI.TextField(new Rect(0.4f * width, 0, 0.15f * width, 0.03f * width), CaptionText);
        pauseText = GUI.TextField(new Rect(0.4f * width, 0.03f * width, 0.15f * width, 0.03f * width), pauseText);

        for (int j = 1; j < rowCount && j < animationTypes.Length; ++j)
        {
            if (GUI.Button(new Rect(column1X, (j - 1) * rowHeight, 130, rowHeight), animationTypes[j].ToString()))
                PlayType((int)animationTypes[j]);
        }
        for (int i = rowCount; i < animationTypes.Length; ++i)
        {
            if (GUI.Button(new Rect(column2X, (i - rowCount) * rowHeight, 130, rowHeight), animationTypes[i].ToString()))
                PlayType((int)animationTypes[i]);
        }

        float height = Screen.height;
        if (GUI.Button(new Rect(10, height - 60, 100, 50), "-0.1") && GameSpeedManager.Speed > 0.1f)
            GameSpeedManager.SetSpeed(GameSpeedManager.Speed - 0.1f);
        if (GUI.Button(new Rect(110, height - 60, 150, 50), GameSpeedManager.Speed.ToString(CultureInfo.InvariantCulture)))
            GameSpeedManager.SetSpeed(1.0f);
        if (GUI.Button(new Rect(260, height - 60, 100, 50), "+0.1"))
            GameSpeedManager.SetSpeed(GameSpeedManager.Speed + 0.1f);
    }

    void CreateCharacter()
    {
        if (character != null)
        {
            PoolRegistry.CharacterPool.Despawn(character);
            character = null;
        }
        if (standPointA == null)
            return;
        CharacterData data = CharacterDatabase.Get()[(CharacterType)selectedCharacter];
        character = Character.Create(data, standPointA.transform, standPointA.layer);
        ShowDefaultGear();
        character.PlayRandomWeightedMove();
    }

    // The gear's type comes from the character's data for the id.
    void ShowGear(int id)
    {
        if (character == null)
            return;
        character.ShowEquippedGear(new Gear(id, character.Definition), gearEffect);
    }

    void ShowDefaultGear()
    {
        foreach (int id in DefaultGearIds)
            ShowGear(id);
    }

    void PlayType(int type)
    {
        if (character == null)
            return;
        StopCoroutine(PauseRoutineName);
        try
        {
            IAnim anim = character.GetAnimationForId(type);
            if (type == 2 || type == 3)
                anim.AddEventAtFrame(PauseFrame, new CallbackAnimEvent(Pause), NoGroups);
            character.PlayAnim(anim);
        }
        catch (Exception error)
        {
            Debug.LogError(PlayFailedText + (Animations.Type)type + ": " + error.Message);
        }
    }

    void Pause()
    {
        GameSpeedManager.SetSpeed(0.0f);
        float seconds;
        if (!float.TryParse(pauseText, NumberStyles.Float, CultureInfo.InvariantCulture, out seconds) ||
            float.IsNaN(seconds) || float.IsInfinity(seconds))
        {
            seconds = DefaultPauseSeconds;
            pauseText = DefaultPauseText;
        }
        StartCoroutine(PauseRoutineName, seconds);
    }

    IEnumerator PauseFor(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        GameSpeedManager.SetSpeed(1.0f);
    }

    void SendRequest()
    {
        DataParser.RequestGameData(OnRequestResult);
        Application.LoadLevelAsync(LevelName);
        if (ServiceObjectStartup.Instance != null)
            ServiceObjectStartup.Instance.gameObject.SetActive(true);
    }

    void OnRequestResult(DownloadResult result)
    {
        DownloadResultHandler.Dispatch(result, delegate { }, delegate { GameFlow.ShowServerError(result); }, null, false);
    }
}
