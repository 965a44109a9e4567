using System;
using System.Collections.Generic;
using System.Globalization;

// A journey mission the player works on, with its difficulty and progress.
public class ActiveMission : IComparable<ActiveMission>
{
    public const string KindText = "mission";

    public SpecificMission mission;
    public int progress;
    public int goal;
    public SpecificMission.MissionDificulty difficulty;
    public int difficultyValue1;
    public int difficultyValue2;
    // The 1-based row of the missions panel the mission is shown in.
    public int slot;

    // Takes the mission of that id from the game data's list, the last one when several have it, with its
    // two values for the difficulty; without one the mission stays null and the values 0.
    public ActiveMission(int missionId, SpecificMission.MissionDificulty difficulty, int progress, int goal)
    {
        foreach (SpecificMission candidate in CharacterDatabase.SpecificMissions)
        {
            if (candidate.Id == missionId)
            {
                mission = candidate;
                difficultyValue1 = CharacterDatabase.MissionValuesB[difficulty];
                difficultyValue2 = CharacterDatabase.MissionValuesA[difficulty];
            }
        }
        this.difficulty = difficulty;
        this.progress = progress;
        this.goal = goal;
    }

    public SpecificMission Mission
    {
        get { return mission; }
        set { mission = value; }
    }

    public int Progress
    {
        get { return progress; }
        set { progress = value; }
    }

    public int Goal
    {
        get { return goal; }
        set { goal = value; }
    }

    public SpecificMission.MissionDificulty Difficulty
    {
        get { return difficulty; }
        set { difficulty = value; }
    }

    public int DifficultyValue1
    {
        get { return difficultyValue1; }
        set { difficultyValue1 = value; }
    }

    public int DifficultyValue2
    {
        get { return difficultyValue2; }
        set { difficultyValue2 = value; }
    }

    public void Complete()
    {
        progress = goal;
    }

    public virtual string GetIdText()
    {
        return mission != null ? mission.Id.ToString(CultureInfo.InvariantCulture) : string.Empty;
    }

    public virtual string GetKindText()
    {
        return KindText;
    }

    public virtual bool IsAvailable()
    {
        return true;
    }

    // Missions sort by difficulty.
    public virtual int CompareTo(ActiveMission other)
    {
        return difficulty.CompareTo(other.difficulty);
    }
}

// The player's rank points, the bracket they are in and the steps within it. Points per step come from
// the game data's steps per rank (PointsPerStep; below 1 counts as 1); a bracket whose two thresholds are
// equal has no steps.
public class RankData
{
    public RankBracket[] cachedBracket;
    public int cachedPoints;
    public int points;
    public int pendingSteps;
    // The steps of a gain the menu hub has not presented yet; the journey's claims take the pending steps.
    public int pendingGain;

    // The journey's first entry (a kind number and a count) and the amount of its reward; nothing in the
    // profile's answer fills them yet.
    public Entry FirstEntry = new Entry(0, 0);
    public int RewardAmount;

    public class Entry
    {
        public int Kind;
        public int Count;

        public Entry(int kind, int count)
        {
            Kind = kind;
            Count = count;
        }
    }

    public RankData(int points, int pendingSteps)
    {
        this.points = points;
        this.pendingSteps = pendingSteps;
        pendingGain = pendingSteps;
        cachedPoints = -1;
    }

    public int Points
    {
        get { return points; }
        set { points = value; }
    }

    // Steps set from outside are new: the hub presents them as a gain too.
    public int PendingSteps
    {
        get { return pendingSteps; }
        set
        {
            pendingSteps = value;
            pendingGain = value;
        }
    }

    public int PendingGain
    {
        get { return pendingGain; }
        set { pendingGain = value; }
    }

    static int StepsPerRank
    {
        get { return Math.Max(1, CharacterDatabase.PointsPerStep); }
    }

    // The current and next bracket of the points, computed again whenever the points changed.
    public RankBracket[] GetBracket()
    {
        if (cachedPoints != points)
        {
            cachedPoints = points;
            KeyValuePair<RankBracket, RankBracket> pair = RankBracket.GetBrackets(points);
            cachedBracket = new[] { pair.Key, pair.Value };
        }
        return cachedBracket;
    }

