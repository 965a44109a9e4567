using NerraEngine;

// The ball mini-game's regular round in the player (nerra-sampledata --script-class SampleBallRound): as
// SampleBallGame, for a player past the first two plays, with the engine's generator seeded when the round
// starts (the character's idle moves reseed it by the clock, so the waves differ when a move is drawn between).
public class SampleBallRound : SampleBallGame
{
    public const int Seed = 321;

    protected override int ProgressLevel
    {
        get { return 3; }
    }

    protected override void RoundStarted()
    {
        NerraEngine.Random.seed = Seed;
    }
}
