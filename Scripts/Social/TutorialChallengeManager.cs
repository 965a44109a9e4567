using System;
using System.Collections.Generic;
using Vintar.Common;

// The challenge manager while the player goes through the tutorial: the tutorial's own challenge is answered
// here with scripted data that follows the user's tutorial step, the fight included, without the server;
// every other challenge goes through the plain manager. The one instance is ChallengeManager.TutorialManager.
public partial class TutorialChallengeManager : ChallengeManager
{
    public const string TutorialChallengeId = "builtin-challenge";
    // The user id of the scripted opponent.
    public const string TutorialOpponentId = "tutorial-opponent";
    public const int TutorialOpponentNumber = 640;
    // The statistics of the scripted opponent by step: the third value at step 1, at step 2, later.
    public const int StepOneWins = 0;
    public const int StepTwoWins = 15;
    public const int LaterWins = 25;
    // The player's super move against the scripted opponent, a share of the player's strength.
    public const double SuperMoveShare = 0.07;

    // The character kinds in declaration order; the kind before a kind in the cycle is the one it beats.
    public static readonly List<RockPaperScissors> CharacterTypeCycle =
        new List<RockPaperScissors>((RockPaperScissors[])Enum.GetValues(typeof(RockPaperScissors)));

    // Which scripted challenge the list of step 2 shows: 0 before the player answered, then 1, 2 and 3 as
    // the list is loaded again.
    public static int StepTwoProgress;

    List<Challenge> scripted;
    // The value last given to AnswerChallenge for the tutorial's challenge.
    public int Bonus;

    public TutorialChallengeManager()
    {
        StepTwoProgress = 0;
    }

    // Five challenges against the scripted opponent, of statuses 2, 2, 3, 4 and 2; made on first use.
    public List<Challenge> Scripted
    {
        get
        {
            if (scripted == null)
            {
                scripted = new List<Challenge>();
                foreach (ChallengeStatus status in new[]
                         { ChallengeStatus.Two, ChallengeStatus.Two, ChallengeStatus.Three, ChallengeStatus.Four, ChallengeStatus.Two })
                {
                    ChallengeOpponent opponent = new ChallengeOpponent(TutorialOpponentId,
                        LocalizedText.Get(TextId.TutorialOpponentName), TutorialOpponentNumber);
                    scripted.Add(new Challenge(TutorialChallengeId, status, opponent, new List<ChallengeEntry>(), null));
                }
            }
            return scripted;
        }
    }

    // The user's tutorial step; 0 without a user.
    static int Step
    {
        get { return UserManager.CurrentUser != null ? UserManager.CurrentUser.progressLevel : 0; }
    }

    static bool IsTutorial(Challenge challenge)
    {
        return challenge != null && challenge.Id == TutorialChallengeId;
    }

    public override void GetStatsProfile(ChallengeOpponent opponent, Action<DownloadResult, GameStatsProfile> callback)
    {
        if (opponent == null || opponent.UserId != TutorialOpponentId)
        {
            base.GetStatsProfile(opponent, callback);
            return;
        }
        int step = Step;
        int wins = step == 1 ? StepOneWins : step == 2 ? StepTwoWins : LaterWins;
        GameUtils.InvokeIfSet(callback, DownloadResult.Success, new GameStatsProfile(0, 0, wins, null));
    }

    // The scripted fight: the current character at its power plus the bonus against a character of the kind
    // it beats at level 1 with half the bonus; the player's super move comes after step 1. The reward is the
    // game data's for the step.
    public override void LoadFightSetup(Challenge challenge, Action<Challenge, RewardData, DownloadResult> callback)
    {
        if (!IsTutorial(challenge))
        {
            base.LoadFightSetup(challenge, callback);
            return;
        }
        int step = Step;
        CharacterInformation current = CharacterSelection.Current;
        CharacterInformation rival = new CharacterInformation();
        rival.characterData = BeatenCharacterData(current.characterData);
        rival.levelEntry = LevelRecord(1);
        RoundSide opponent = new RoundSide(rival, 0, Math.Max(1, rival.GetTotalPower() + Bonus / 2), 0);
        opponent.SuperMoves.Clear();

        int strength = current.GetTotalPower() + Bonus;
        RoundSide player;
        if (step == 1)
        {
            player = new RoundSide(current, 0, strength, 0);
            player.SuperMoves.Clear();
        }
        else
        {
            player = new RoundSide(current, (int)(strength * SuperMoveShare), strength, 0);
        }

        RewardData reward = null;
        if (CharacterDatabase.Rewards != null)
            CharacterDatabase.Rewards.TryGetValue(step, out reward);
        Cinematic fight = new Cinematic(new MatchSetup(player, opponent, true, true));
        CurrentChallenge = challenge;
        challenge.Cinematic = fight;
        ProgressNotices.RaiseRewardReceived(reward);
        GameUtils.InvokeIfSet(callback, challenge, reward, DownloadResult.Success);
    }

