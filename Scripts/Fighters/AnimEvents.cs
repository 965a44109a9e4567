using System;
using NerraEngine;

// Calls back into the game with a done-action; the event finishes when the done-action is called.
public class CallbackAnimEvent : AnimEvent
{
    public Action<Action> Callback;

    public CallbackAnimEvent(Action<Action> callback)
    {
        Callback = callback;
    }

    // The action runs and the event is done at once.
    public CallbackAnimEvent(Action action)
    {
        Callback = delegate(Action done)
        {
            if (action != null)
                action();
            done();
        };
    }

    public override AnimEvent Clone()
    {
        return new CallbackAnimEvent(Callback);
    }

    public override void Trigger(AnimEvent source)
    {
        if (Callback != null)
            Callback(Finish);
    }

    public override void TriggerOn(Character target, AnimEvent source)
    {
        Trigger(source);
    }
}

// Runs a camera move on its camera through the camera-move runner and finishes when the move completes.
public class RequestAndWaitAnimEvent : AnimEvent
{
    public CameraMove Request;
    public Camera Owner;

    public RequestAndWaitAnimEvent(Camera owner, CameraMove request)
    {
        Owner = owner;
        Request = request;
    }

    public override AnimEvent Clone()
    {
        return new RequestAndWaitAnimEvent(Owner, Request);
    }

    // Without a camera (none given, or destroyed) there is nothing to wait for: the event finishes at once.
    public override void Trigger(AnimEvent source)
    {
        if (Owner == null)
        {
            Finish();
            return;
        }
        Request.SetOnComplete(Finish);
        CameraMoveRunner.Play(Owner, Request);
    }

    public override void TriggerOn(Character target, AnimEvent source)
    {
        Trigger(null);
    }
}

// Plays a copy of another animation on a character. Chained, the copy takes over the source's callbacks, so
// whoever waits for the source waits for the copy's end; this event itself finishes at once.
public class SubAnimEvent : AnimEvent
{
    public IAnim Template;
    public Character Target;
    public bool Chained;

    public SubAnimEvent(Character target, IAnim template, bool chained)
    {
        Target = target;
        Template = template;
        Chained = chained;
    }

    public override AnimEvent Clone()
    {
        return new SubAnimEvent(Target, Template, Chained);
    }

    public override void Trigger(AnimEvent source)
    {
        Anim copy = (Anim)Template.Clone();
        // Chained, the copy takes over the source's callbacks; a source that has finished since this event took
        // them over at its start (an animation's last frame) holds none, and the copy takes them from this event.
        if (Chained)
        {
            bool sourceHolds = source != null && (source.Finished != null || source.Started != null);
            copy.TriggerAfter(Target, sourceHolds ? source : this, 0.0f);
        }
        else
            copy.TriggerOn(Target, source);
        Finish();
    }

    public override void TriggerOn(Character target, AnimEvent source)
    {
        Trigger(source);
    }
}

// Spawns an effect from the effect pool at one of a character's bones (8: its own transform): mode 1 at the
// bone's position plus the offset with the bone's rotation, under the character; any other mode under the
// bone, moved by the offset. Stopping ends the last spawned effect.
public class EffectAnimEvent : AnimEvent
{
    public string Prefab;
    public PooledEffect Spawned;
    public int Bone = 8;
    public int Mode;
    public Vector3 Offset;

    public EffectAnimEvent(int bone, string prefab, int mode)
    {
        Bone = bone;
        Prefab = prefab;
        Mode = mode;
    }

    public EffectAnimEvent(int bone, string prefab, Vector3 offset, int mode) : this(bone, prefab, mode)
    {
        Offset = offset;
    }

    public override AnimEvent Clone()
    {
        return new EffectAnimEvent(Bone, Prefab, Offset, Mode);
    }

    public override void Trigger(AnimEvent source)
    {
        Spawned = PoolRegistry.EffectPool.Spawn(Prefab, Vector3.zero, Quaternion.identity);
        Finish();
    }

    public override void TriggerOn(Character target, AnimEvent source)
    {
        Transform bone = target.GetBodyTransform(Bone);
        if (Mode == 1)
        {
            Spawned = PoolRegistry.EffectPool.Spawn(Prefab, bone.position + Offset, bone.rotation);
            Spawned.transform.parent = target.transform;
        }
        else
        {
            Spawned = PoolRegistry.EffectPool.Spawn(Prefab, bone.gameObject);
            Spawned.transform.localPosition = Spawned.transform.localPosition + Offset;
        }
        Finish();
    }

    public override void Stop(bool flag)
    {
        if (Spawned != null)
            Spawned.Stop(flag);
    }
}

// Spawns an effect under one of a character's bones and starts its countdown (a countdown effect's) with the
// event's value as its span.
public class AttachedEffectAnimEvent : AnimEvent
{
    public string Prefab;
    public PooledEffect Spawned;
    public int Bone = 8;
    public float Value;

