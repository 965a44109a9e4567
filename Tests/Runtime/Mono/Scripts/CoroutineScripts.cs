using System;
using System.Collections;
using NerraEngine;

namespace Nerra.Tests
{
    // One coroutine through every kind of yield.
    public class YieldKinds : MonoBehaviour
    {
        IEnumerator Start()
        {
            Journal.Note(this, "start");
            yield return null;
            Journal.Note(this, "after null");
            yield return new WaitForSeconds(0.25f);
            Journal.Note(this, "after seconds");
            yield return new WaitForSeconds(0f);
            Journal.Note(this, "after zero seconds");
            yield return new WaitForFixedUpdate();
            Journal.Note(this, "after fixed update");
            yield return new WaitForEndOfFrame();
            Journal.Note(this, "after end of frame");
            yield return 5;
            Journal.Note(this, "after other value");
        }

        void Update() { Journal.Note(this, "Update"); }
        void FixedUpdate() { Journal.Note(this, "FixedUpdate"); }
    }

    // A coroutine that waits for another one, and for one that has finished already.
    public class Nesting : MonoBehaviour
    {
        IEnumerator Start()
        {
            Journal.Note(this, "outer start");
            yield return StartCoroutine("Inner");
            Journal.Note(this, "outer resumed");
            Coroutine quick = StartCoroutine(TwoSteps());
            yield return null;
            yield return null;
            Journal.Note(this, "outer yields finished");
            yield return quick;
            Journal.Note(this, "outer continued at once");
        }

        IEnumerator Inner()
        {
            Journal.Note(this, "inner 1");
            yield return null;
            Journal.Note(this, "inner 2");
        }

        IEnumerator TwoSteps()
        {
            Journal.Note(this, "two steps 1");
            yield return null;
            Journal.Note(this, "two steps 2");
        }
    }

    // Two coroutines wait for a third.
    public class SecondWaiter : MonoBehaviour
    {
        Coroutine shared;

        IEnumerator Start()
        {
            shared = StartCoroutine(Slow());
            StartCoroutine(WaitOn("A"));
            StartCoroutine(WaitOn("B"));
            yield break;
        }

        IEnumerator Slow()
        {
            yield return null;
            yield return null;
            Journal.Note(this, "slow done");
        }

        IEnumerator WaitOn(string name)
        {
            Journal.Note(this, name + " waits");
            yield return shared;
            Journal.Note(this, name + " resumed");
        }
    }

    // A coroutine waits for one that throws.
    public class ThrowingChild : MonoBehaviour
    {
        IEnumerator Start()
        {
            Journal.Note(this, "waiting");
            yield return StartCoroutine(Child());
            Journal.Note(this, "resumed");
        }

        IEnumerator Child()
        {
            Journal.Note(this, "child");
            yield return null;
            throw new InvalidOperationException("child fails");
        }
    }

    // Coroutines started by name with an argument and from an enumerator, stopped in several ways.
    public class Stoppable : MonoBehaviour
    {
        void Start()
        {
            StartCoroutine("Loop", "a");
            StartCoroutine("Loop", "b");
            StartCoroutine(Auto());
        }

        IEnumerator Loop(object tag)
        {
            while (true)
            {
                Journal.Note(this, "loop " + tag);
                yield return new WaitForSeconds(0f);
            }
        }

        IEnumerator Auto()
        {
            while (true)
            {
                Journal.Note(this, "auto");
                yield return null;
            }
        }

        public void StopLoops() { StopCoroutine("Loop"); }
        public void StopEverything() { StopAllCoroutines(); }
    }

    // Stops all its coroutines inside its own step.
    public class SelfStopper : MonoBehaviour
    {
        IEnumerator Start()
        {
            Journal.Note(this, "step 1");
            yield return null;
            Journal.Note(this, "step 2");
            StopAllCoroutines();
            Journal.Note(this, "step 2 goes on");
            yield return null;
            Journal.Note(this, "step 3");
        }
    }

    // Waits long; destroyed or deactivated meanwhile.
    public class LongWaiter : MonoBehaviour
    {
        IEnumerator Start()
        {
            Journal.Note(this, "waiting");
            yield return new WaitForSeconds(100f);
            Journal.Note(this, "woke");
        }
    }

    // Yields an operation given by the test.
    public class OperationWaiter : MonoBehaviour
    {
        public AsyncOperation operation;

        IEnumerator Start()
        {
            Journal.Note(this, "yield operation");
            yield return operation;
            Journal.Note(this, "after operation");
            yield return operation;
            Journal.Note(this, "after done operation");
        }

        public IEnumerator SecondYield()
        {
            yield return operation;
            Journal.Note(this, "second yielder continues");
        }

        public void StartSecond() { StartCoroutine(SecondYield()); }
    }

    // Starting coroutines that cannot start.
    public class BadStarts : MonoBehaviour
    {
        public bool finishedIsNull;

        public void TryStarts()
        {
            StartCoroutine("Missing");
            finishedIsNull = StartCoroutine(FinishesAtOnce()) == null;
        }

        IEnumerator FinishesAtOnce()
        {
            Journal.Note(this, "finishes at once");
            yield break;
        }
    }

    // The only reference to an engine object is a local of a running coroutine.
    public class LocalHolder : MonoBehaviour
    {
        public static NerraEngine.Object handoff;

        IEnumerator Start()
        {
            NerraEngine.Object mine = handoff;
            handoff = null;
            while (true)
            {
                yield return null;
                if (mine == null)
                    Journal.Note(this, "lost");
            }
        }
    }
}

namespace Nerra.Tests
{
    // Yields a web request given by the test.
    public class RequestWaiter : MonoBehaviour
    {
        public WWW request;

        IEnumerator Start()
        {
            Journal.Note(this, "yield request");
            yield return request;
            Journal.Note(this, "after request");
        }
    }
}