    public override void OpenChallenge(Challenge challenge, Action<Challenge, DownloadResult> callback)
    {
        if (!IsTutorial(challenge))
        {
            base.OpenChallenge(challenge, callback);
            return;
        }
        CurrentChallenge = challenge;
        GameUtils.InvokeIfSet(callback, challenge, DownloadResult.Success);
    }

    public override void FinishCurrentChallenge(Action<DownloadResult> callback)
    {
        if (!IsTutorial(CurrentChallenge))
        {
            base.FinishCurrentChallenge(callback);
            return;
        }
        GameUtils.InvokeIfSet(callback, DownloadResult.Success);
    }

    // The answered challenge of the step: 4 at step 1, 3 at step 2 (the step-2 list moves on), 4 at step 3;
    // no answer at other steps.
    public override void AnswerChallenge(Challenge challenge, int value, Action<DownloadResult, Challenge> callback)
    {
        if (!IsTutorial(challenge))
        {
            base.AnswerChallenge(challenge, value, callback);
            return;
        }
        Bonus = value;
        ChallengeStatus status;
        switch (Step)
        {
            case 1:
                status = ChallengeStatus.Four;
                break;
            case 2:
                StepTwoProgress = 1;
                status = ChallengeStatus.Three;
                break;
            case 3:
                status = ChallengeStatus.Four;
                break;
            default:
                return;
        }
        GameUtils.InvokeIfSet(callback, DownloadResult.Success,
            new Challenge(TutorialChallengeId, status, challenge.Participant, challenge.Entries, null));
    }

    public override void ClearChallenges()
    {
        base.ClearChallenges();
        StepTwoProgress = 0;
    }

    // Step 1: the first scripted challenge alone; step 2: the scripted challenge of StepTwoProgress with the
    // current character against the kind it beats; later steps: the server's list, led at step 3 by the
    // scripted fifth challenge.
    public override void LoadChallenges(Action<Dictionary<ChallengeCategory, List<Challenge>>, DownloadResult> callback)
    {
        int step = Step;
        if (step == 1)
        {
            GameUtils.InvokeIfSet(callback, ScriptedMap(Scripted[0]), DownloadResult.Success);
            return;
        }
        if (step == 2)
        {
            int k;
            if (StepTwoProgress == 0)
            {
                k = 1;
            }
            else if (StepTwoProgress == 1)
            {
                k = 2;
                StepTwoProgress = 2;
            }
            else
            {
                k = 3;
                StepTwoProgress = 3;
            }
            Challenge template = Scripted[k];
            Challenge shown = new Challenge(template.Id, template.Status, template.Participant,
                new List<ChallengeEntry> { TutorialEntry() }, null);
            GameUtils.InvokeIfSet(callback, ScriptedMap(shown), DownloadResult.Success);
            return;
        }
        base.LoadChallenges(StepThreeLoadAnswer(callback));
    }

    // The character data of the first character, in the table's order, of the kind one place before the
    // data's kind in the cycle; null for data without a kind or when no character is of that kind.
    public static CharacterData BeatenCharacterData(CharacterData data)
    {
        if (data == null || data.Style == null)
            return null;
        int count = CharacterTypeCycle.Count;
        int index = CharacterTypeCycle.IndexOf(data.Style.Value);
        RockPaperScissors beaten = CharacterTypeCycle[(index - 1 + count) % count];
        foreach (CharacterData candidate in CharacterDatabase.Get().Values)
        {
            if (candidate.Style != null && candidate.Style.Value == beaten)
                return candidate;
        }
        return null;
    }

    // The current character against the character it beats, flagged.
    static ChallengeEntry TutorialEntry()
    {
        CharacterData beaten = BeatenCharacterData(CurrentCharacterData());
        return new ChallengeEntry(CurrentCharacterType(), beaten != null ? (int)beaten.Type : 0, true);
    }

    // An empty list for every category, the random one holding the challenge.
    static Dictionary<ChallengeCategory, List<Challenge>> ScriptedMap(Challenge challenge)
    {
        Dictionary<ChallengeCategory, List<Challenge>> map = new Dictionary<ChallengeCategory, List<Challenge>>();
        foreach (ChallengeCategory category in ChallengeCategory.All)
            map[category] = new List<Challenge>();
        map[ChallengeCategory.Second].Add(challenge);
        return map;
    }
}
