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

    public override void Trigger(AnimEvent source)
    {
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
        if (Chained)
            copy.TriggerAfter(Target, source, 0.0f);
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

// Spawns an effect under one of a character's bones and starts its countdown with the event's value.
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
        CountdownEffect.Begin(Spawned, Value);
        Finish();
    }

    public override void Stop(bool flag)
    {
        if (Spawned != null)
            Spawned.Stop(flag);
    }
}

// Every-frame events of the fighters (their motion over the span is the character player's, not built yet):
// they carry their parameter and span, and finish at once when started.
public abstract class SpanAnimEvent : EveryFrameAnimEvent
{
    public float Parameter;

    public override void Trigger(AnimEvent source)
    {
        Finish();
    }

    public override void TriggerOn(Character target, AnimEvent source)
    {
        Finish();
    }
}

// Walks the fighter up to the opponent at a rate.
public class ApproachEvent : SpanAnimEvent
{
    public override AnimEvent Clone()
    {
        ApproachEvent copy = new ApproachEvent();
        copy.Parameter = Parameter;
        return CopySpanTo(copy);
    }
}

// Moves the fighter forward by a distance over the span.
public class MoveForwardEvent : SpanAnimEvent
{
    public override AnimEvent Clone()
    {
        MoveForwardEvent copy = new MoveForwardEvent();
        copy.Parameter = Parameter;
        return CopySpanTo(copy);
    }
}
