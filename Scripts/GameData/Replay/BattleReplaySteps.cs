using System.Collections.Generic;
using NerraEngine;

// The choreography of one step of the fight: the step's flags pick the exchange, random draws keep repeated
// steps from looking alike, the defender's reactions and the callbacks hang on the attacker's animation's
// triggers. The callbacks read the fighters and their callback fields when they fire.
public static partial class BattleReplay
{
    const float HitPush = 1.0f;
    const float CounterPush = 0.75f;
    const float ClashResolvedFrame = 10.0f;
    const float SuperMoveCallbackFrame = 10.0f;
    const float FightEndDelay = 0.5f;

    static Dictionary<int, int[]> clashGestures;
    static Dictionary<int, string[]> clashTexts;

    // By character type: the super-move gestures a clash picks from.
    public static Dictionary<int, int[]> GetClashGestures()
    {
        if (clashGestures == null)
        {
            Dictionary<int, int[]> table = new Dictionary<int, int[]>();
            table.Add(1, new[] { 25, 26 });
            table.Add(2, new[] { 25, 24 });
            table.Add(3, new[] { 26, 25 });
            table.Add(5, new[] { 25 });
            table.Add(4, new[] { 26, 24 });
            table.Add(6, new[] { 25, 25 });
            clashGestures = table;
        }
        return clashGestures;
    }

    // By character type: its three clash texts, in the language in use when the table was first asked for.
    public static Dictionary<int, string[]> GetClashTexts()
    {
        if (clashTexts == null)
        {
            Dictionary<int, string[]> table = new Dictionary<int, string[]>();
            table.Add(1, Texts(51, 52, 53));
            table.Add(2, Texts(54, 55, 56));
            table.Add(3, Texts(57, 58, 59));
            table.Add(5, Texts(63, 64, 65));
            table.Add(4, Texts(60, 61, 62));
            table.Add(6, Texts(66, 67, 68));
            clashTexts = table;
        }
        return clashTexts;
    }

    static string[] Texts(params int[] ids)
    {
        string[] texts = new string[ids.Length];
        for (int i = 0; i < ids.Length; ++i)
            texts[i] = LocalizedText.Get((TextId)ids[i]);
        return texts;
    }

    // The step's batches, appended to the fight sequence; a step of no known kind adds nothing.
    public static void AppendStep(Character attacker, Character defender, CinematicStep step)
    {
        CinematicStepFlags flags = step.Flags;
        if ((flags & CinematicStepFlags.Special) != 0)
            AppendBlock(attacker, defender, step);
        else if ((flags & (CinematicStepFlags.Normal | CinematicStepFlags.ShowOff)) != 0)
            AppendHit(attacker, defender, step);
        else if ((flags & CinematicStepFlags.Countered) != 0)
            AppendCounter(attacker, defender, step);
        else if ((flags & CinematicStepFlags.SuperMove) != 0)
            AppendSuperMove(attacker, defender, step);
    }

    // Never the attack of the step before.
    static IAnim NextAttack(Character attacker, CinematicStep step)
    {
        int n = AttackTypes.Length;
        LastAttackIndex = (LastAttackIndex + SafeRandom.Range(1, n)) % n;
        return Attack(attacker, LastAttackIndex, step);
    }

    // Any attack but the last one.
    static IAnim CounteredAttack(Character attacker, CinematicStep step)
    {
        int n = AttackTypes.Length;
        int i = SafeRandom.Range(0, n);
        if (i == LastAttackIndex)
            i = (i + SafeRandom.Range(1, n)) % n;
        LastAttackIndex = i;
        return Attack(attacker, i, step);
    }

    static IAnim Attack(Character attacker, int index, CinematicStep step)
    {
        IAnim attack = AnimOf(attacker, AttackTypes[index]);
        attack.SetParam(AnimEventKeys.SpeedBlend, step.Progress);
        return attack;
    }

    static IAnim AnimOf(Character fighter, Animations.Type type)
    {
        return fighter.GetAnimationForId((int)type);
    }

    static IAnim AnimOf(Character fighter, int type)
    {
        return fighter.GetAnimationForId(type);
    }

