using System;
using System.Collections.Generic;
using System.Threading;
using NerraEngine;

// Background work on the class library's thread pool, and the hand-back to the main thread: a queue of
// delayed actions that every ThreadPooling component drains once per frame. The state is static: one
// queue for the process, usable before any component exists.
public class ThreadPooling : MonoBehaviour
{
    // One queued main-thread action.
    public class QueueItem
    {
        public Action action;
        public float delay;
        // True: the delay counts engine frame time; false: game time (GameSpeedManager.DeltaTime).
        public bool useEngineTime;
        public float elapsed;

        // Adds this frame's time; due once the delay has passed (never for NaN).
        public bool Tick()
        {
            elapsed += useEngineTime ? Time.deltaTime : GameSpeedManager.DeltaTime;
            return elapsed >= delay;
        }
    }

    static int backgroundCount;
    // Also the lock of the queue.
    static readonly List<QueueItem> pending = new List<QueueItem>();
    // The items of the current drain; main thread only.
    static readonly List<QueueItem> ready = new List<QueueItem>();
    // Items that have run, taken again by later actions (under the queue's lock).
    static readonly List<QueueItem> spareItems = new List<QueueItem>();

    public const string ActionFailedText = "ThreadPooling: a queued action failed: ";

    // The actions handed to the pool that have not finished yet.
    public static int BackgroundCount
    {
        get { return Volatile.Read(ref backgroundCount); }
    }

    // Runs the action once on a pool thread; its exceptions are dropped there (background steps report
    // their own failures). Callable from any thread.
    public static void RunAsync(Action action)
    {
        Interlocked.Increment(ref backgroundCount);
        try
        {
            ThreadPool.QueueUserWorkItem(RunAction, action);
        }
        catch
        {
            // Never handed over: it will not finish either.
            Interlocked.Decrement(ref backgroundCount);
            throw;
        }
    }

    static void RunAction(object state)
    {
        try
        {
            ((Action)state)();
        }
        catch (ThreadAbortException)
        {
            throw;
        }
        catch (Exception)
        {
        }
        finally
        {
            Interlocked.Decrement(ref backgroundCount);
        }
    }

    // Queues the action for the main thread once delay seconds have passed, unless an equal action (same
    // target and method; two missing actions are equal) is waiting already. Callable from any thread.
    public static void QueueOnMainThread(Action action, float delay, bool useEngineTime)
    {
        lock (pending)
        {
            for (int i = 0; i < pending.Count; ++i)
            {
                if (QueuedActionMatch(pending[i], action))
                    return;
            }
            QueueItem item;
            if (spareItems.Count > 0)
            {
                item = spareItems[spareItems.Count - 1];
                spareItems.RemoveAt(spareItems.Count - 1);
            }
            else
            {
                item = new QueueItem();
            }
            item.action = action;
            item.delay = delay;
            item.useEngineTime = useEngineTime;
            item.elapsed = 0.0f;
            pending.Add(item);
        }
    }

    // Delegate equality; delegates of different targets are never equal, which rejects most items at once.
    public static bool QueuedActionMatch(QueueItem item, Action action)
    {
        Action queued = item.action;
        if ((object)queued == (object)action)
            return true;
        if (queued == null || action == null)
            return false;
        return queued.Target == action.Target && queued.Equals(action);
    }

    // The names other parts of the game use.
    public static void RunInBackground(Action action)
    {
        RunAsync(action);
    }

    public static void Enqueue(Action action, float delay, bool useEngineTime)
    {
        QueueOnMainThread(action, delay, useEngineTime);
    }

    // Makes a draining component under the root object, or at the top of the scene without one.
    public static void Initialize()
    {
        Initialize(AppBootstrap.RootObject);
    }

    // The draining component on a child of the parent (a root object without one).
    public static void Initialize(GameObject parent)
    {
        UITools.AddChildWithComponent<ThreadPooling>(parent);
    }

    void Update()
    {
        DrainQueue();
    }

    // The drain, once per frame on the main thread: every pending item ticks once; the due ones leave the
    // queue in order and run outside the lock, each on its own, so that one failing action neither stops the
    // others nor loses them.
    public static void DrainQueue()
    {
        lock (pending)
        {
            ready.Clear();
            int kept = 0;
            for (int i = 0; i < pending.Count; ++i)
            {
                QueueItem item = pending[i];
                if (item.Tick())
                    ready.Add(item);
                else
                    pending[kept++] = item;
            }
            pending.RemoveRange(kept, pending.Count - kept);
        }
        for (int i = 0; i < ready.Count; ++i)
        {
            try
            {
                ready[i].action();
            }
            catch (Exception e)
            {
                Debug.LogError(ActionFailedText + e);
            }
        }
        lock (pending)
        {
            for (int i = 0; i < ready.Count; ++i)
            {
                ready[i].action = null;
                spareItems.Add(ready[i]);
            }
        }
        ready.Clear();
    }
}
