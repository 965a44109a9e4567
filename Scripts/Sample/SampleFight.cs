using System.Collections.Generic;
using NerraEngine;

// The fight demo (--script-class SampleFight): the first fight stage loaded through the stage holder, then a
// fight of the first two characters staged by the battle replay: a hit, a block, a counter, a super move and
// the final hit, the fight's start, end and winner logged. Frames are 0.05 s.
public class SampleFight : MonoBehaviour
{
    public const string StageName = "StageDojo";
    public const string LogPrefix = "SampleFight: ";

    void Start()
    {
        Time.captureFramerate = 20;
        BattleReplay.FightStarted += delegate { Debug.Log(LogPrefix + "the fight started"); };
        BattleReplay.FightEnded += delegate { Debug.Log(LogPrefix + "the fight ended"); };
        BattleReplay.FightResult += delegate(Character left, Character right, bool leftWon)
        {
            Debug.Log(LogPrefix + (leftWon ? left.name : right.name) + " won");
        };
        StageHolder.Instance.LoadStage(StageName, delegate(System.Action done)
        {
            BattleReplay.Build(Fight());
            BattleReplay.Play();
            done();
        }, false);
    }

    static RoundSide Side(CharacterType type)
    {
        CharacterInformation information = new CharacterInformation();
        information.characterData = CharacterDatabase.Get()[type];
        return new RoundSide(information, 10, 20, 10);
    }

    static CinematicStep Step(RoundSide attacker, RoundSide defender, CinematicStepFlags flags, object showOff)
    {
        RoundHit hit = new RoundHit(RoundHitKind.Normal);
        hit.Value = 1.0f;
        hit.ShowOff = showOff;
        return new CinematicStep(attacker, defender, flags, 0.5f, null, hit);
    }

    static Cinematic Fight()
    {
        RoundSide a = Side(CharacterType.Fighter1);
        RoundSide b = Side(CharacterType.Fighter2);
        Cinematic fight = new Cinematic(new MatchSetup(a, b, true, true));
        fight.Steps = new List<CinematicStep>
        {
            Step(a, b, CinematicStepFlags.Normal, null),
            Step(b, a, CinematicStepFlags.Special, null),
            Step(a, b, CinematicStepFlags.Countered, null),
            Step(b, a, CinematicStepFlags.SuperMove | CinematicStepFlags.SuperEndsMove | CinematicStepFlags.SuperMoveEnd,
                new CharacterRoundLogic.SuperMoveShowOff(5.0f)),
            Step(a, b, CinematicStepFlags.ShowOff | CinematicStepFlags.FinalHit, new CharacterRoundLogic.MoveShowOff(3.0f)),
        };
        return fight;
    }
}
