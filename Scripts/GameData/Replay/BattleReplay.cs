using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Plugins.Flurry;

// Stages a decided fight: spawns its two fighters face to face, fills an intro sequence (each fighter presents
// itself under its own camera move) and a fight sequence (both framed, the walk-in, then one or more batches
// per step, built by AppendStep), relays the fighters' callbacks as static events and switches the stage's
// music. Callers go Build, Play, perhaps Skip, then Stop. Main thread only.
public static partial class BattleReplay
{
    public const string AlreadyPlayedLog = "BattleReplay: the replay was already played or stopped";
    public const string NotBuiltLog = "BattleReplay: there is no replay to play";
    // Logged once the walk-in has ended: where the main camera shows the two fighters' bodies, in pixels from the
    // view's top left.
    public const string FightersShownLog = "BattleReplay: the fighters' bodies are shown at ";
    // Logged with it: where the main camera shows the ground under each fighter.
    public const string FightersGroundLog = "BattleReplay: the ground under the fighters is shown at ";
    // The intro analytics event's parameter and its two values.
    public const string IntroKey = "intro";
    public const string IntroWatched = "watched";
    public const string IntroSkipped = "skipped";

    public static readonly Animations.Type[] AttackTypes =
    {
        Animations.Type.StrikeJab, Animations.Type.StrikeCross, Animations.Type.StrikeHook, Animations.Type.StrikeUppercut,
        Animations.Type.StrikeKick, Animations.Type.StrikeLowKick, Animations.Type.StrikeKnee, Animations.Type.StrikeElbow,
        Animations.Type.StrikeSpin,
    };
    public static readonly Animations.Type[] FlinchTypes = { Animations.Type.Dizzy };
    public static readonly Animations.Type[] SuperMoveTypes =
    {
        Animations.Type.SpecialFirst, Animations.Type.SpecialSecond, Animations.Type.SpecialThird,
    };
    public static readonly Animations.Type[] BlockTypes =
    {
        Animations.Type.HitHeavy, Animations.Type.HitBlocked, Animations.Type.HitStagger, Animations.Type.HitFall,
    };
    public static readonly Animations.Type[] HitTypes =
    {
        Animations.Type.HitHead, Animations.Type.HitBody, Animations.Type.HitLow, Animations.Type.HitBack,
    };
    public static readonly Animations.Type[] DodgeTypes = { Animations.Type.ThrowFirst, Animations.Type.ThrowSecond };
    public static readonly Anim.EventTrigger[] SuperMoveTriggers =
    {
        Anim.EventTrigger.Contact, Anim.EventTrigger.Mark2, Anim.EventTrigger.Mark3, Anim.EventTrigger.Mark4,
        Anim.EventTrigger.Mark5, Anim.EventTrigger.Mark6, Anim.EventTrigger.Mark7, Anim.EventTrigger.Mark8,
        Anim.EventTrigger.Mark9, Anim.EventTrigger.Mark10,
    };
    public static readonly string[] CheerSounds = { "Sounds/CheerA", "Sounds/CheerB" };
    public const string FightStartSound = "Sounds/FightStart";

    // The intro's camera moves.
    const float IntroFieldOfView = 30.0f;
    const float IntroTurnDegrees = 10.0f;
    const float EntranceFieldOfView = 25.0f;
    const float EntranceSeconds = 3.0f;
    const float FramingFieldOfView = 30.0f;

    public static bool Started;
    public static Character LeftFighter;
    public static Character RightFighter;
    public static int LastAttackIndex;
    public static AnimEventSequence IntroSequence;
    public static AnimEventSequence FightSequence;

    public static event Action FightStarted;
    public static event Action FightEnded;
    // Raised by Quit once the replay has stopped.
    public static event Action FightQuit;
    public static event Action<Character> LeftIntroReached;
    public static event Action<Character> RightIntroReached;
    public static event Action<float> LeftValueChanged;
    public static event Action<float> RightValueChanged;
    public static event Action<CharacterRoundLogic.MoveShowOff> LeftShowOff;
    public static event Action<CharacterRoundLogic.MoveShowOff> RightShowOff;
    public static event Action<Character, Character, CharacterRoundLogic.SuperMoveShowOff> LeftSuperMove;
    public static event Action<Character, Character, CharacterRoundLogic.SuperMoveShowOff> RightSuperMove;
    // Attacker, defender, the show-off, whether the attacker is the right fighter.
    public static event Action<Character, Character, CharacterRoundLogic.SuperMoveShowOff, bool> ClashResolved;
    // The pause after a super move: the batch ends when a listener calls the done-action; with no listener the
    // fight goes on at once.
    public static event Action<Action> SuperMovePause;
    // Left, right, whether the left fighter won.
    public static event Action<Character, Character, bool> FightResult;