    static T Pick<T>(T[] table)
    {
        return table[SafeRandom.Range(0, table.Length)];
    }

    static void React(IAnim on, Character target, IAnim reaction, Anim.EventTrigger at, bool chained)
    {
        on.AddEvent(new SubAnimEvent(target, reaction, chained), at, NoGroups);
    }

    static void ReactAtFrame(IAnim on, Character target, IAnim reaction, float frame, bool chained)
    {
        on.AddEventAtFrame(frame, new SubAnimEvent(target, reaction, chained), NoGroups);
    }

    static void CallbackAt(IAnim on, Anim.EventTrigger at, System.Action action)
    {
        on.AddEvent(new CallbackAnimEvent(action), at, NoGroups);
    }

    static void CallbackAtFrame(IAnim on, float frame, System.Action action)
    {
        on.AddEventAtFrame(frame, new CallbackAnimEvent(action), NoGroups);
    }

    // The opponent pushed back from trigger 1 to the end of the animation.
    static void Push(IAnim on, Character opponent, float distance)
    {
        PushEvent push = new PushEvent();
        push.Set(opponent, distance);
        on.AddEveryFrameEvent(push, Anim.EventTrigger.Contact, Anim.EventTrigger.None);
    }

    static void Value(Character fighter, float value)
    {
        GameUtils.InvokeIfSet(fighter.ValueChanged, value);
    }

    static void Commit()
    {
        FightSequence.Commit();
    }

    static void Add(Character target, IAnim animation)
    {
        FightSequence.Add(target, animation, 0.0f);
    }

    static void AddCallback(System.Action action, float delay)
    {
        FightSequence.Add(new CallbackAnimEvent(action), delay);
    }

    static bool IsLeft(Character fighter)
    {
        return LeftFighter != null && LeftFighter == fighter;
    }

    static bool IsRight(Character fighter)
    {
        return RightFighter != null && RightFighter == fighter;
    }

    static void RaiseFightEnded()
    {
        GameUtils.InvokeIfSet(FightEnded);
    }

    // The winner decided when the callback fires, by the fighters of the replay then.
    static void RaiseFightResult(Character winner)
    {
        GameUtils.InvokeIfSet(FightResult, LeftFighter, RightFighter, IsLeft(winner));
    }

    static void AppendBlock(Character attacker, Character defender, CinematicStep step)
    {
        IAnim attack = NextAttack(attacker, step);
        React(attack, defender, AnimOf(defender, Pick(FlinchTypes)), Anim.EventTrigger.WindUp, false);
        React(attack, defender, AnimOf(defender, Pick(BlockTypes)), Anim.EventTrigger.Contact, false);
        Push(attack, defender, HitPush);
        Add(attacker, attack);
        Commit();
    }

    static void AppendHit(Character attacker, Character defender, CinematicStep step)
    {
        IAnim attack = NextAttack(attacker, step);
        RoundHit hit = step.Hit;
        bool showOff = (step.Flags & CinematicStepFlags.ShowOff) != 0;
        if ((step.Flags & CinematicStepFlags.FinalHit) != 0)
        {
            React(attack, defender, AnimOf(defender, Animations.Type.Fall), Anim.EventTrigger.Contact, true);
            HitCallbacks(attack, attacker, defender, hit, showOff);
            Push(attack, defender, HitPush);
            Add(attacker, attack);
            Commit();
            Add(defender, AnimOf(defender, Animations.Type.Stand));
            AddCallback(RaiseFightEnded, 0.0f);
            AddCallback(delegate { RaiseFightResult(attacker); }, 0.0f);
            AddCallback(delegate { PlayEndMusic(IsLeft(attacker)); }, 0.0f);
            Commit();
            return;
        }
        if (SafeRandom.Range(0, 2) == 0)
            React(attack, defender, AnimOf(defender, Pick(FlinchTypes)), Anim.EventTrigger.WindUp, false);
        React(attack, defender, AnimOf(defender, Pick(HitTypes)), Anim.EventTrigger.Contact, false);
        HitCallbacks(attack, attacker, defender, hit, showOff);
        Push(attack, defender, HitPush);
        Add(attacker, attack);
        Commit();
    }

