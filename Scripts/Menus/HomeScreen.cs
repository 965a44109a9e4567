using System;
using System.Collections;
using NerraEngine;

// The home menu's character stage: the selected fighter on a stage the player turns with a finger (the drag
// area or the model), easing back to rest within a second of the release; type 2 tilts while its named clip
// plays, type 3 stands with a fixed bone offset. Escape asks whether to quit. Main thread only.
public class HomeScreen : MenuScreen
{
    public const string ReturnToRestName = "ReturnToRest";
    public const float ReturnSeconds = 1.0f;
    public const float DragDegreesPerUnit = 0.3f;
    public const int StageLayer = 9;
    // The clip that tilts a type-2 fighter, and the tilt at full weight (degrees about the bone's z).
    public const string TiltClipName = "idle_lean";
    public const float TiltDegrees = 15.0f;
    public const float TiltSmoothing = 0.05f;
    public const int QuitTextFlag = 0;
    public const string QuitPrefix = "";
    public const string QuitSuffix = "";
    public const string QuitConfirmCaption = "OK";
    public const string QuitCancelCaption = "Cancel";
    // The drag area spans the screen less the side columns and the bars.
    public const int LeftColumn = 440;
    public const int RightColumn = 94;
    public const int TopBar = 80;
    public const int BottomBar = 100;

    static readonly WeightedMove[] IdleMoves =
    {
        new WeightedMove(1, 92), new WeightedMove(30, 2), new WeightedMove(31, 2), new WeightedMove(40, 2),
        new WeightedMove(41, 2),
    };

    public GameObject modelStage;
    [NonSerialized]
    public Transform modelStageTransform;
    public GameObject dragArea;
    [NonSerialized]
    public Character model;
    [NonSerialized]
    public Quaternion restRotation;
    [NonSerialized]
    public float tiltWeight;
    [NonSerialized]
    public float tiltTarget;

    public override void Initialize()
    {
        LayOutStage();
        LayOutDragArea();
        UIInputHooks hooks = UIInputHooks.FindOrAdd(dragArea);
        hooks.onDragDelta = OnStageDrag;
        hooks.onPressed = OnStagePress;
    }

    void LayOutStage()
    {
        modelStageTransform = modelStage.transform;
        modelStageTransform.localScale = modelStageTransform.localScale * (UILayoutMetrics.GetActiveHeight() / 768.0f);
        modelStageTransform.localPosition = UILayoutMetrics.ModelStagePosition;
        restRotation = modelStageTransform.localRotation;
    }

    void LayOutDragArea()
    {
        Vector3 size = UIRig.GetUISize(dragArea);
        int w = (int)size.x - (LeftColumn + RightColumn);
        dragArea.transform.localPosition = new Vector3(-w / 2.0f, (BottomBar - TopBar) / 2.0f, 0.0f);
        BoxCollider box = dragArea.GetComponent<BoxCollider>();
        if (box != null)
            box.size = new Vector3(w, (int)size.y - (TopBar + BottomBar), box.size.z);
    }

    public override void Show()
    {
        CharacterSelection.CurrentChanged += OnSelectedCharacterChanged;
        OnSelectedCharacterChanged(CharacterSelection.Current);
    }

    public override void Hide()
    {
        base.Hide();
        CharacterSelection.CurrentChanged -= OnSelectedCharacterChanged;
        StopCoroutine(ReturnToRestName);
        modelStageTransform.localRotation = restRotation;
        // Released once: a later Show must not release it again while another owner may hold it.
        if (model != null)
            PoolRegistry.CharacterPool.Despawn(model);
        model = null;
    }

    void Update()
    {
        if (Input.GetKeyDown((KeyCode)27))
            AskToQuit();
        TiltStep();
    }

    // After Update's tilt target.
    void LateUpdate()
    {
        SmoothTilt();
    }

    public void AskToQuit()
    {
        ServiceObjectStartup.ScreenManager.Popups.ShowChoice(QuitPrefix + LocalizedText.Get(TextId.QuitQuestion) + QuitSuffix,
            string.Empty, QuitConfirmCaption, QuitCancelCaption, QuitApplication, null);
    }

