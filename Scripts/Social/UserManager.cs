using System;
using System.Collections.Generic;

// The signed-in player's profile and the users the game knows of itself.
public class UserManager
{
    // The user id of the tutorial's scripted opponent.
    public const string ReservedOpponentId = "tutorial-opponent";

    // The current user's profile; null before sign-in.
    public static UserInformation CurrentUser { get; set; }

    // A journey reward: an optional completion that Claim runs once.
    public class IJourneyReward
    {
        public Action Completion;

        public void Claim()
        {
            Action completion = Completion;
            Completion = null;
            GameUtils.InvokeIfSet(completion);
        }
    }

    // A reward of coins, as the server answers it.
    public class JourneyAmountReward : IJourneyReward
    {
        public int Amount;

        public JourneyAmountReward(int amount)
        {
            Amount = amount;
        }
    }
}

// The extended tutorial's state.
public class ExtendedTutorialManager
{
    // The ids of the tutorial steps the player has done, as the profile gives them.
    public static List<int> TutorialProgress;
}