    // At the contact: the defender's value, and with a show-off the attacker's show-off.
    static void HitCallbacks(IAnim attack, Character attacker, Character defender, RoundHit hit, bool showOff)
    {
        CallbackAt(attack, Anim.EventTrigger.Contact, delegate { Value(defender, hit.Value); });
        if (showOff)
        {
            CallbackAt(attack, Anim.EventTrigger.Contact, delegate
            {
                GameUtils.InvokeIfSet(attacker.ShowOffShown, hit.ShowOff as CharacterRoundLogic.MoveShowOff);
            });
        }
    }

    static void AppendCounter(Character attacker, Character defender, CinematicStep step)
    {
        IAnim attack = CounteredAttack(attacker, step);
        attack.RemoveEvents(timed => timed.Groups.Contains(Anim.EventGroups.Contact));
        Push(attack, defender, CounterPush);
        IAnim dodge = AnimOf(defender, Pick(DodgeTypes));
        RoundHit hit = step.Hit;
        CallbackAt(dodge, Anim.EventTrigger.Contact, delegate { Value(attacker, hit.Value); });
        Push(dodge, attacker, HitPush);
        if ((step.Flags & CinematicStepFlags.FinalHit) != 0)
        {
            React(dodge, attacker, AnimOf(attacker, Animations.Type.Fall), Anim.EventTrigger.Contact, true);
            Add(defender, dodge);
            Add(attacker, attack);
            Commit();
            Add(attacker, AnimOf(attacker, Animations.Type.Stand));
            AddCallback(RaiseFightEnded, 0.0f);
            AddCallback(delegate { RaiseFightResult(defender); }, 0.0f);
            AddCallback(delegate { PlayEndMusic(IsLeft(defender)); }, 0.0f);
            Commit();
            return;
        }
        React(dodge, attacker, AnimOf(attacker, Pick(HitTypes)), Anim.EventTrigger.Contact, false);
        Add(defender, dodge);
        Add(attacker, attack);
        Commit();
    }

    static void AppendSuperMove(Character attacker, Character defender, CinematicStep step)
    {
        CharacterRoundLogic.SuperMoveShowOff show = step.Hit.ShowOff as CharacterRoundLogic.SuperMoveShowOff;
        if (show == null)
            show = new CharacterRoundLogic.SuperMoveShowOff(0.0f);
        CharacterData attackerData = attacker.GetData();
        CharacterData defenderData = defender.GetData();
        bool clash = attackerData.Style != null && (object)attackerData.Style == (object)defenderData.Style
            && step.Defender.TotalPoints != 0;
        if (clash)
            AppendClash(attacker, defender, step, show);
        else
            AppendLanding(attacker, defender, step, show);
    }

    // The batch that waits at the pause after a super move.
    static void AppendPause()
    {
        FightSequence.Add(new CallbackAnimEvent(SuperMovePauseStep), 0.0f);
        Commit();
    }

