using System;
using System.Collections.Generic;
using NerraEngine;

// An idle-move candidate: an animation type and its weight (in a character's list, the running sum of the
// weights up to and including this entry).
public class WeightedMove
{
    public int Id;
    public int Weight;

    public WeightedMove(int id, int weight)
    {
        Id = id;
        Weight = weight;
    }
}

// The fighter on stage, on the root of a character model; spawned from the characters pool, which resets it
// when it comes back.
public class Character : MonoBehaviour
{
    public List<WeightedMove> Moves;
    // Stops the animation being played; run and cleared by a reset.
    public Action PendingCallback;
    // With every animation a play starts.
    public Action<IAnim> AnimationStarted;
    public CharacterInformation Information;
    public float CrossFadeSeconds;
    // The model's body transforms by index; any other index is the character's own transform.
    public Transform BodyTransform0;
    public Transform BodyTransform1;
    public Transform BodyTransform6;
    public Transform BodyTransform2;
    public Transform BodyTransform3;
    public Transform BodyTransform4;
    public Transform BodyTransform5;
    public Transform BodyTransform7;
    Transform cachedTransform;

    void Awake()
    {
        ResetState();
    }

    // Back to the state of a fresh character: the one idle move (type 1), no callbacks, no owner (scale 1).
    public void ResetState()
    {
        Moves = new List<WeightedMove> { new WeightedMove(1, 90) };
        AnimationStarted = null;
        SetInformation(null);
        if (PendingCallback != null)
            PendingCallback();
        PendingCallback = null;
        CrossFadeSeconds = 0.0f;
    }

    public void SetInformation(CharacterInformation information)
    {
        Information = information;
        transform.localScale = Vector3.one;
    }

    public Transform CachedTransform
    {
        get
        {
            if (cachedTransform == null)
                cachedTransform = transform;
            return cachedTransform;
        }
    }

    public Transform GetBodyTransform(int index)
    {
        switch (index)
        {
            case 0: return BodyTransform0;
            case 1: return BodyTransform1;
            case 2: return BodyTransform2;
            case 3: return BodyTransform3;
            case 4: return BodyTransform4;
            case 5: return BodyTransform5;
            case 6: return BodyTransform6;
            case 7: return BodyTransform7;
            default: return CachedTransform;
        }
    }
}
