using System.Collections.Generic;
using System.Globalization;
using NerraEngine;

// The showdown demo (--script-class SampleShowdown): a move showdown overlay with a prop of each move kind,
// then a fight on the first fight stage whose first step is the left fighter's super move, so that the battle
// replay raises the first round event at that step's frame. At game speed 0.5; frames are 0.05 s. It logs the
// game speed whenever it changes, each prop's clip as it starts with where its fly item stands then and the
// target of the flight that just ended, the camera shake, and the shattered pieces' spread when it ends.
public class SampleShowdown : MonoBehaviour
{
    public const string StageName = "StageDojo";
    public const string LogPrefix = "SampleShowdown: ";
    public const float StartSpeed = 0.5f;
    public const float ClipSeconds = 0.25f;

    public MoveShowdownOverlay overlay;
    public readonly List<string> lines = new List<string>();
    public bool ended;

    float lastSpeed = -1.0f;
    readonly string[] lastClip = new string[2];
    readonly Transform[] lastTarget = new Transform[2];
    bool shakeLogged;
    readonly List<AnimationClip> clips = new List<AnimationClip>();

    void Start()
    {
        Time.captureFramerate = 20;
        // The stage's load replaces the scene; the demo stays.
        Object.DontDestroyOnLoad(gameObject);
        GameSpeedManager.SetSpeed(StartSpeed);
        overlay = Build(gameObject);
        overlay.ShowdownEnded += OnEnded;
        StageHolder.Instance.LoadStage(StageName, delegate(System.Action done)
        {
            BattleReplay.Build(Fight());
            BattleReplay.Play();
            done();
        }, false);
    }

    void OnDestroy()
    {
        foreach (AnimationClip clip in clips)
            Object.Destroy(clip);
    }

    void Log(string line)
    {
        lines.Add(line);
        Debug.Log(LogPrefix + line);
    }

    static string At(Vector3 v)
    {
        return string.Format(CultureInfo.InvariantCulture, "({0:F2}, {1:F2}, {2:F2})", v.x, v.y, v.z);
    }

    void OnEnded()
    {
        ended = true;
        Log("showdown ended at frame " + Time.frameCount);
    }

    void LateUpdate()
    {
        float speed = GameSpeedManager.Speed;
        if (speed != lastSpeed)
        {
            Log(string.Format(CultureInfo.InvariantCulture, "frame {0} speed {1}", Time.frameCount, speed));
            lastSpeed = speed;
        }
        Watch(0, overlay.flyItemA);
        Watch(1, overlay.flyItemB);
        CameraShakeTick shake = CameraMoveRunner.GetShake(MainCameraRig.Instance != null
            ? (Object)MainCameraRig.Instance : overlay);
        if (shake != null && !shakeLogged)
        {
            shakeLogged = true;
            Log(string.Format(CultureInfo.InvariantCulture, "camera shake amplitude {0:F3} decay {1:F3}",
                shake.amplitude, shake.decay));
        }
    }

    // A prop's clip change: the flight that ran over the last clip has ended where its target stands.
    void Watch(int side, UITransformTween item)
    {
        MoveProp prop = item.GetComponentInChildren<MoveProp>();
        string clip = null;
        if (prop != null)
        {
            foreach (AnimationClip c in new[] { prop.introClip, prop.revealClip, prop.strikeClip, prop.finishClip })
            {
                if (prop.animation != null && prop.animation.IsPlaying(c.name))
                    clip = c.name;
            }
            if (prop.pieceVelocities != null && lastClip[side] != "shatter")
            {
                clip = "shatter";
            }
        }
        if (clip == lastClip[side] || clip == null)
            return;
        string target = lastTarget[side] != null ? lastTarget[side].name + " " + At(lastTarget[side].position) : "none";
        Log(string.Format("side {0} {1} starts, fly item at {2}, last target {3}", side == 0 ? "A" : "B", clip,
            At(item.transform.position), target));
        lastClip[side] = clip;
        lastTarget[side] = item.to;
    }

    void LogPieces(int side, MoveProp prop)
    {
        Transform[] pieces = prop.Pieces;
        for (int i = 0; i < pieces.Length; ++i)
            Log(string.Format("side {0} piece {1} at {2}", side == 0 ? "A" : "B", i + 1, At(pieces[i].localPosition)));
    }

    void Update()
    {
        // The loser's pieces a few frames into the shatter.
        for (int side = 0; side < 2; ++side)
        {
            UITransformTween item = side == 0 ? overlay.flyItemA : overlay.flyItemB;
            MoveProp prop = item.GetComponentInChildren<MoveProp>();
            if (prop != null && prop.pieceVelocities != null && !ended && Time.frameCount % 2 == 0)
                LogPieces(side, prop);
        }
    }

