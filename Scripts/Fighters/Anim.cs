using System;
using System.Collections.Generic;
using NerraEngine;

// The keys of every event's parameters: the blend between an animation's slowest and fastest speed.
public static class AnimEventKeys
{
    public const string SpeedBlend = "speedBlend";
    public static readonly string[] All = { SpeedBlend };
}

// The keys of an animation's playback-speed range.
public static class AnimSpeedKeys
{
    public const string MinSpeed = "minSpeed";
    public const string MaxSpeed = "maxSpeed";
}

// Something a fighter's animation (or a scripted fight) starts: on a character or without one, reporting its
// start and its end through two callbacks, stoppable, with a table of named parameters, cloned for each use.
public abstract class AnimEvent : ICloneable
{
    public const string MissingParamLog = "AnimEvent: no parameter \"";
    public const string MissingParamLogEnd = "\"";

    public Action Finished;
    public Action Started;
    public Dictionary<string, object> Params;

    // The default blend, boxed once (a boxed value never changes).
    static readonly object BoxedOne = 1.0f;

    protected AnimEvent()
    {
        Params = new Dictionary<string, object>();
        Params[AnimEventKeys.SpeedBlend] = BoxedOne;
    }

    object ICloneable.Clone()
    {
        return Clone();
    }

    public virtual void FireStarted()
    {
        if (Started != null)
            Started();
    }

    // Stops whatever the event started.
    public virtual void Stop(bool flag)
    {
    }

    // Invokes Finished once per setting of the callbacks, then clears both.
    public virtual void Finish()
    {
        if (Finished != null)
            Finished();
        Finished = null;
        Started = null;
    }

    // An independent copy, without callbacks.
    public abstract AnimEvent Clone();

    public abstract void TriggerOn(Character target, AnimEvent source);

    public abstract void Trigger(AnimEvent source);

    public void SetParam(string key, object value)
    {
        Params[key] = value;
    }

    // A missing key is logged as a warning and gives a new plain object.
    public object GetParam(string key)
    {
        object value;
        if (Params.TryGetValue(key, out value))
            return value;
        Debug.LogWarning(MissingParamLog + key + MissingParamLogEnd);
        return new object();
    }

    // Takes over the source's callbacks, reports its start at once and starts after the delay of game time
    // through the main-thread queue (a delay of 0: at the queue's next pass), on the target while it still
    // exists, without one otherwise.
    public void TriggerAfter(Character target, AnimEvent source, float delaySeconds)
    {
        Finished = source.Finished;
        Started = source.Started;
        FireStarted();
        ThreadPooling.Enqueue(QueuedTrigger.For(this, target, source), delaySeconds, false);
    }

    // A start waiting in the main-thread queue: records whose start has run are taken again, so a trigger
    // makes nothing once as many have waited at once.
    sealed class QueuedTrigger
    {
        const int MaxKept = 64;
        static readonly Stack<QueuedTrigger> kept = new Stack<QueuedTrigger>(MaxKept);

        AnimEvent started;
        Character target;
        AnimEvent source;
        readonly Action run;

        QueuedTrigger()
        {
            run = Run;
        }

        public static Action For(AnimEvent started, Character target, AnimEvent source)
        {
            QueuedTrigger queued = null;
            lock (kept)
            {
                if (kept.Count > 0)
                    queued = kept.Pop();
            }
            if (queued == null)
                queued = new QueuedTrigger();
            queued.started = started;
            queued.target = target;
            queued.source = source;
            return queued.run;
        }

        // On the target while it still exists, without one otherwise; the record is free again first.
        void Run()
        {
            AnimEvent started = this.started;
            Character target = this.target;
            AnimEvent source = this.source;
            this.started = null;
            this.target = null;
            this.source = null;
            lock (kept)
            {
                if (kept.Count < MaxKept)
                    kept.Push(this);
            }
            if (target != null)
                started.TriggerOn(target, source);
            else
                started.Trigger(source);
        }
    }
}

// A named moment of an animation's timeline, in frames of its clip.
public class AnimTriggerFrame
{
    public float Frame;
    public Anim.EventTrigger Trigger;

    public AnimTriggerFrame(float frame, Anim.EventTrigger trigger)
    {
        Frame = frame;
        Trigger = trigger;
    }
}