    // The relays, made once.
    static Action<float> leftValueRelay;
    static Action<float> rightValueRelay;
    static Action<CharacterRoundLogic.MoveShowOff> leftShowOffRelay;
    static Action<CharacterRoundLogic.MoveShowOff> rightShowOffRelay;
    static Action<Character, Character, CharacterRoundLogic.SuperMoveShowOff> leftSuperMoveRelay;
    static Action<Character, Character, CharacterRoundLogic.SuperMoveShowOff> rightSuperMoveRelay;
    static Action<Action> superMovePauseStep;

    static BattleReplay()
    {
        IntroSequence = new AnimEventSequence();
        FightSequence = new AnimEventSequence();
    }

    public static void Build(Cinematic cinematic)
    {
        SoundsManager.PreloadClips(new List<string> { FightStartSound });
        LastAttackIndex = SafeRandom.Range(0, AttackTypes.Length);
        Started = false;
        Character left = Character.CreateForOwner(cinematic.SideA.Information, null, 0);
        Character right = Character.CreateForOwner(cinematic.SideB.Information, null, 0);
        LeftFighter = left;
        RightFighter = right;
        left.gameObject.SetActive(false);
        right.gameObject.SetActive(false);
        left.transform.position = new Vector3(-3.0f, 0.0f, 0.0f);
        right.transform.position = new Vector3(3.0f, 0.0f, 0.0f);
        left.transform.LookAt(right.transform);
        right.transform.LookAt(left.transform);
        AssignRelays(left, right);
        IntroSequence = new AnimEventSequence();
        FightSequence = new AnimEventSequence();

        // Intro batch 1: the left fighter's entrance under the glide from anchor 9.
        AddCallback(IntroSequence, PlayIntroMusic);
        IAnim leftIntro = left.GetAnimationForId((int)Animations.Type.EnterLeft);
        leftIntro.AddEvent(new CallbackAnimEvent(() => GameUtils.InvokeIfSet(LeftIntroReached, left)),
            Anim.EventTrigger.Release, NoGroups);
        IntroSequence.Add(left, leftIntro, 0.0f);
        Vector3 from = left.MirrorToFacing(9).position;
        bool facesNegativeX;
        Vector3 to = left.GetFacingAnchor(1, out facesNegativeX).position;
        Vector3 turn = new Vector3(0.0f, facesNegativeX ? IntroTurnDegrees : -IntroTurnDegrees, 0.0f);
        CameraMoveTo glide = new CameraMoveTo(from, to, turn, IntroSeconds(left, leftIntro));
        glide.SetFieldOfView(IntroFieldOfView);
        IntroSequence.Add(CameraEvent(glide), 0.0f);
        IntroSequence.Commit();

        // Intro batch 2: the right fighter's entrance.
        AddCallback(IntroSequence, delegate
        {
            left.InvokePendingCallback();
            left.gameObject.SetActive(false);
        });
        AddCallback(IntroSequence, delegate
        {
            right.InvokePendingCallback();
            right.gameObject.SetActive(true);
            right.PlayRandomWeightedMove();
        });
        IAnim rightIntro = right.GetAnimationForId((int)Animations.Type.EnterRight);
        rightIntro.AddEvent(new CallbackAnimEvent(() => GameUtils.InvokeIfSet(RightIntroReached, right)),
            Anim.EventTrigger.Release, NoGroups);
        IntroSequence.Add(right, rightIntro, 0.0f);
        IntroSequence.Add(CameraEvent(new CameraZoomTurn(right.MirrorToFacing(2), right.MirrorToFacing(3),
            EntranceFieldOfView, EntranceSeconds)), 0.0f);
        AddCallback(IntroSequence, delegate
        {
            if (VolumeSettings.SoundVolume > 0.0f)
                SoundsManager.PlayEffect(CheerSounds[NerraEngine.Random.Range(0, CheerSounds.Length)]);
        });
        IntroSequence.Commit();

        // Intro batch 3: the fight, the intro watched to its end.
        AddCallback(IntroSequence, delegate
        {
            FightSequence.Run();
            FlurryPlugin.LogEvent(AnalyticsEvents.BattleIntro, IntroKey, IntroWatched);
        });
        IntroSequence.Commit();

        // Fight batch 1: both shown.
        AddCallback(FightSequence, delegate
        {
            left.InvokePendingCallback();
            right.InvokePendingCallback();
            right.gameObject.SetActive(true);
            left.gameObject.SetActive(true);
        });
        FightSequence.Commit();

        // Fight batch 2: both framed.
        CameraFrameTwo framing = new CameraFrameTwo(left.GetBodyTransform(6), right.GetBodyTransform(6));
        framing.SetStartFieldOfView(FramingFieldOfView);
        FightSequence.Add(CameraEvent(framing), 0.0f);
        FightSequence.Commit();

        // Fight batch 3: the walk-in.
        AddCallback(FightSequence, delegate { GameUtils.InvokeIfSet(FightStarted); });
        AddCallback(FightSequence, PlayFightMusic);
        IAnim leftWalk = WalkIn(left, right);
        IAnim rightWalk = WalkIn(right, left);
        FightSequence.Add(left, leftWalk, 0.0f);
        FightSequence.Add(right, rightWalk, 0.0f);
        FightSequence.Commit();

        // Fight batch 4: the start sound.
        AddCallback(FightSequence, delegate { SoundsManager.PlayEffect(FightStartSound); });
        AddCallback(FightSequence, LogFightersShown);
        FightSequence.Commit();

        foreach (CinematicStep step in cinematic.Steps)
        {
            if (step.Attacker == cinematic.SideA)
                AppendStep(left, right, step);
            else
                AppendStep(right, left, step);
        }
    }

