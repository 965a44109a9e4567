using System;
using NerraEngine;

// Shows the two fighters' moves of a round's showdown as props: while the game speed is held at 0, each
// prop flies in, plays its clips and strikes; the loser's prop shatters (none when both hit), the round's
// values and texts show, and at the end the props go back to the pool and the speed saved at the start
// returns. Listens to the battle replay's three showdown events while active in the hierarchy.
public class MoveShowdownOverlay : ShowHideBehaviour
{
    public const int ShakeStrength = 3;
    public const float ShakeSeconds = 1.0f;
    public const string StartLog = "MoveShowdownOverlay: a showdown starts";
    public const string ShakeLog = "MoveShowdownOverlay: the clash shakes the camera";

    public Transform homeA;
    public Transform homeB;
    public Transform entryTargetA;
    public Transform entryTargetB;
    public Transform clashTargetA;
    public Transform clashTargetB;
    public GameObject clashEffectPrefab;
    public MoveProp[] propPrefabs1;
    public MoveProp[] propPrefabs2;
    public MoveProp[] propPrefabs3;
    public AudioClip clashSound;
    public AudioClip shatterSound;
    public AudioClip impactSound;
    public ParticleSystem clashEffect;
    public MovePropPool propPool;
    public UITransformTween flyItemA;
    public UITransformTween flyItemB;
    public UITextWidget valueLabelA;
    public UITextWidget valueLabelB;
    public UITextWidget textLabelA;
    public UITextWidget textLabelB;
    public float labelSoundDelay = 0.8f;

    Action<Character, Character, CharacterRoundLogic.SuperMoveShowOff> sideAWins;
    Action<Character, Character, CharacterRoundLogic.SuperMoveShowOff> sideBWins;
    Action<Character, Character, CharacterRoundLogic.SuperMoveShowOff, bool> bothHit;

    // Raised when a showdown has returned its props and restored the speed.
    public event Action ShowdownEnded;

    public override void Initialize()
    {
        if (clashEffectPrefab != null)
        {
            GameObject effect = UITools.AddChild(clashTargetA.gameObject, clashEffectPrefab);
            clashEffect = effect.GetComponent<ParticleSystem>();
        }
        propPool = new MovePropPool(gameObject, new MoveProp[][] { propPrefabs1, propPrefabs2, propPrefabs3 });
        textLabelA.enabled = false;
        valueLabelB.enabled = false;
        valueLabelA.enabled = false;
        textLabelB.enabled = false;
        Unsubscribe();
        sideAWins = OnSideAWins;
        sideBWins = OnRightSuperMove;
        bothHit = OnBothHit;
        BattleReplay.LeftSuperMove += sideAWins;
        BattleReplay.RightSuperMove += sideBWins;
        BattleReplay.ClashResolved += bothHit;
    }

    void OnDestroy()
    {
        Unsubscribe();
    }

    // The right fighter's super move is raised with the attacker first; side A is the left fighter's side of
    // the view, so the defender takes side A and the attacker side B, as the clash's swap places them.
    public void OnRightSuperMove(Character attacker, Character defender, CharacterRoundLogic.SuperMoveShowOff show)
    {
        OnSideBWins(defender, attacker, show);
    }

    void Unsubscribe()
    {
        if (sideAWins == null)
            return;
        BattleReplay.LeftSuperMove -= sideAWins;
        BattleReplay.RightSuperMove -= sideBWins;
        BattleReplay.ClashResolved -= bothHit;
    }

    public static string FormatValue(float value)
    {
        return string.Format(LocalizedText.Get(TextId.ShowdownValueFormat), value);
    }

    // The pool key of a move's prop: its style's kind, 1 to 3.
    public string GetPropKind(RockPaperScissorsData move)
    {
        return propPool.KeyOf(move != null ? (int)move.Value : 1);
    }

    // A fighter's move is its character's style.
    static RockPaperScissorsData MoveOf(Character c)
    {
        CharacterData data = c != null ? c.GetData() : null;
        return data != null ? data.Style : null;
    }

    public static void FlyTo(MoveShowdownOverlay overlay, UITransformTween item, Transform target, float duration)
    {
        Transform t = item.transform;
        item.to = target;
        item.from = t.parent;
        t.parent = overlay.transform;
        t.localPosition = Vector3.zero;
        item.duration = duration;
        item.Rewind();
        item.PlayForward();
    }

    static float Length(AnimationClip clip)
    {
        return clip != null ? clip.length : 0.0f;
    }

    // Both props under their fly items at home, A facing right and B mirrored; the game frozen.
    void Stage(Character a, Character b, out MoveProp propA, out MoveProp propB, out float savedSpeed)
    {
        flyItemB.transform.parent = homeB;
        flyItemA.transform.parent = homeA;
        propA = propPool.Spawn(GetPropKind(MoveOf(a)), flyItemA.gameObject);
        propB = propPool.Spawn(GetPropKind(MoveOf(b)), flyItemB.gameObject);
        propA.ResetPose();
        propB.ResetPose();
        Vector3 s = propA.transform.localScale;
        propA.transform.localScale = new Vector3(Mathf.Abs(s.x), s.y, s.z);
        s = propB.transform.localScale;
        propB.transform.localScale = new Vector3(-Mathf.Abs(s.x), s.y, s.z);
        savedSpeed = GameClock.GetSpeed();
        GameClock.SetSpeed(0.0f);
        SoundsManager.PlayEffect(clashSound);
        Debug.Log(StartLog);
    }