// A timed event of an animation with its frame and groups; ordered by frame.
public struct TriggerAndEvent : IComparable<TriggerAndEvent>
{
    public float Frame;
    public AnimEvent Event;
    public HashSet<Anim.EventGroups> Groups;

    public TriggerAndEvent(float frame, AnimEvent animEvent, HashSet<Anim.EventGroups> groups)
    {
        Frame = frame;
        Event = animEvent;
        Groups = groups ?? new HashSet<Anim.EventGroups>();
    }

    public int CompareTo(TriggerAndEvent other)
    {
        return Frame.CompareTo(other.Frame);
    }
}

// Runs on every frame of an animation while the clip's frame lies between its start and end frame (an end frame
// of 0 is the animation's end), told the progress through that range. A false answer from Update stops the
// remaining every-frame events of that frame. The character's player starts and updates it; each play works on
// a clone, whose runtime values are its own.
public abstract class EveryFrameAnimEvent : ICloneable
{
    public bool Started;
    public float StartFrame;
    public float EndFrame;

    object ICloneable.Clone()
    {
        return Clone();
    }

    // Started, the span and the configured values; not the runtime values.
    public abstract EveryFrameAnimEvent Clone();

    public abstract bool Update(Character character, Anim animation, float progress, bool ended);

    public virtual void OnStart(Character character, Anim animation)
    {
    }

    protected T CopySpanTo<T>(T copy) where T : EveryFrameAnimEvent
    {
        copy.Started = Started;
        copy.StartFrame = StartFrame;
        copy.EndFrame = EndFrame;
        return copy;
    }
}

// A configured animation as other code holds it.
public abstract class IAnim : AnimEvent
{
    public abstract float GetTriggerFrame(Anim.EventTrigger trigger);
    public abstract bool HasTrigger(Anim.EventTrigger trigger);
    public abstract T FindEveryFrameEvent<T>(Predicate<EveryFrameAnimEvent> match) where T : EveryFrameAnimEvent;
    public abstract T FindEvent<T>(Predicate<TriggerAndEvent> match) where T : AnimEvent;
    public abstract void RemoveEvents(Predicate<TriggerAndEvent> match);
    public abstract void SetSpeedRange(float min, float max);
    public abstract void SetMaxSpeed(float max);
    public abstract void SetBlendOutFrames(float frames);
    public abstract void SetFollowUps(IEnumerable<IAnim> followUps);
    public abstract void AddEventAtFrame(float frame, AnimEvent animEvent, IEnumerable<Anim.EventGroups> groups);
    public abstract void AddTriggerFrame(float frame, Anim.EventTrigger trigger);
    public abstract void AddEveryFrameEvent(EveryFrameAnimEvent animEvent, Anim.EventTrigger from, Anim.EventTrigger to);
    public abstract void AddEvent(AnimEvent animEvent, Anim.EventTrigger at, IEnumerable<Anim.EventGroups> groups);

    // Where a ball this animation catches meets the fighter, in the model's units from its root (zero: the root).
    public Vector3 CatchOffset;
    // The clip's length in frames at 30 a second (the clips' own default length when the table names none).
    public float LengthFrames = DefaultLengthFrames;
    // The frame at which the ball is caught; below zero: the middle of the length.
    public float CatchFrame = -1.0f;

    public const float DefaultLengthFrames = 30.0f;

    // The catch frame, inside the length.
    public float CatchFrameOrMiddle()
    {
        return CatchFrame < 0.0f ? 0.5f * LengthFrames : Mathf.Min(CatchFrame, LengthFrames);
    }
}

// A configured animation: a clip of the character's legacy animation by name, its trigger frames, timed events
// kept sorted by frame, every-frame events, follow-ups, a play mode and a speed range. Made by Create as a
// template that the animation table configures once; every play works on a clone.
public class Anim : IAnim
{
    public enum EventTrigger
    {
        None = 0,
        Contact = 1,
        Mark2 = 2,
        Mark3 = 3,
        Mark4 = 4,
        Mark5 = 5,
        Mark6 = 6,
        Mark7 = 7,
        Mark8 = 8,
        Mark9 = 9,
        Mark10 = 10,
        WindUp = 11,
        Release = 12,
    }