    public static void QuitApplication(Action close)
    {
        Application.Quit();
        GameUtils.InvokeIfSet(close);
    }

    public void OnStageDrag(GameObject dragged, Vector2 delta)
    {
        modelStageTransform.Rotate(0.0f, -delta.x * DragDegreesPerUnit, 0.0f);
    }

    public void OnStagePress(GameObject pressed, bool down)
    {
        if (down)
            StopCoroutine(ReturnToRestName);
        else
            StartCoroutine(ReturnToRestName, ReturnSeconds);
    }

    // Eases from where the stage stands to rest over d seconds of game time; d <= 0 snaps.
    public IEnumerator ReturnToRest(float d)
    {
        Quaternion start = modelStageTransform.localRotation;
        float remaining = d;
        while (remaining > 0.0f)
        {
            remaining -= GameSpeedManager.DeltaTime;
            float t = Mathf.Pow(remaining / d, 2.0f);
            modelStageTransform.localRotation = Quaternion.Lerp(restRotation, start, t);
            yield return null;
        }
        modelStageTransform.localRotation = restRotation;
    }

    public void SetDragAreaActive(bool active)
    {
        dragArea.SetActive(active);
    }

    public void OnSelectedCharacterChanged(CharacterInformation info)
    {
        if (info == null)
            return;
        ShowCharacter(info.characterData, modelStage, info);
    }

    public void ShowCharacter(CharacterData data, GameObject parent, CharacterInformation owner)
    {
        if (model != null)
        {
            model.InvokePendingCallback();
            PoolRegistry.CharacterPool.Despawn(model);
        }
        model = owner == null ? Character.Create(data, parent.transform, StageLayer) :
            Character.CreateForOwner(owner, parent.transform, StageLayer);
        model.SetMoves(IdleMoves);
        UIInputHooks hooks = UIInputHooks.FindOrAdd(model.gameObject);
        hooks.onDragDelta = OnStageDrag;
        hooks.onPressed = OnStagePress;
        model.PlayRandomWeightedMove();
        Transform root = model.transform;
        root.localPosition = data.VectorParameter;
        root.localEulerAngles = new Vector3(0.0f, -data.FloatParameter, 0.0f);
        if (data.Type == CharacterType.Fighter3)
        {
            BoneOffset offset = model.GetOrAddBoneOffset(model.GetBodyTransform(5).parent);
            offset.SetOffsets(Vector3.zero, new Vector3(0.0f, -10.0f, 0.0f), Vector3.zero);
            offset.Weight = 0.0f;
        }
        CharacterSelection.RaiseCharacterNotice(data);
    }

    // Type 2 only: the target is 1 while a state of the clip has weight; the bone three above bone 0 leans.
    void TiltStep()
    {
        if (model == null || model.Definition == null || model.Definition.Type != CharacterType.Fighter2)
            return;
        tiltTarget = 0.0f;
        Animation animation = model.CachedAnimation;
        if (animation != null)
        {
            foreach (AnimationState state in animation)
            {
                if (state.weight != 0.0f && TextEquals(state.name, TiltClipName))
                    tiltTarget = 1.0f;
            }
        }
        Transform bone = model.GetBodyTransform(0);
        Transform lean = bone.parent != null && bone.parent.parent != null ? bone.parent.parent.parent : null;
        if (lean == null)
            return;
        BoneOffset offset = model.GetOrAddBoneOffset(lean);
        offset.SetOffsets(Vector3.zero, new Vector3(0.0f, 0.0f, TiltDegrees * tiltWeight), Vector3.zero);
        offset.Weight = 0.0f;
    }

    public void SmoothTilt()
    {
        tiltWeight = Mathf.Lerp(tiltWeight, tiltTarget, TiltSmoothing);
    }

    // Ordinal: the same length and the same characters; allocates nothing.
    public static bool TextEquals(string a, string b)
    {
        if (a == null || b == null)
            return (object)a == (object)b;
        if (a.Length != b.Length)
            return false;
        for (int i = 0; i < a.Length; ++i)
        {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
}
