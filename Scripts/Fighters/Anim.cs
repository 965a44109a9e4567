using System.Collections.Generic;
using NerraEngine;

// The common base of configured animations and their events: a table of named values.
public class AnimElement
{
    // The key every element starts with, at 1.0.
    public const string IntensityKey = "intensity";
    public const string MissingPropertyLog = "AnimElement: no property \"";
    public const string MissingPropertyLogEnd = "\"";

    public Dictionary<string, object> properties;

    public AnimElement()
    {
        properties = new Dictionary<string, object>();
        properties[IntensityKey] = 1.0f;
    }

    public void SetProperty(string key, object value)
    {
        properties[key] = value;
    }

    // A missing key is logged and gives a new plain object.
    public object GetProperty(string key)
    {
        object value;
        if (properties.TryGetValue(key, out value))
            return value;
        Debug.LogError(MissingPropertyLog + key + MissingPropertyLogEnd);
        return new object();
    }

    protected void CopyPropertiesFrom(AnimElement other)
    {
        properties = new Dictionary<string, object>(other.properties);
    }
}

// An event of an animation; copied with the animation.
public abstract class AnimEvent : AnimElement
{
    public abstract AnimEvent Copy();
}

// An event that runs every frame between a start and an end time.
public abstract class EveryFrameEvent : AnimEvent
{
    public float startTime;
    public float endTime;

    // The copy with this event's span and properties.
    protected T CopySpanTo<T>(T copy) where T : EveryFrameEvent
    {
        copy.startTime = startTime;
        copy.endTime = endTime;
        copy.CopyPropertiesFrom(this);
        return copy;
    }
}

// Spawns an effect prefab at one of the fighter's attach points (0 to 8); mode 1 places it at the point's
// position and rotation under the fighter, any other mode parents it to the point.
public class SpawnEffectEvent : AnimEvent
{
    public readonly int attachPoint;
    public readonly string prefabName;
    public readonly bool hasOffset;
    public readonly Vector3 offset;
    public readonly int attachMode;

    public SpawnEffectEvent(int attachPoint, string prefabName, int attachMode)
    {
        this.attachPoint = attachPoint;
        this.prefabName = prefabName;
        this.attachMode = attachMode;
    }

    public SpawnEffectEvent(int attachPoint, string prefabName, Vector3 offset, int attachMode)
        : this(attachPoint, prefabName, attachMode)
    {
        hasOffset = true;
        this.offset = offset;
    }

    public override AnimEvent Copy()
    {
        SpawnEffectEvent copy = hasOffset ? new SpawnEffectEvent(attachPoint, prefabName, offset, attachMode)
            : new SpawnEffectEvent(attachPoint, prefabName, attachMode);
        copy.CopyPropertiesFrom(this);
        return copy;
    }
}

// Spawns an effect under an attach point and hands it a time parameter.
public class TimedEffectEvent : AnimEvent
{
    public readonly int attachPoint;
    public readonly string prefabName;
    public readonly float parameter;

    public TimedEffectEvent(int attachPoint, string prefabName, float parameter)
    {
        this.attachPoint = attachPoint;
        this.prefabName = prefabName;
        this.parameter = parameter;
    }

    public override AnimEvent Copy()
    {
        TimedEffectEvent copy = new TimedEffectEvent(attachPoint, prefabName, parameter);
        copy.CopyPropertiesFrom(this);
        return copy;
    }
}

// Keeps the fighter's spacing to the other fighter at a rate.
public class SpacingEvent : EveryFrameEvent
{
    public float parameter;

    public override AnimEvent Copy()
    {
        SpacingEvent copy = new SpacingEvent();
        copy.parameter = parameter;
        return CopySpanTo(copy);
    }
}

// Moves the fighter forward by a distance over the span.
public class ForwardStepEvent : EveryFrameEvent
{
    public float parameter;

    public override AnimEvent Copy()
    {
        ForwardStepEvent copy = new ForwardStepEvent();
        copy.parameter = parameter;
        return CopySpanTo(copy);
    }
}

// A configured animation as the table stores it.
public abstract class IAnim : AnimElement
{
    public abstract IAnim Copy();
    public abstract void SetRange(float low, float high);
    public abstract void SetRangeHigh(float high);
    public abstract void SetEndMargin(float margin);
    public abstract void SetFollowUps(IAnim[] followUps);
    public abstract void AddEvent(float time, AnimEvent animEvent, Anim.EventGroups[] groups);
    public abstract void AddTrigger(float time, Anim.EventTrigger trigger);
    public abstract void AddSpanEvent(EveryFrameEvent animEvent, Anim.EventTrigger start, Anim.EventTrigger end);
    public abstract void AddEventAtTrigger(AnimEvent animEvent, Anim.EventTrigger trigger, Anim.EventGroups[] groups);
}