    public enum EventGroups
    {
        Contact = 0,
        Opening = 1,
    }

    public const string SpeedRangeLog = "Anim: the fastest speed is below the slowest in ";
    public const string MissingTriggerLog = "Anim: no frame of trigger ";
    public const string MissingTriggerLogEnd = " in ";

    public string Name { get; set; }
    public List<EveryFrameAnimEvent> EveryFrameEvents { get; set; }
    public List<AnimTriggerFrame> TriggerFrames { get; set; }
    public List<TriggerAndEvent> Events { get; set; }
    public List<IAnim> FollowUps { get; set; }
    public int PlayMode { get; set; }
    public float BlendOutFrames { get; set; }

    public static Anim Create(Animations.Type type, int playMode)
    {
        Anim anim = new Anim();
        anim.Name = type.ToString();
        anim.TriggerFrames = new List<AnimTriggerFrame>();
        anim.Events = new List<TriggerAndEvent>();
        anim.EveryFrameEvents = new List<EveryFrameAnimEvent>();
        anim.PlayMode = playMode;
        anim.SetParam(AnimSpeedKeys.MaxSpeed, 1.0f);
        anim.SetParam(AnimSpeedKeys.MinSpeed, 1.0f);
        return anim;
    }

    // New events (each cloned), the same trigger frame entries and group sets, follow-ups shared, no callbacks.
    public override AnimEvent Clone()
    {
        Anim copy = new Anim();
        copy.EveryFrameEvents = new List<EveryFrameAnimEvent>(EveryFrameEvents.Count);
        foreach (EveryFrameAnimEvent span in EveryFrameEvents)
            copy.EveryFrameEvents.Add(span.Clone());
        copy.Events = new List<TriggerAndEvent>(Events.Count);
        foreach (TriggerAndEvent timed in Events)
            copy.Events.Add(new TriggerAndEvent(timed.Frame, timed.Event.Clone(), timed.Groups));
        copy.Name = Name;
        copy.PlayMode = PlayMode;
        copy.BlendOutFrames = BlendOutFrames;
        copy.CatchOffset = CatchOffset;
        copy.LengthFrames = LengthFrames;
        copy.CatchFrame = CatchFrame;
        copy.FollowUps = FollowUps;
        copy.TriggerFrames = new List<AnimTriggerFrame>(TriggerFrames);
        copy.Params = new Dictionary<string, object>(Params);
        return copy;
    }

    // This animation made again what Clone makes of the source, in its own lists and table: for a copy no
    // play uses any more.
    public void RemakeAsCopyOf(Anim source)
    {
        Finished = null;
        Started = null;
        EveryFrameEvents.Clear();
        foreach (EveryFrameAnimEvent span in source.EveryFrameEvents)
            EveryFrameEvents.Add(span.Clone());
        Events.Clear();
        foreach (TriggerAndEvent timed in source.Events)
            Events.Add(new TriggerAndEvent(timed.Frame, timed.Event.Clone(), timed.Groups));
        Name = source.Name;
        PlayMode = source.PlayMode;
        BlendOutFrames = source.BlendOutFrames;
        FollowUps = source.FollowUps;
        TriggerFrames.Clear();
        TriggerFrames.AddRange(source.TriggerFrames);
        Params.Clear();
        foreach (KeyValuePair<string, object> entry in source.Params)
            Params.Add(entry.Key, entry.Value);
    }

    // The character plays this animation; the source is not passed on.
    public override void TriggerOn(Character target, AnimEvent source)
    {
        target.PlayAnim(this);
    }

    // An animation needs a character.
    public override void Trigger(AnimEvent source)
    {
        throw new NotImplementedException();
    }

    public override void Stop(bool flag)
    {
        foreach (TriggerAndEvent timed in Events)
            timed.Event.Stop(flag);
    }

    // A clone of one follow-up, picked uniformly, played on the target.
    public void PlayRandomFollowUp(Character target)
    {
        if (FollowUps == null)
            return;
        int index = NerraEngine.Random.Range(0, FollowUps.Count);
        ((IAnim)FollowUps[index].Clone()).TriggerOn(target, this);
    }

    AnimTriggerFrame FirstFrame(EventTrigger trigger)
    {
        foreach (AnimTriggerFrame frame in TriggerFrames)
        {
            if (frame.Trigger == trigger)
                return frame;
        }
        return null;
    }

