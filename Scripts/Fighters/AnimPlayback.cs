using System;
using NerraEngine;

// One play of an animation on a character: a fixed list of steps built at the start, run every frame by the
// updater until one says stop (the end), then the rest keep running until the queued state has faded out.
public class AnimPlayback
{
    static readonly Delegate[] NoSteps = new Delegate[0];

    public Anim Animation;
    public AnimationState State;
    // The chain's invocation list as it stands: each member a Func<bool>.
    public Delegate[] Steps;
    public Func<bool> EndStep;
    public Func<bool> Chain;
    public Action Updater;
    public Character Owner;
    public int NextEvent;
    public float CurrentFrame;
    public bool Ended;
    public float EndFrame;
    public int Loops;
    public float Speed;

    // Whether the play still runs: from its start until its updater has seen the state fade out. A play
    // that no longer runs may be begun again for another play of the same kind of animation.
    public bool Running;
    // The play's stop action (the character's pending callback), made once.
    public readonly Action StopAction;

    readonly Func<bool> fireDueEvents;
    readonly Func<bool> updateEveryFrameEvents;
    readonly Func<bool> checkEnd;
    // The chains and their steps (with and without the end step) by the kind of start (which of the three
    // steps it has), kept: combining the same steps again gives the same chain.
    Func<bool> keptChainStart, keptNoEndCheck, keptChain, keptDroppedChain;
    readonly Func<bool>[] keptChains = new Func<bool>[8];
    readonly Func<bool>[] keptDroppedChains = new Func<bool>[8];
    readonly Delegate[][] keptStepLists = new Delegate[8][];
    readonly Delegate[][] keptDroppedStepLists = new Delegate[8][];
    Delegate[] keptSteps, keptDroppedSteps;

    // The state is the queued copy made for this play; chainStart and noEndCheck are the cached always-true
    // steps (the chain's first member, the end check of a mode without one).
    public AnimPlayback(Character owner, Anim animation, AnimationState state, Func<bool> chainStart, Func<bool> noEndCheck)
    {
        fireDueEvents = FireDueEvents;
        updateEveryFrameEvents = UpdateEveryFrameEvents;
        checkEnd = CheckEnd;
        StopAction = Stop;
        Updater = Update;
        Begin(owner, animation, state, chainStart, noEndCheck);
    }

    // Starts the play anew, as a new play of the animation would start.
    public void Begin(Character owner, Anim animation, AnimationState state, Func<bool> chainStart, Func<bool> noEndCheck)
    {
        Owner = owner;
        Animation = animation;
        State = state;
        NextEvent = 0;
        CurrentFrame = 0.0f;
        Loops = 0;
        Running = true;
        float blend = Mathf.ClampUnit((float)animation.GetParam(AnimEventKeys.SpeedBlend));
        Speed = Mathf.Lerp((float)animation.GetParam(AnimSpeedKeys.MinSpeed),
            (float)animation.GetParam(AnimSpeedKeys.MaxSpeed), blend);
        float frames = state.length * state.clip.frameRate;
        switch (animation.PlayMode)
        {
        case 0:
            state.wrapMode = WrapMode.ClampForever;
            EndFrame = frames - animation.BlendOutFrames;
            break;
        case 1:
            state.wrapMode = WrapMode.Loop;
            EndFrame = frames;
            break;
        default:
            state.wrapMode = WrapMode.ClampForever;
            EndFrame = frames;
            break;
        }
        Ended = false;
        bool events = animation.Events.Count > 0;
        if (events)
        {
            for (int i = animation.Events.Count - 1; i >= 0; --i)
            {
                AnimEvent timed = animation.Events[i].Event;
                foreach (string key in AnimEventKeys.All)
                    timed.SetParam(key, animation.GetParam(key));
            }
        }
        bool spans = animation.EveryFrameEvents.Count > 0 && animation.PlayMode != 3;
        if (spans)
        {
            foreach (EveryFrameAnimEvent span in animation.EveryFrameEvents)
            {
                if (span.EndFrame == 0.0f)
                    span.EndFrame = EndFrame;
                span.Started = false;
            }
        }
        bool endCheck = animation.PlayMode != 3;
        EndStep = endCheck ? checkEnd : noEndCheck;
        int shape = (events ? 1 : 0) | (spans ? 2 : 0) | (endCheck ? 4 : 0);
        if (!ReferenceEquals(chainStart, keptChainStart) || !ReferenceEquals(noEndCheck, keptNoEndCheck))
        {
            Array.Clear(keptStepLists, 0, keptStepLists.Length);
            keptChainStart = chainStart;
            keptNoEndCheck = noEndCheck;
        }
        if (keptStepLists[shape] == null)
        {
            Func<bool> chain = chainStart;
            if (events)
                chain += fireDueEvents;
            if (spans)
                chain += updateEveryFrameEvents;
            if (endCheck)
                chain += EndStep;
            keptChains[shape] = chain;
            keptStepLists[shape] = StepsOf(chain);
            keptDroppedChains[shape] = chain - EndStep;
            keptDroppedStepLists[shape] = StepsOf(keptDroppedChains[shape]);
        }
        keptChain = keptChains[shape];
        keptSteps = keptStepLists[shape];
        keptDroppedChain = keptDroppedChains[shape];
        keptDroppedSteps = keptDroppedStepLists[shape];
        Chain = keptChain;
        Steps = keptSteps;
    }

