using System;
using System.Collections.Generic;
using NerraEngine;

// The challenge block of the game selection screen. Here: the model of one entry of the challenge list.
public partial class GameSelectionChallenges : MonoBehaviour
{
    // One entry of the challenge list: the wrapped challenge, its list's adapter, the selected and loading
    // flags and the loading of the opponent's game statistics. Owner and challenge are taken as set.
    public class ChallengeObject : IComparable<ChallengeObject>
    {
        Action<bool> selectedChanged;
        Action<ChallengeObject> challengeReplaced;
        Action<ChallengeObject, Action> removalRequested;
        Action<bool> loadingChanged;
        Action<DownloadResult, GameStatsProfile> opponentProfileLoaded;
        ChallengeListAdapter owner;
        Challenge challenge;
        bool selected;
        bool loading;

        public ChallengeObject(Challenge challenge, ChallengeListAdapter owner)
        {
            this.challenge = challenge;
            this.owner = owner;
        }

        // Raised by SetSelected with the new value.
        public event Action<bool> SelectedChanged
        {
            add { selectedChanged += value; }
            remove { selectedChanged -= value; }
        }

        // Raised by ReplaceChallenge with a copy of the entry as it was (old challenge, owner, selected).
        public event Action<ChallengeObject> ChallengeReplaced
        {
            add { challengeReplaced += value; }
            remove { challengeReplaced -= value; }
        }

        // Raised by RequestRemoval with the entry and the action that removes it.
        public event Action<ChallengeObject, Action> RemovalRequested
        {
            add { removalRequested += value; }
            remove { removalRequested -= value; }
        }

        public event Action<bool> LoadingChanged
        {
            add { loadingChanged += value; }
            remove { loadingChanged -= value; }
        }

        // Raised when the opponent's statistics arrive, loading already false.
        public event Action<DownloadResult, GameStatsProfile> OpponentProfileLoaded
        {
            add { opponentProfileLoaded += value; }
            remove { opponentProfileLoaded -= value; }
        }

        public Challenge GetChallenge()
        {
            return challenge;
        }

        public void SetChallenge(Challenge value)
        {
            challenge = value;
        }

        public ChallengeListAdapter GetOwner()
        {
            return owner;
        }

        public void SetOwner(ChallengeListAdapter value)
        {
            owner = value;
        }

        public bool IsSelected()
        {
            return selected;
        }

        public void SetSelected(bool value)
        {
            selected = value;
            GameUtils.InvokeIfSet(selectedChanged, value);
        }

        public bool IsLoading()
        {
            return loading;
        }

        public void SetLoading(bool value)
        {
            loading = value;
            GameUtils.InvokeIfSet(loadingChanged, value);
        }

        // The copy of the old state is made only when someone listens.
        public void ReplaceChallenge(Challenge replacement)
        {
            Action<ChallengeObject> handler = challengeReplaced;
            if (handler == null)
            {
                challenge = replacement;
                return;
            }
            ChallengeObject before = new ChallengeObject(challenge, owner);
            before.selected = selected;
            challenge = replacement;
            handler(before);
        }

        // The listeners decide when the entry goes (they get the removal to run); with none it goes now.
        public void RequestRemoval()
        {
            Action<ChallengeObject, Action> handler = removalRequested;
            if (handler != null)
                handler(this, RemoveNow);
            else
                RemoveNow();
        }

        public void RemoveNow()
        {
            owner.GetItems().Remove(this);
            owner.Refresh();
        }

        // Through the challenge manager in use (the tutorial's while the player is in the tutorial).
        public void LoadOpponentProfile()
        {
            SetLoading(true);
            ChallengeManager.Current.GetStatsProfile(challenge.Participant, OnOpponentProfile);
        }

        void OnOpponentProfile(DownloadResult result, GameStatsProfile profile)
        {
            SetLoading(false);
            GameUtils.InvokeIfSet(opponentProfileLoaded, result, profile);
        }

        // One entry per challenge, in their order, all with the owner.
        public static List<ChallengeObject> CreateList(List<Challenge> challenges, ChallengeListAdapter owner)
        {
            List<ChallengeObject> list = new List<ChallengeObject>(challenges.Count);
            foreach (Challenge c in challenges)
                list.Add(new ChallengeObject(c, owner));
            return list;
        }

        // By the challenges' own order; an entry without a challenge raises NullReferenceException.
        public int CompareTo(ChallengeObject other)
        {
            return challenge.CompareTo(other.challenge);
        }

        public override string ToString()
        {
            return challenge.ToString();
        }
    }
}
