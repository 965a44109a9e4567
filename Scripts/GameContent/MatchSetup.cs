using System.Collections.Generic;

// The set-up of one match: the two sides rated against each other, the arena drawn at random and the
// simulated fight. swapFlag is whether the first side wins, orderFlag whether it makes the first move.
public class MatchSetup
{
    // Draws below 0 and from the table's count up pick a side's own arena: 5 in N + 10 each.
    public const int OwnArenaDraws = 5;

    public string arena;
    public RoundSide firstSide;
    public RoundSide secondSide;
    public List<List<RoundHit>> fightPlan;
    public bool swapFlag;
    public bool orderFlag;

    // Draws, in order: r for the arena, k when r names a random character, then the simulation's.
    public MatchSetup(RoundSide firstSide, RoundSide secondSide, bool swapFlag, bool orderFlag)
    {
        this.swapFlag = swapFlag;
        this.firstSide = firstSide;
        this.secondSide = secondSide;
        if (secondSide.TotalPoints != 0)
        {
            this.orderFlag = orderFlag;
            if (orderFlag)
            {
                firstSide.SetSpecialHitCount(secondSide.TotalPoints);
                secondSide.SetSpecialHitCount(firstSide.TotalPoints);
            }
            else
            {
                secondSide.SetSpecialHitCount(firstSide.TotalPoints);
                firstSide.SetSpecialHitCount(secondSide.TotalPoints);
            }
        }
        else
        {
            this.orderFlag = true;
        }

        Dictionary<CharacterType, CharacterData> characters = CharacterDatabase.Get();
        int count = characters.Count;
        int r = CharacterRoundLogic.Range(-OwnArenaDraws, count + OwnArenaDraws);
        if (r < 0)
            arena = ArenaOf(swapFlag ? secondSide : firstSide);
        else if (r >= count)
            arena = ArenaOf(swapFlag ? firstSide : secondSide);
        else
            arena = characters[(CharacterType)(CharacterRoundLogic.Range(0, count) + 1)].SceneName;

        fightPlan = CharacterRoundLogic.SimulateRound(firstSide, secondSide, this.orderFlag, swapFlag);
    }

    static string ArenaOf(RoundSide side)
    {
        return side.Information.characterData.SceneName;
    }

    public string SceneName
    {
        get { return arena; }
    }

    public RoundSide SideA
    {
        get { return firstSide; }
    }

    public RoundSide SideB
    {
        get { return secondSide; }
    }

    public List<List<RoundHit>> Moves
    {
        get { return fightPlan; }
    }

    public bool AWins
    {
        get { return swapFlag; }
    }

    public bool AStarts
    {
        get { return orderFlag; }
    }
}