    static RoundSide Side(CharacterType type)
    {
        CharacterInformation information = new CharacterInformation();
        information.characterData = CharacterDatabase.Get()[type];
        return new RoundSide(information, 10, 20, 10);
    }

    static Cinematic Fight()
    {
        RoundSide a = Side(CharacterType.Fighter1);
        RoundSide b = Side(CharacterType.Fighter2);
        Cinematic fight = new Cinematic(new MatchSetup(a, b, true, true));
        RoundHit hit = new RoundHit(RoundHitKind.Normal);
        hit.Value = 2.0f;
        CharacterRoundLogic.SuperMoveShowOff show = new CharacterRoundLogic.SuperMoveShowOff(4.0f);
        hit.ShowOff = show;
        fight.Steps = new List<CinematicStep>
        {
            new CinematicStep(a, b, CinematicStepFlags.SuperMove | CinematicStepFlags.SuperEndsFight, 0.5f, null, hit),
        };
        return fight;
    }

    static GameObject Child(string name, GameObject parent, Vector3 position)
    {
        GameObject go = new GameObject(name);
        go.transform.parent = parent.transform;
        go.transform.position = position;
        return go;
    }

    AnimationClip Clip(string name)
    {
        AnimationClip clip = new AnimationClip();
        clip.name = name;
        clip.SetCurve("Whole", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, 0, ClipSeconds, 1));
        clips.Add(clip);
        return clip;
    }

    // An inactive prop template of a kind: a whole model and four pieces, four clips.
    MoveProp Prop(string name, GameObject parent)
    {
        GameObject go = Child(name, parent, Vector3.zero);
        go.SetActive(false);
        MoveProp prop = go.AddComponent<MoveProp>();
        prop.wholeModel = Child("Whole", go, Vector3.zero);
        prop.piece1 = Child("Piece1", go, Vector3.zero).transform;
        prop.piece2 = Child("Piece2", go, Vector3.zero).transform;
        prop.piece3 = Child("Piece3", go, Vector3.zero).transform;
        prop.piece4 = Child("Piece4", go, Vector3.zero).transform;
        prop.introClip = Clip(name + "Intro");
        prop.revealClip = Clip(name + "Reveal");
        prop.strikeClip = Clip(name + "Strike");
        prop.finishClip = Clip(name + "Finish");
        return prop;
    }

    MoveShowdownOverlay Build(GameObject parent)
    {
        GameObject root = Child("ShowdownOverlay", parent, Vector3.zero);
        root.AddComponent<UIPanel>();
        MoveShowdownOverlay o = root.AddComponent<MoveShowdownOverlay>();
        o.homeA = Child("HomeA", root, new Vector3(-3, 0, 0)).transform;
        o.homeB = Child("HomeB", root, new Vector3(3, 0, 0)).transform;
        o.entryTargetA = Child("EntryA", root, new Vector3(-1, 0.5f, 0)).transform;
        o.entryTargetB = Child("EntryB", root, new Vector3(1, 0.5f, 0)).transform;
        o.clashTargetA = Child("ClashA", root, new Vector3(-0.25f, 0, 0)).transform;
        o.clashTargetB = Child("ClashB", root, new Vector3(0.25f, 0, 0)).transform;
        o.flyItemA = Child("FlyA", root, Vector3.zero).AddComponent<UITransformTween>();
        o.flyItemB = Child("FlyB", root, Vector3.zero).AddComponent<UITransformTween>();
        // Flights in the engine's frame time, as the props' clips play, so that a flight of a clip's length
        // ends with the clip whatever the game speed; each lands under its target.
        foreach (UITransformTween item in new[] { o.flyItemA, o.flyItemB })
        {
            item.enabled = false;
            item.useRealTime = false;
            item.parentWhenFinished = true;
        }
        o.valueLabelA = Child("ValueA", root, Vector3.zero).AddComponent<UITextWidget>();
        o.valueLabelB = Child("ValueB", root, Vector3.zero).AddComponent<UITextWidget>();
        o.textLabelA = Child("TextA", root, Vector3.zero).AddComponent<UITextWidget>();
        o.textLabelB = Child("TextB", root, Vector3.zero).AddComponent<UITextWidget>();
        GameObject templates = Child("PropTemplates", parent, Vector3.zero);
        o.propPrefabs1 = new[] { Prop("MovePropKind1", templates) };
        o.propPrefabs2 = new[] { Prop("MovePropKind2", templates) };
        o.propPrefabs3 = new[] { Prop("MovePropKind3", templates) };
        o.Initialize();
        return o;
    }
}