    public AttachedEffectAnimEvent(int bone, string prefab, float value)
    {
        Bone = bone;
        Prefab = prefab;
        Value = value;
    }

    public override AnimEvent Clone()
    {
        return new AttachedEffectAnimEvent(Bone, Prefab, Value);
    }

    public override void Trigger(AnimEvent source)
    {
        Spawned = PoolRegistry.EffectPool.Spawn(Prefab, Vector3.zero, Quaternion.identity);
        Finish();
    }

    public override void TriggerOn(Character target, AnimEvent source)
    {
        Spawned = PoolRegistry.EffectPool.Spawn(Prefab, target.GetBodyTransform(Bone).gameObject);
        CountdownEffect countdown = Spawned as CountdownEffect;
        if (countdown != null)
            countdown.StartLifetime(Value);
        Finish();
    }

    public override void Stop(bool flag)
    {
        if (Spawned != null)
            Spawned.Stop(flag);
    }
}

// Slides the fighter forward by a distance over the span, easing in (quadratic); it moves even once the
// animation has ended.
public class MoveForwardEvent : EveryFrameAnimEvent
{
    public float Distance;
    public Vector3 From;
    public Vector3 To;

    public override EveryFrameAnimEvent Clone()
    {
        MoveForwardEvent copy = new MoveForwardEvent();
        copy.Distance = Distance;
        return CopySpanTo(copy);
    }

    public override void OnStart(Character character, Anim animation)
    {
        From = character.transform.position;
        To = From + character.transform.forward.normalized * Distance;
    }

    public override bool Update(Character character, Anim animation, float progress, bool ended)
    {
        float eased = Easing.Quadratic.EaseIn(progress);
        character.transform.position = Vector3.Lerp(From, To, eased);
        return true;
    }
}

// Steps the fighter in while shoving the opponent back along the opponent's own axis, easing in (quintic).
public class PushEvent : EveryFrameAnimEvent
{
    public Character Opponent;
    public float Distance;
    public Vector3 OpponentFrom;
    public Vector3 From;

    public void Set(Character opponent, float distance)
    {
        Opponent = opponent;
        Distance = distance;
    }

    public override EveryFrameAnimEvent Clone()
    {
        PushEvent copy = new PushEvent();
        copy.Set(Opponent, Distance);
        return CopySpanTo(copy);
    }

    public override void OnStart(Character character, Anim animation)
    {
        From = character.transform.position;
        OpponentFrom = Opponent.transform.position;
    }

    public override bool Update(Character character, Anim animation, float progress, bool ended)
    {
        if (ended)
            return true;
        float eased = Easing.Quintic.EaseIn(progress);
        float d = Mathf.Lerp(0.0f, Distance, eased);
        character.transform.position = From + character.transform.forward * d;
        Opponent.transform.position = OpponentFrom - Opponent.transform.forward * d;
        return true;
    }
}

// Walks the fighter toward the opponent at a speed of game time until their box colliders touch, closing the
// last gap exactly (or backing off an overlap); a missing opponent is logged once at start.
public class ApproachEvent : EveryFrameAnimEvent
{
    public const string NoOpponentLog = "ApproachEvent: no opponent to approach";

    public Character Opponent;
    public float Speed;
    public float OwnDepth;
    public float OpponentDepth;

    public override EveryFrameAnimEvent Clone()
    {
        ApproachEvent copy = new ApproachEvent();
        copy.Opponent = Opponent;
        copy.Speed = Speed;
        return CopySpanTo(copy);
    }

    static float Depth(Character character)
    {
        BoxCollider box = (BoxCollider)character.collider;
        return (box.size.z * 0.5f + box.center.z) * character.transform.localScale.z;
    }

    public override void OnStart(Character character, Anim animation)
    {
        if (Opponent == null)
        {
            Debug.LogWarning(NoOpponentLog);
            return;
        }
        OwnDepth = Depth(character);
        OpponentDepth = Depth(Opponent);
    }

    public override bool Update(Character character, Anim animation, float progress, bool ended)
    {
        if (ended || Opponent == null)
            return false;
        float step = Speed * GameSpeed.DeltaTime;
        Vector3 offset = Opponent.transform.position - character.transform.position;
        float gap = offset.magnitude - OpponentDepth - OwnDepth;
        Transform own = character.transform;
        if (step < gap && Vector3.Dot(offset.normalized, own.forward) > 0.0f)
        {
            own.position = own.position + own.forward * step;
            return true;
        }
        own.position = own.position + own.forward * gap;
        return false;
    }
}

// The shared ease-in curves of the every-frame events.
static class Easing
{
    public static readonly Vintar.Plugins.QuadraticEasing Quadratic = new Vintar.Plugins.QuadraticEasing();
    public static readonly Vintar.Plugins.QuinticEasing Quintic = new Vintar.Plugins.QuinticEasing();
}
