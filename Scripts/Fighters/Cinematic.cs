using System;
using System.Collections.Generic;

[Flags]
public enum CinematicStepFlags
{
    Special = 1,
    Countered = 2,
    Normal = 4,
    SuperMove = 8,
    ShowOff = 16,
    // A super move that ends a move other than the last.
    SuperEndsMove = 32,
    // A super move that ends the fight.
    SuperEndsFight = 64,
    // The fight's last hit when it is no super move.
    FinalHit = 128,
    // Set with SuperEndsMove or SuperEndsFight.
    SuperMoveEnd = 256,
}

// One hit of a staged fight: who strikes whom, the hit, how far into its move it comes and what it ends.
public class CinematicStep
{
    public RoundSide Attacker;
    public RoundSide Defender;
    public MatchSetup Setup;
    public RoundHit Hit;
    public CinematicStepFlags Flags;
    public float Progress;

    public CinematicStep(RoundSide attacker, RoundSide defender, CinematicStepFlags flags, float progress, MatchSetup setup,
        RoundHit hit)
    {
        Attacker = attacker;
        Defender = defender;
        Flags = flags;
        Progress = progress;
        Setup = setup;
        Hit = hit;
    }
}

// A decided fight ready to stage: the sides, the scene, the winner and one step per hit in fight order.
public class Cinematic
{
    public List<CinematicStep> Steps;

    public RoundSide SideA { get; set; }
    public RoundSide SideB { get; set; }
    public string SceneName { get; set; }
    public bool AWins { get; set; }

    public Cinematic(MatchSetup setup)
    {
        Steps = new List<CinematicStep>();
        SceneName = setup.SceneName;
        SideA = setup.SideA;
        SideB = setup.SideB;
        AWins = setup.AWins;
        RoundSide first = setup.AStarts ? SideA : SideB;
        RoundSide second = setup.AStarts ? SideB : SideA;
        List<List<RoundHit>> moves = setup.Moves;
        for (int i = 0; i < moves.Count; ++i)
        {
            List<RoundHit> move = moves[i];
            bool lastMove = i == moves.Count - 1;
            // Summed in float: ten hits end at 1.0000001.
            float step = 1.0f / move.Count;
            float progress = step;
            for (int j = 0; j < move.Count; ++j)
            {
                bool lastHit = j == move.Count - 1;
                CinematicStepFlags flags = FlagsOf(move[j].Kind);
                if (flags == CinematicStepFlags.Normal || flags == CinematicStepFlags.Countered
                    || flags == CinematicStepFlags.ShowOff)
                {
                    if (lastMove && lastHit)
                        flags |= CinematicStepFlags.FinalHit;
                }
                else if (flags == CinematicStepFlags.SuperMove && lastHit)
                {
                    flags |= lastMove ? CinematicStepFlags.SuperEndsFight : CinematicStepFlags.SuperEndsMove;
                    flags |= CinematicStepFlags.SuperMoveEnd;
                }
                bool even = i % 2 == 0;
                Steps.Add(new CinematicStep(even ? first : second, even ? second : first, flags, progress, setup, move[j]));
                progress += step;
            }
        }
    }

    static CinematicStepFlags FlagsOf(RoundHitKind kind)
    {
        switch (kind)
        {
            case RoundHitKind.Special:
                return CinematicStepFlags.Special;
            case RoundHitKind.SuperMove:
                return CinematicStepFlags.SuperMove;
            case RoundHitKind.Countered:
                return CinematicStepFlags.Countered;
            case RoundHitKind.ShowOff:
                return CinematicStepFlags.ShowOff;
            default:
                return CinematicStepFlags.Normal;
        }
    }
}