    void Finish(MoveProp propA, MoveProp propB, float savedSpeed, params UITextWidget[] labels)
    {
        foreach (UITextWidget label in labels)
            label.enabled = false;
        propPool.Despawn(propB);
        propPool.Despawn(propA);
        GameClock.SetSpeed(savedSpeed);
        GameUtils.InvokeIfSet(ShowdownEnded);
    }

    void Shake()
    {
        NerraEngine.Object key = MainCameraRig.Instance != null ? (NerraEngine.Object)MainCameraRig.Instance : this;
        CameraMoveRunner.Shake(key, ShakeStrength, ShakeSeconds);
        Debug.Log(ShakeLog);
    }

    static void SetLabels(UITextWidget valueLabel, float value, UITextWidget textLabel, string text,
        RockPaperScissorsData move)
    {
        valueLabel.SetText(FormatValue(value));
        textLabel.SetText(text);
        if (move != null)
            GameUtils.ApplyLabelStyle(textLabel, move.Code);
    }

    public void OnSideAWins(Character a, Character b, CharacterRoundLogic.SuperMoveShowOff data)
    {
        if (!gameObject.activeInHierarchy)
            return;
        MoveProp propA, propB;
        float saved;
        Stage(a, b, out propA, out propB, out saved);
        SetLabels(valueLabelA, data.Points, textLabelA, data.AttackerText, MoveOf(a));
        RunLoser(propB, flyItemB, entryTargetB, clashTargetB);
        RunWinner(propA, flyItemA, entryTargetA, clashTargetA,
            () => Finish(propA, propB, saved, valueLabelA, textLabelA), valueLabelA, textLabelA);
    }

    public void OnSideBWins(Character a, Character b, CharacterRoundLogic.SuperMoveShowOff data)
    {
        if (!gameObject.activeInHierarchy)
            return;
        MoveProp propA, propB;
        float saved;
        Stage(a, b, out propA, out propB, out saved);
        SetLabels(valueLabelB, data.Points, textLabelB, data.AttackerText, MoveOf(b));
        RunLoser(propA, flyItemA, entryTargetA, clashTargetA);
        RunWinner(propB, flyItemB, entryTargetB, clashTargetB,
            () => Finish(propA, propB, saved, valueLabelB, textLabelB), valueLabelB, textLabelB);
    }

    public void OnBothHit(Character a, Character b, CharacterRoundLogic.SuperMoveShowOff data, bool swap)
    {
        if (!gameObject.activeInHierarchy)
            return;
        if (swap)
        {
            Character t = a;
            a = b;
            b = t;
        }
        MoveProp propA, propB;
        float saved;
        Stage(a, b, out propA, out propB, out saved);
        SetLabels(valueLabelB, data.Points, textLabelB, data.AttackerText, MoveOf(b));
        SetLabels(valueLabelA, data.CounterValue, textLabelA, data.DefenderText, MoveOf(a));
        int arrived = 0;
        Action bothArrived = () =>
        {
            if (++arrived < 2)
                return;
            PlayClashEffect();
            SoundsManager.PlayEffect(shatterSound);
            Shake();
            valueLabelA.enabled = true;
            textLabelA.enabled = true;
            valueLabelB.enabled = true;
            textLabelB.enabled = true;
            SoundsManager.PlayEffectDelayed(clashSound, labelSoundDelay, 1.0f);
            propA.PlayAndWait(propA.finishClip, null);
            propB.PlayAndWait(propB.finishClip,
                () => Finish(propA, propB, saved, valueLabelA, textLabelA, valueLabelB, textLabelB));
        };
        RunToClash(propA, flyItemA, entryTargetA, clashTargetA, bothArrived);
        RunToClash(propB, flyItemB, entryTargetB, clashTargetB, bothArrived);
    }

    // Intro on the way in, reveal, then the strike on the way to the clash point.
    void RunToClash(MoveProp prop, UITransformTween item, Transform entry, Transform clash, Action struck)
    {
        FlyTo(this, item, entry, Length(prop.introClip));
        prop.PlayAndWait(prop.introClip, () =>
        {
            if (prop.particles != null)
                prop.particles.Play(true);
            prop.PlayAndWait(prop.revealClip, () =>
            {
                FlyTo(this, item, clash, Length(prop.strikeClip));
                prop.PlayAndWait(prop.strikeClip, struck);
            });
        });
    }

    void RunLoser(MoveProp prop, UITransformTween item, Transform entry, Transform clash)
    {
        FlyTo(this, item, entry, Length(prop.introClip));
        prop.PlayAndWait(prop.introClip, () =>
        {
            if (prop.particles != null)
                prop.particles.Play(true);
            SoundsManager.PlayEffect(impactSound);
            prop.PlayAndWait(prop.revealClip, () =>
            {
                FlyTo(this, item, clash, Length(prop.strikeClip));
                prop.PlayAndWait(prop.strikeClip, () =>
                {
                    SoundsManager.PlayEffect(shatterSound);
                    prop.Shatter();
                });
            });
        });
    }

    void RunWinner(MoveProp prop, UITransformTween item, Transform entry, Transform clash, Action finished,
        UITextWidget valueLabel, UITextWidget textLabel)
    {
        RunToClash(prop, item, entry, clash, () =>
        {
            PlayClashEffect();
            Shake();
            valueLabel.enabled = true;
            textLabel.enabled = true;
            SoundsManager.PlayEffectDelayed(clashSound, labelSoundDelay, 1.0f);
            prop.PlayAndWait(prop.finishClip, finished);
        });
    }

    void PlayClashEffect()
    {
        if (clashEffect != null)
            clashEffect.Play(true);
    }
}