    AnimTriggerFrame LastFrame(EventTrigger trigger)
    {
        for (int i = TriggerFrames.Count - 1; i >= 0; --i)
        {
            if (TriggerFrames[i].Trigger == trigger)
                return TriggerFrames[i];
        }
        return null;
    }

    // The first frame registered for the trigger; a missing one is logged and gives -1.
    public override float GetTriggerFrame(EventTrigger trigger)
    {
        AnimTriggerFrame frame = FirstFrame(trigger);
        if (frame != null)
            return frame.Frame;
        Debug.LogWarning(MissingTriggerLog + trigger + MissingTriggerLogEnd + Name);
        return -1.0f;
    }

    public override bool HasTrigger(EventTrigger trigger)
    {
        return FirstFrame(trigger) != null;
    }

    // A match of another type than T fails with a cast error.
    public override T FindEveryFrameEvent<T>(Predicate<EveryFrameAnimEvent> match)
    {
        EveryFrameAnimEvent found = EveryFrameEvents.Find(match);
        return found == null ? null : (T)found;
    }

    public override T FindEvent<T>(Predicate<TriggerAndEvent> match)
    {
        foreach (TriggerAndEvent timed in Events)
        {
            T typed = timed.Event as T;
            if (typed != null && match(timed))
                return typed;
        }
        return null;
    }

    public override void RemoveEvents(Predicate<TriggerAndEvent> match)
    {
        Events.RemoveAll(match);
    }

    // An inverted range is logged and stored all the same.
    public override void SetSpeedRange(float min, float max)
    {
        if (max < min)
            Debug.LogWarning(SpeedRangeLog + Name);
        SetParam(AnimSpeedKeys.MaxSpeed, max);
        SetParam(AnimSpeedKeys.MinSpeed, min);
    }

    public override void SetMaxSpeed(float max)
    {
        float min = (float)GetParam(AnimSpeedKeys.MinSpeed);
        if (max < min)
            Debug.LogWarning(SpeedRangeLog + Name);
        SetParam(AnimSpeedKeys.MaxSpeed, max);
    }

    public override void SetBlendOutFrames(float frames)
    {
        BlendOutFrames = frames;
    }

    public override void SetFollowUps(IEnumerable<IAnim> followUps)
    {
        FollowUps = new List<IAnim>(followUps);
    }

    // The sort is not stable: entries of one frame may change their order.
    public override void AddEventAtFrame(float frame, AnimEvent animEvent, IEnumerable<EventGroups> groups)
    {
        Events.Add(new TriggerAndEvent(frame, animEvent, new HashSet<EventGroups>(groups)));
        Events.Sort();
    }

    // A trigger of 0 is ignored; no check for duplicates, no sorting.
    public override void AddTriggerFrame(float frame, EventTrigger trigger)
    {
        if (trigger != EventTrigger.None)
            TriggerFrames.Add(new AnimTriggerFrame(frame, trigger));
    }

    // The span between the last frames registered for the two triggers where they are registered.
    public override void AddEveryFrameEvent(EveryFrameAnimEvent animEvent, EventTrigger from, EventTrigger to)
    {
        AnimTriggerFrame start = LastFrame(from);
        AnimTriggerFrame end = LastFrame(to);
        if (start != null)
            animEvent.StartFrame = start.Frame;
        if (end != null)
            animEvent.EndFrame = end.Frame;
        if (start != null && end != null && animEvent.EndFrame < animEvent.StartFrame)
        {
            float swap = animEvent.StartFrame;
            animEvent.StartFrame = animEvent.EndFrame;
            animEvent.EndFrame = swap;
        }
        EveryFrameEvents.Add(animEvent);
    }

    // At the first frame of the trigger; a missing trigger is logged and the event dropped.
    public override void AddEvent(AnimEvent animEvent, EventTrigger at, IEnumerable<EventGroups> groups)
    {
        AnimTriggerFrame frame = FirstFrame(at);
        if (frame == null)
        {
            Debug.LogWarning(MissingTriggerLog + at + MissingTriggerLogEnd + Name);
            return;
        }
        AddEventAtFrame(frame.Frame, animEvent, groups);
    }
}