    static void AppendClash(Character attacker, Character defender, CinematicStep step,
        CharacterRoundLogic.SuperMoveShowOff show)
    {
        int attackerType = (int)attacker.GetData().Type;
        int defenderType = (int)defender.GetData().Type;
        int[] gA = GetClashGestures()[attackerType];
        int[] gD = GetClashGestures()[defenderType];
        string[] tA = GetClashTexts()[attackerType];
        string[] tD = GetClashTexts()[defenderType];
        int k = SafeRandom.Range(0, SuperMoveTypes.Length);
        IAnim a = AnimOf(attacker, gA[k % gA.Length]);
        IAnim b = AnimOf(defender, gD[k % gD.Length]);
        show.AttackerText = tA[k % 3];
        show.DefenderText = tD[k % 3];

        // The gesture that reaches its contact later starts first; the other joins it so both meet.
        float d = a.GetTriggerFrame(Anim.EventTrigger.Contact) - b.GetTriggerFrame(Anim.EventTrigger.Contact);
        Character first = attacker, second = defender;
        IAnim g1 = a, g2 = b;
        if (d < 0.0f)
        {
            d = -d;
            first = defender;
            second = attacker;
            g1 = b;
            g2 = a;
        }
        RoundHit hit = step.Hit;
        CallbackAt(g1, Anim.EventTrigger.Contact, delegate
        {
            Value(attacker, show.CounterValue);
            Value(defender, hit.Value);
        });
        CallbackAtFrame(g1, ClashResolvedFrame, delegate
        {
            GameUtils.InvokeIfSet(ClashResolved, attacker, defender, show, IsRight(attacker));
        });
        ReactAtFrame(g1, second, g2, d, false);
        React(g1, second, AnimOf(second, Animations.Type.Dash), Anim.EventTrigger.Contact, true);
        React(g1, first, AnimOf(first, Animations.Type.Dash), Anim.EventTrigger.Contact, true);
        Add(first, g1);
        Commit();

        AppendPause();

        IAnim recoil = AnimOf(first, Animations.Type.Defeat);
        ReactAtFrame(recoil, second, AnimOf(second, Animations.Type.Defeat), 0.0f, true);
        Add(first, recoil);
        Commit();

        IAnim w1 = AnimOf(first, Animations.Type.StepForward);
        IAnim w2 = AnimOf(second, Animations.Type.StepForward);
        SetApproachOpponent(w1, second);
        SetApproachOpponent(w2, first);
        ReactAtFrame(w1, second, w2, 0.0f, true);
        Add(first, w1);
        Commit();
    }

    static void AppendLanding(Character attacker, Character defender, CinematicStep step,
        CharacterRoundLogic.SuperMoveShowOff show)
    {
        int k = SafeRandom.Range(0, SuperMoveTypes.Length);
        IAnim super = AnimOf(attacker, SuperMoveTypes[k]);
        show.AttackerText = GetClashTexts()[(int)attacker.GetData().Type][k % 3];

        List<Anim.EventTrigger> triggers = new List<Anim.EventTrigger>();
        foreach (Anim.EventTrigger trigger in SuperMoveTriggers)
        {
            if (super.HasTrigger(trigger))
                triggers.Add(trigger);
        }
        // A super move without any of the triggers is outside the animation data: it shows no reactions.
        for (int i = 0; i + 1 < triggers.Count; ++i)
            React(super, defender, AnimOf(defender, Pick(HitTypes)), triggers[i], false);
        if (triggers.Count > 0)
            React(super, defender, AnimOf(defender, Animations.Type.Dash), triggers[triggers.Count - 1], true);
        if (step.Defender.TotalPoints != 0)
        {
            CallbackAtFrame(super, SuperMoveCallbackFrame, delegate
            {
                GameUtils.InvokeIfSet(attacker.SuperMoveShown, attacker, defender, show);
            });
        }
        RoundHit hit = step.Hit;
        if (triggers.Count > 0)
            CallbackAt(super, triggers[triggers.Count - 1], delegate { Value(defender, hit.Value); });
        Add(defender, AnimOf(defender, Animations.Type.Taunt));
        Add(attacker, super);
        Commit();

        AppendPause();

        if ((step.Flags & CinematicStepFlags.SuperEndsMove) != 0)
        {
            IAnim recoil = AnimOf(defender, Animations.Type.Defeat);
            ReactAtFrame(recoil, attacker, AnimOf(attacker, Animations.Type.Charge), 0.0f, false);
            Add(defender, recoil);
            Commit();
            IAnim walk = AnimOf(defender, Animations.Type.StepForward);
            SetApproachOpponent(walk, attacker);
            Add(defender, walk);
            Commit();
        }
        else if ((step.Flags & CinematicStepFlags.SuperEndsFight) != 0)
        {
            Add(defender, AnimOf(defender, Animations.Type.Stand));
            AddCallback(delegate
            {
                PlayEndMusic(IsLeft(attacker));
                RaiseFightResult(attacker);
                RaiseFightEnded();
            }, FightEndDelay);
            Commit();
        }
    }
}
