using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins.Flurry;

// The known missions and the ones that took over a slot since the screens last looked; both copies.
public class MissionChanges
{
    public readonly List<ActiveMission> Known;
    public readonly List<ActiveMission> Replacements;

    public MissionChanges(List<ActiveMission> known, List<ActiveMission> replacements)
    {
        Known = new List<ActiveMission>(known);
        Replacements = new List<ActiveMission>(replacements);
    }
}

// What happened since the screens last looked: a reward waiting to be shown and the mission slots that got a
// new mission. Each notice is handed out once. Main thread.
public static class ProgressNotices
{
    public const string TutorialFightEvent = "tutorial_fight_finished";
    public const string StrengthParameter = "strength";
    public const string TooFewMissionsText =
        "ProgressNotices: the tutorial missions need three known missions and three other mission definitions";
    public const int TutorialMissionTarget = 5;

    public static event Action<RewardData> RewardReceived;

    public static RewardData PendingReward;
    public static bool RewardTaken;
    public static List<ActiveMission> KnownMissions;
    public static List<ActiveMission> ReplacedMissions;
    public static bool ChangesTaken;

    static ProgressNotices()
    {
        RewardTaken = true;
        ChangesTaken = true;
        RewardReceived += OnRewardReceived;
        ActiveMissions.MissionsChanged += OnMissionsChanged;
        PendingReward = ZeroReward();
        KnownMissions = new List<ActiveMission>();
        ReplacedMissions = new List<ActiveMission>();
    }

    static RewardData ZeroReward()
    {
        return new RewardData(0, 0, 0);
    }

    public static void RaiseRewardReceived(RewardData reward)
    {
        GameUtils.InvokeIfSet(RewardReceived, reward);
    }

    public static void SetPendingReward(RewardData reward)
    {
        PendingReward = reward;
        RewardTaken = false;
    }

    // A copy of the pending reward once; null until a new one comes.
    public static RewardData TakePendingReward()
    {
        if (RewardTaken)
            return null;
        RewardTaken = true;
        return PendingReward != null ? PendingReward.Clone() : null;
    }

    // The pending reward's coins are in the balance now (the result counted them): what reads the reward later
    // finds none left to add.
    public static void MarkCoinsCounted()
    {
        if (PendingReward != null)
            PendingReward.secondValue = 0;
    }

    // The mission changes once; null until new ones come.
    public static MissionChanges TakeMissionChanges()
    {
        if (ChangesTaken)
            return null;
        ChangesTaken = true;
        return new MissionChanges(KnownMissions, ReplacedMissions);
    }

    public static void Reset()
    {
        PendingReward = ZeroReward();
        RewardTaken = true;
        ChangesTaken = true;
    }

    public static void ResetMissionLists()
    {
        KnownMissions = new List<ActiveMission>();
        ReplacedMissions = new List<ActiveMission>();
    }

    static void OnRewardReceived(RewardData reward)
    {
        if (reward != null)
            SetPendingReward(reward);
    }

    static int IdOf(ActiveMission mission)
    {
        return mission.mission != null ? mission.mission.Id : 0;
    }

    // The first list sets the baseline; later ones report the slots whose mission changed, the old mission
    // shown finished.
    static void OnMissionsChanged(List<ActiveMission> missions)
    {
        if (missions == null || missions.Count == 0)
            return;
        if (KnownMissions.Count == 0)
        {
            KnownMissions = new List<ActiveMission>(missions);
            return;
        }
        for (int i = 0; i < KnownMissions.Count; ++i)
        {
            ActiveMission replacement = ReplacedMissions.Find(m => m.difficulty == KnownMissions[i].difficulty);
            if (replacement != null)
                KnownMissions[i] = replacement;
        }
        ReplacedMissions = new List<ActiveMission>();
        for (int i = 0; i < KnownMissions.Count; ++i)
        {
            ActiveMission known = KnownMissions[i];
            ActiveMission update = missions.Find(m => m.difficulty == known.difficulty);
            if (update == null)
                continue;
            if (IdOf(update) == IdOf(known))
            {
                KnownMissions[i] = update;
            }
            else
            {
                known.progress = known.goal;
                ReplacedMissions.Add(update);
            }
        }
        if (ReplacedMissions.Count > 0)
            ChangesTaken = false;
    }