    public static void Play()
    {
        if (Started)
        {
            Debug.LogError(AlreadyPlayedLog);
            return;
        }
        if (LeftFighter == null || RightFighter == null)
        {
            Debug.LogError(NotBuiltLog);
            return;
        }
        LeftFighter.gameObject.SetActive(true);
        RightFighter.gameObject.SetActive(true);
        Started = true;
        IntroSequence.Run();
    }

    // Only while the intro runs.
    public static void Skip()
    {
        if (IntroSequence.Idle != 0)
            return;
        FlurryPlugin.LogEvent(AnalyticsEvents.BattleIntro, IntroKey, IntroSkipped);
        IntroSequence.Reset();
        FightSequence.Run();
    }

    // Both fighters back to the pool; a destroyed one is skipped. Both sequences stop advancing first, so that
    // the plays the fighters' pending callbacks end start no further batch on fighters back in the pool (events
    // already started keep running).
    public static void Stop()
    {
        Started = true;
        IntroSequence.Reset();
        FightSequence.Reset();
        if (LeftFighter != null)
        {
            LeftFighter.InvokePendingCallback();
            PoolRegistry.CharacterPool.Despawn(LeftFighter);
            LeftFighter = null;
        }
        if (RightFighter != null)
        {
            PoolRegistry.CharacterPool.Despawn(RightFighter);
            RightFighter.InvokePendingCallback();
            RightFighter = null;
        }
    }

    // The player leaves the fight: the replay stops, then FightQuit is raised.
    public static void Quit()
    {
        Stop();
        GameUtils.InvokeIfSet(FightQuit);
    }

    static readonly Anim.EventGroups[] NoGroups = new Anim.EventGroups[0];

    static void AssignRelays(Character left, Character right)
    {
        if (leftValueRelay == null)
        {
            leftValueRelay = RelayLeftValue;
            rightValueRelay = RelayRightValue;
            leftShowOffRelay = RelayLeftShowOff;
            rightShowOffRelay = RelayRightShowOff;
            leftSuperMoveRelay = RelayLeftSuperMove;
            rightSuperMoveRelay = RelayRightSuperMove;
        }
        right.ValueChanged = rightValueRelay;
        right.ShowOffShown = rightShowOffRelay;
        right.SuperMoveShown = rightSuperMoveRelay;
        left.ValueChanged = leftValueRelay;
        left.ShowOffShown = leftShowOffRelay;
        left.SuperMoveShown = leftSuperMoveRelay;
    }

    static void RelayLeftValue(float value)
    {
        GameUtils.InvokeIfSet(LeftValueChanged, value);
    }

    static void RelayRightValue(float value)
    {
        GameUtils.InvokeIfSet(RightValueChanged, value);
    }

