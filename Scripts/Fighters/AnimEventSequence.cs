using System.Collections.Generic;

// One step of an event sequence: an event started on a target (or none) after a delay in seconds.
public class AnimSequenceItem
{
    public Character Target;
    public AnimEvent Event;
    public float Delay;

    public AnimSequenceItem(Character target, AnimEvent animEvent, float delay)
    {
        Target = target;
        Event = animEvent;
        Delay = delay;
    }
}

// A scripted sequence of batches of events: the events of a batch start together, each after its own delay
// on its own target, and the next batch starts once every event of the current one has started and finished.
// Delayed starts go through the main-thread queue, so nothing starts inside Run itself. A step that never
// finishes keeps the sequence in its batch. Main thread only.
public class AnimEventSequence
{
    public LinkedList<List<AnimSequenceItem>> Batches;
    public List<AnimSequenceItem> Pending;
    public LinkedListNode<List<AnimSequenceItem>> Current;
    public int Running;
    public int StartedInBatch;
    // 1 while the sequence is not running, 0 while it runs.
    public int Idle { get; set; }

    public AnimEventSequence()
    {
        Batches = new LinkedList<List<AnimSequenceItem>>();
        Pending = new List<AnimSequenceItem>();
        Reset();
    }

    // The event is cloned at once: later changes to it do not reach the sequence.
    public void Add(Character target, AnimEvent animEvent, float delay)
    {
        Pending.Add(new AnimSequenceItem(target, animEvent.Clone(), delay));
    }

    public void Add(AnimEvent animEvent, float delay)
    {
        Add(null, animEvent, delay);
    }

    // The items added since the last commit become a batch; nothing added, no batch.
    public void Commit()
    {
        if (Pending.Count == 0)
            return;
        Batches.AddLast(Pending);
        Pending = new List<AnimSequenceItem>();
    }

    // Starts the first batch when idle and there is one.
    public void Run()
    {
        if (Idle != 1 || Batches.Count == 0)
            return;
        Idle = 0;
        Current = Batches.First;
        StartBatch();
    }

    // Keeps the batches: the sequence can run again from its first batch.
    public void Reset()
    {
        Running = 0;
        Idle = 1;
        StartedInBatch = 0;
        Current = null;
    }

    void StartBatch()
    {
        foreach (AnimSequenceItem item in Current.Value)
            StartItem(item);
    }

    void StartItem(AnimSequenceItem item)
    {
        ++StartedInBatch;
        item.Event.Started = delegate { ++Running; };
        item.Event.Finished = delegate
        {
            --Running;
            Advance();
        };
        item.Event.TriggerAfter(item.Target, item.Event, item.Delay);
    }

    void Advance()
    {
        if (Idle != 0 || Running != 0 || Current == null || StartedInBatch < Current.Value.Count)
            return;
        Current = Current.Next;
        StartedInBatch = 0;
        if (Current == null)
        {
            Reset();
            return;
        }
        StartBatch();
    }
}