    // An ordinary challenge goes to the server and its answer's missions are announced; the tutorial's
    // challenge advances the tutorial step instead.
    public static void ReportChallengeFinished(Challenge challenge, Action<DownloadResult> callback)
    {
        ChallengeCompletion answer = new ChallengeCompletion(challenge, callback);
        if (challenge.Id != TutorialChallengeManager.TutorialChallengeId)
            DataParser.GetChallengeMissions(challenge, answer.OnMissions);
        else
            UserManager.IncrementStep(answer.OnStep);
    }

    // The tutorial's three missions of target 5 replace the first three known ones. Without three known
    // missions and three other definitions it changes nothing.
    public static void DealTutorialMissions()
    {
        List<ActiveMission> known = new List<ActiveMission>(KnownMissions);
        List<SpecificMission> others = new List<SpecificMission>();
        if (known.Count >= 3)
        {
            foreach (SpecificMission definition in CharacterDatabase.SpecificMissions)
            {
                bool taken = false;
                for (int i = 0; i < 3; ++i)
                    taken |= IdOf(known[i]) == definition.Id;
                if (!taken)
                    others.Add(definition);
            }
        }
        if (known.Count < 3 || others.Count < 3)
        {
            Debug.LogError(TooFewMissionsText);
            return;
        }
        ChangesTaken = false;
        CharacterDatabase.MissionValuesB = new Dictionary<SpecificMission.MissionDificulty, int>
        {
            { SpecificMission.MissionDificulty.Easy, 2 },
            { SpecificMission.MissionDificulty.Normal, 2 },
            { SpecificMission.MissionDificulty.Hard, 2 },
        };
        KnownMissions.Clear();
        for (int i = 0; i < 3; ++i)
            KnownMissions.Add(new ActiveMission(IdOf(known[i]), known[i].difficulty, 0, TutorialMissionTarget));
        List<ActiveMission> dealt = new List<ActiveMission>();
        for (int i = 0; i < 3; ++i)
            dealt.Add(new ActiveMission(others[i].Id, (SpecificMission.MissionDificulty)(i + 1), 0, TutorialMissionTarget));
        ActiveMissions.RaiseMissionsChanged(dealt);
    }
}

// The answer of a finished challenge: the missions of an ordinary one announced, the tutorial's step logged
// for steps 1 to 3; always reported.
sealed class ChallengeCompletion
{
    readonly Challenge challenge;
    readonly Action<DownloadResult> callback;

    public ChallengeCompletion(Challenge challenge, Action<DownloadResult> callback)
    {
        this.challenge = challenge;
        this.callback = callback;
    }

    public void OnMissions(DownloadResult result, List<ActiveMission> missions)
    {
        if (result == DownloadResult.Success)
            ActiveMissions.RaiseMissionsChanged(missions);
        GameUtils.InvokeIfSet(callback, result);
    }

    public void OnStep(DownloadResult result)
    {
        int step = UserManager.CurrentUser.progressLevel;
        if (result == DownloadResult.Success && step >= 1 && step <= 3)
        {
            int strength = challenge.Cinematic != null && challenge.Cinematic.SideA != null
                ? challenge.Cinematic.SideA.BasePoints : 0;
            FlurryPlugin.LogEvent(ProgressNotices.TutorialFightEvent, new Dictionary<string, string>
            {
                { ProgressNotices.StrengthParameter, strength.ToString(CultureInfo.InvariantCulture) },
            });
        }
        GameUtils.InvokeIfSet(callback, result);
    }
}