    static Delegate[] StepsOf(Func<bool> chain)
    {
        return chain == null ? NoSteps : chain.GetInvocationList();
    }

    bool FireDueEvents()
    {
        while (NextEvent < Animation.Events.Count && CurrentFrame >= Animation.Events[NextEvent].Frame)
        {
            Animation.Events[NextEvent].Event.TriggerAfter(Owner, Animation, 0.0f);
            NextEvent += 1;
        }
        return true;
    }

    // Events whose span holds the frame strictly; one answering false ends a running play.
    bool UpdateEveryFrameEvents()
    {
        foreach (EveryFrameAnimEvent span in Animation.EveryFrameEvents)
        {
            if (!(span.StartFrame < CurrentFrame && CurrentFrame < span.EndFrame))
                continue;
            if (!span.Started)
            {
                span.OnStart(Owner, Animation);
                span.Started = true;
            }
            float progress = (CurrentFrame - span.StartFrame) / (span.EndFrame - span.StartFrame);
            if (!span.Update(Owner, Animation, progress, Ended))
                return Ended;
        }
        return true;
    }

    bool CheckEnd()
    {
        if (CurrentFrame < EndFrame)
            return true;
        if (Animation.PlayMode == 1)
        {
            Loops += 1;
            NextEvent = 0;
            return true;
        }
        return false;
    }

    void Update()
    {
        if (State == null)
        {
            Owner.FrameUpdaters -= Updater;
            Running = false;
            return;
        }
        State.speed = Speed * GameSpeed.Factor;
        CurrentFrame = (State.time - Loops * State.length) * State.clip.frameRate;
        foreach (Delegate step in Steps)
        {
            if (!((Func<bool>)step)())
            {
                End();
                return;
            }
        }
    }

    // The natural end: the blend-out carried to the next play (none after mode 2), a follow-up, then an idle
    // move when the follow-up started nothing. A follow-up that fails to start (a clip the fighter lacks) still
    // ends the play once, finished and stopped, before its error is raised.
    void End()
    {
        Owner.PendingCallback = null;
        Owner.CrossFadeSeconds = Animation.PlayMode == 2 ? 0.0f : Animation.BlendOutFrames / State.clip.frameRate;
        DropEndStep();
        try
        {
            Animation.PlayRandomFollowUp(Owner);
        }
        finally
        {
            Animation.Finish();
            Animation.Stop(false);
            Owner.PlayRandomWeightedMove();
        }
    }

    void DropEndStep()
    {
        if (ReferenceEquals(Chain, keptChain))
        {
            Chain = keptDroppedChain;
            Steps = keptDroppedSteps;
        }
        else
        {
            Chain -= EndStep;
            Steps = StepsOf(Chain);
        }
        Ended = true;
    }

    // The character's stop action for this play: no follow-up and no idle move.
    public void Stop()
    {
        Owner.PendingCallback = null;
        if (State == null)
            return;
        Owner.CrossFadeSeconds = Animation.BlendOutFrames / State.clip.frameRate;
        Animation.Finish();
        Animation.Stop(true);
        DropEndStep();
    }
}