    public RankBracket GetCurrentRank()
    {
        return GetBracket()[0];
    }

    public int GetPointsIntoRank()
    {
        return points - GetBracket()[0].Threshold;
    }

    public int GetRankSpan()
    {
        RankBracket[] bracket = GetBracket();
        return bracket[1].Threshold - bracket[0].Threshold;
    }

    public int GetPointsPerStep()
    {
        int span = GetRankSpan();
        int perStep = span / StepsPerRank;
        return perStep == 0 ? span : perStep;
    }

    public int GetPointsIntoStep()
    {
        int perStep = GetPointsPerStep();
        return perStep == 0 ? 0 : GetPointsIntoRank() % perStep;
    }

    // The step within the rank counted from the bracket's step base: base + 3 - steps left + 1.
    public int GetStepNumber()
    {
        int perStep = GetPointsPerStep();
        int remaining = GetRankSpan() - GetPointsIntoRank();
        int stepsLeft = perStep == 0 ? 0 : (int)Math.Ceiling((double)remaining / perStep);
        return GetCurrentRank().GetStepValue() + 3 - stepsLeft + 1;
    }

    // Adds the points: 0 within the step, 1 when a step boundary is reached, 2 when a rank boundary is;
    // the change of the step number goes to the pending steps.
    public int AddPoints(int delta)
    {
        int before = GetStepNumber();
        if (GetPointsIntoRank() + delta < GetRankSpan())
        {
            int result = GetPointsIntoStep() + delta >= GetPointsPerStep() ? 1 : 0;
            points += delta;
            AddSteps(GetStepNumber() - before);
            return result;
        }
        points += delta;
        AddSteps(GetStepNumber() - before);
        return 2;
    }

    void AddSteps(int steps)
    {
        pendingSteps += steps;
        pendingGain += steps;
    }

    public void AddPendingStep()
    {
        AddSteps(1);
    }

    public void ConsumePendingStep()
    {
        pendingSteps = Math.Max(0, pendingSteps - 1);
    }

    // The league name at the first tier of a rank, of the current user's rank; the step title otherwise.
    public string GetRankTitle()
    {
        if (GetCurrentRank().Tier == 0)
            return RankBracket.GetLeagueName(UserManager.CurrentUser.rank.GetCurrentRank().Cycle);
        return GetStepTitle();
    }

    // The belt of the step; empty without belts.
    public string GetStepTitle()
    {
        BeltRank[] titles = CharacterDatabase.GetBelts();
        if (titles.Length == 0)
            return string.Empty;
        int index = GetStepNumber() / StepsPerRank % titles.Length;
        if (index < 0)
            index += titles.Length;
        return titles[index].Name;
    }
}

// A player's statistics: three counts and counts per style.
public class GameStatsProfile
{
    public Dictionary<RockPaperScissors, int> countsByKind;
    public int value1;
    public int value2;
    public int value3;

    // Without counts per style, the three styles with 0.
    public GameStatsProfile(int value1, int value2, int value3, Dictionary<RockPaperScissors, int> countsByKind)
    {
        this.value1 = value1;
        this.value2 = value2;
        this.value3 = value3;
        if (countsByKind == null)
        {
            countsByKind = new Dictionary<RockPaperScissors, int>();
            countsByKind.Add(RockPaperScissors.Style1, 0);
            countsByKind.Add(RockPaperScissors.Style2, 0);
            countsByKind.Add(RockPaperScissors.Style3, 0);
        }
        this.countsByKind = countsByKind;
    }

    public int FirstCount
    {
        get { return value1; }
        set { value1 = value; }
    }

    public int SecondCount
    {
        get { return value2; }
        set { value2 = value; }
    }

    public int ThirdCount
    {
        get { return value3; }
        set { value3 = value; }
    }

    public Dictionary<RockPaperScissors, int> StyleCounts
    {
        get { return countsByKind; }
        set { countsByKind = value; }
    }

    // Until when a cached copy of another player's profile may be shown (local time).
    public DateTime Expiry { get; set; }
}