    static void RelayLeftShowOff(CharacterRoundLogic.MoveShowOff show)
    {
        GameUtils.InvokeIfSet(LeftShowOff, show);
    }

    static void RelayRightShowOff(CharacterRoundLogic.MoveShowOff show)
    {
        GameUtils.InvokeIfSet(RightShowOff, show);
    }

    static void RelayLeftSuperMove(Character attacker, Character defender, CharacterRoundLogic.SuperMoveShowOff show)
    {
        GameUtils.InvokeIfSet(LeftSuperMove, attacker, defender, show);
    }

    static void RelayRightSuperMove(Character attacker, Character defender, CharacterRoundLogic.SuperMoveShowOff show)
    {
        GameUtils.InvokeIfSet(RightSuperMove, attacker, defender, show);
    }

    // The pause step: the listener's done-action ends it; without one it ends at once.
    static void RaiseSuperMovePause(Action done)
    {
        Action<Action> listeners = SuperMovePause;
        if (listeners != null)
            listeners(done);
        else
            done();
    }

    static Action<Action> SuperMovePauseStep
    {
        get { return superMovePauseStep ?? (superMovePauseStep = RaiseSuperMovePause); }
    }

    static void LogFightersShown()
    {
        MainCameraRig rig = MainCameraRig.Instance;
        Camera camera = rig != null ? rig.MainCamera : null;
        if (camera == null || LeftFighter == null || RightFighter == null)
            return;
        Debug.Log(FightersShownLog + ViewPoint(camera, LeftFighter.GetBodyTransform(6).position) + " and " +
            ViewPoint(camera, RightFighter.GetBodyTransform(6).position));
        Debug.Log(FightersGroundLog + ViewPoint(camera, LeftFighter.transform.position) + " and " +
            ViewPoint(camera, RightFighter.transform.position));
    }

    static string ViewPoint(Camera camera, Vector3 point)
    {
        Vector3 at = camera.WorldToScreenPoint(point);
        int x = Mathf.RoundToInt(at.x);
        int y = Mathf.RoundToInt(Screen.height - at.y);
        return x.ToString(CultureInfo.InvariantCulture) + " " + y.ToString(CultureInfo.InvariantCulture);
    }

    static void AddCallback(AnimEventSequence sequence, Action action)
    {
        sequence.Add(new CallbackAnimEvent(action), 0.0f);
    }

    // The move on the main camera rig's camera, through the camera-move runner.
    static RequestAndWaitAnimEvent CameraEvent(CameraMove move)
    {
        MainCameraRig rig = MainCameraRig.Instance;
        return new RequestAndWaitAnimEvent(rig != null ? rig.MainCamera : null, move);
    }

    // Seconds from the start of the intro to its trigger 12, by the frame rate of the fighter's clip.
    static float IntroSeconds(Character fighter, IAnim intro)
    {
        float frame = intro.GetTriggerFrame(Anim.EventTrigger.Release);
        float rate = 30.0f;
        Anim anim = intro as Anim;
        if (fighter.CachedAnimation != null && anim != null)
        {
            AnimationState state = fighter.CachedAnimation[anim.Name];
            if (state != null && state.clip != null)
                rate = state.clip.frameRate;
        }
        return Math.Abs(frame / rate);
    }

    // The walk-in (type 5) of the fighter towards the opponent.
    static IAnim WalkIn(Character fighter, Character opponent)
    {
        IAnim walk = fighter.GetAnimationForId((int)Animations.Type.StepForward);
        SetApproachOpponent(walk, opponent);
        return walk;
    }

    static void SetApproachOpponent(IAnim walk, Character opponent)
    {
        ApproachEvent approach = walk.FindEveryFrameEvent<ApproachEvent>(span => span is ApproachEvent);
        if (approach != null)
            approach.Opponent = opponent;
    }

    static FightStage CurrentStage
    {
        get { return StageHolder.Instance.CurrentStage; }
    }

    // Without a stage (none loaded) the music stays as it is.
    static void PlayIntroMusic()
    {
        FightStage stage = CurrentStage;
        if (stage != null)
            stage.PlayIntroMusic();
    }

    static void PlayFightMusic()
    {
        FightStage stage = CurrentStage;
        if (stage != null)
            stage.PlayFightMusic();
    }

    static void PlayEndMusic(bool leftWins)
    {
        FightStage stage = CurrentStage;
        if (stage != null)
            stage.PlayEndMusic(leftWins);
    }
}