// A configured animation: its clip name and play mode, trigger marks, timed events (kept sorted by time),
// every-frame events, follow-ups and end margin. Times are in frames of the clip.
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
        WindUp = 11,
        Release = 12,
    }

    public enum EventGroups
    {
        Contact = 0,
        Opening = 1,
    }

    public const string RangeLowKey = "rangeLow";
    public const string RangeHighKey = "rangeHigh";
    public const string RangeLog = "Anim: the range's high value is below its low value in ";
    public const string MissingTriggerLog = "Anim: no mark of trigger ";
    public const string MissingTriggerLogEnd = " in ";

    // A timed event with its groups.
    public class TimedEvent
    {
        public float time;
        public AnimEvent animEvent;
        public List<EventGroups> groups;
    }

    public class Mark
    {
        public float time;
        public EventTrigger trigger;
    }

    public string name;
    public int mode;
    public List<Mark> marks = new List<Mark>();
    public List<TimedEvent> events = new List<TimedEvent>();
    public List<EveryFrameEvent> everyFrameEvents = new List<EveryFrameEvent>();
    public List<IAnim> followUps;
    public float endMargin;

    // A new animation named after the type's member, with both range values 1.0.
    public static Anim Create(Animations.Type type, int mode)
    {
        Anim anim = new Anim();
        anim.name = type.ToString();
        anim.mode = mode;
        anim.properties[RangeLowKey] = 1.0f;
        anim.properties[RangeHighKey] = 1.0f;
        return anim;
    }

    // Own marks, properties and events (each event copied); the follow-ups are shared.
    public override IAnim Copy()
    {
        Anim copy = new Anim();
        copy.name = name;
        copy.mode = mode;
        copy.endMargin = endMargin;
        copy.followUps = followUps;
        foreach (Mark mark in marks)
            copy.marks.Add(new Mark { time = mark.time, trigger = mark.trigger });
        copy.CopyPropertiesFrom(this);
        foreach (EveryFrameEvent span in everyFrameEvents)
            copy.everyFrameEvents.Add((EveryFrameEvent)span.Copy());
        foreach (TimedEvent timed in events)
            copy.events.Add(new TimedEvent { time = timed.time, animEvent = timed.animEvent.Copy(), groups = timed.groups });
        return copy;
    }

    public override void SetRange(float low, float high)
    {
        properties[RangeHighKey] = high;
        properties[RangeLowKey] = low;
        if (high < low)
            Debug.LogError(RangeLog + name);
    }

    public override void SetRangeHigh(float high)
    {
        if (high < (float)properties[RangeLowKey])
            Debug.LogError(RangeLog + name);
        properties[RangeHighKey] = high;
    }

    public override void SetEndMargin(float margin)
    {
        endMargin = margin;
    }

    public override void SetFollowUps(IAnim[] list)
    {
        followUps = new List<IAnim>(list);
    }

    public override void AddEvent(float time, AnimEvent animEvent, EventGroups[] groups)
    {
        events.Add(new TimedEvent { time = time, animEvent = animEvent, groups = new List<EventGroups>(groups) });
        // A stable sort: events of one time keep the order they were added in.
        List<TimedEvent> sorted = new List<TimedEvent>(events.Count);
        foreach (TimedEvent timed in events)
        {
            int at = sorted.Count;
            while (at > 0 && sorted[at - 1].time > timed.time)
                --at;
            sorted.Insert(at, timed);
        }
        events = sorted;
    }

    public override void AddTrigger(float time, EventTrigger trigger)
    {
        if (trigger != EventTrigger.None)
            marks.Add(new Mark { time = time, trigger = trigger });
    }

    // The span between the marks of the two triggers where they are marked.
    public override void AddSpanEvent(EveryFrameEvent span, EventTrigger start, EventTrigger end)
    {
        Mark from = FindMark(start);
        Mark to = FindMark(end);
        if (from != null)
            span.startTime = from.time;
        if (to != null)
            span.endTime = to.time;
        if (span.endTime < span.startTime)
        {
            float swap = span.startTime;
            span.startTime = span.endTime;
            span.endTime = swap;
        }
        everyFrameEvents.Add(span);
    }

    public override void AddEventAtTrigger(AnimEvent animEvent, EventTrigger trigger, EventGroups[] groups)
    {
        Mark mark = FindMark(trigger);
        if (mark == null)
        {
            Debug.LogError(MissingTriggerLog + trigger + MissingTriggerLogEnd + name);
            return;
        }
        AddEvent(mark.time, animEvent, groups);
    }

    public Mark FindMark(EventTrigger trigger)
    {
        if (trigger == EventTrigger.None)
            return null;
        foreach (Mark mark in marks)
        {
            if (mark.trigger == trigger)
                return mark;
        }
        return null;
    }
}
