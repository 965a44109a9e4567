using System.Collections.Generic;
using NerraEngine;

// The flight patterns of the ball game's waves; the ball owns what each does.
public enum FlightPattern
{
    Held = -10,
    Thrown = 0,
    ThrownHigh = 1,
    ThrownLow = 2,
    Pendulum = 3,
    Standing = 4,
    Hover = 5,
    FastThrow = 6,
    Bounce = 7,
    HoverHigh = 8,
    Hop = 9,
    Placed = 10,
}

// The ball mini-game screen: the touches the balls test, the lists the balls report to and the notices they
// send on hits. One is open at a time, reached through Instance.
public class BallMinigameUI : MenuScreen
{
    public enum BallType
    {
        Bomb = 0,
        BombLarge = 1,
        Regular = 10,
        FlyAway = 11,
        KnockAway = 12,
        Splitting = 13,
        Double = 15,
        DoubleLarge = 16,
        Special = 20,
        Plain = 21,
        SpecialOther = 22,
        Cloning = 23,
        PowerUp30 = 30,
        PowerUp31 = 31,
        PowerUp32 = 32,
        PowerUp34 = 34,
        PowerUp35 = 35,
        PowerUp36 = 36,
        CloningSpecial = 37,
        PowerUp41 = 41,
    }

    public const string DefaultBallPrefabName = "MinigameBall";
    public const string Type20Text = "BallMinigameUI: a type-20 ball was hit";

    public static BallMinigameUI Instance;

    // The current touches, null when there are none; previous positions are indexed alike, (0, 0) for none.
    public TouchSwipe[] touches;
    public Vector2[] previousTouchPositions = new Vector2[1];
    public string ballPrefabName = DefaultBallPrefabName;
    // Released balls are parented to the play area; the marker and the anchor place the fly-away.
    public GameObject playArea;
    public GameObject marker;
    public GameObject anchor;
    public List<BallType> missedTypes = new List<BallType>();
    public int missCounter;
    public List<PooledEffect> activeEffects = new List<PooledEffect>();
    public int hits;
    // Where hit balls fly to (the anchor's position when unset) and how fast.
    public GameObject flyAwayTarget;
    public float flyAwaySpeed = 2.0f;

    protected virtual void Awake()
    {
        Instance = this;
    }

    protected virtual void OnDestroy()
    {
        if (Instance == this)
            Instance = null;
    }

    public virtual void ShowHitLabel(int stage, int type)
    {
    }

    public virtual void NoteRegularHit()
    {
    }

    public virtual void AddHits(int count)
    {
        hits += count;
    }

    // The bomb's notice; the screen's own reaction to it (pushing the other balls away) is the screen's.
    public virtual int OnBombHit(MinigameBall bomb)
    {
        missCounter = 0;
        activeEffects.Clear();
        return bomb.Stage + 1;
    }

    public virtual void OnType1Hit()
    {
    }

    public virtual void OnType20Hit()
    {
        Debug.LogError(Type20Text);
    }

    public virtual void OnType22Hit()
    {
    }

    public virtual void ApplyPowerUp(int type)
    {
    }

    // The speed factor of a hit ball's fly-away; target gets its world end point.
    public virtual float GetFlyAwayTarget(out Vector3 target)
    {
        GameObject end = flyAwayTarget != null ? flyAwayTarget : anchor;
        target = end != null ? end.transform.position : Vector3.zero;
        return flyAwaySpeed;
    }
}
