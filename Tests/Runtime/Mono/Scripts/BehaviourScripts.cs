using System;
using System.Collections;
using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests
{
    // The native side of the tests records every note and may act on it.
    public static class Journal
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Note(NerraEngine.Object self, string message);
    }

    public class Lifecycle : MonoBehaviour
    {
        void Awake() { Journal.Note(this, "Awake"); }
        void OnEnable() { Journal.Note(this, "OnEnable"); }
        void Start() { Journal.Note(this, "Start"); }
        void Update() { Journal.Note(this, "Update"); }
        void LateUpdate() { Journal.Note(this, "LateUpdate"); }
        void OnDisable() { Journal.Note(this, "OnDisable"); }
        void OnDestroy() { Journal.Note(this, "OnDestroy"); }
    }

    public class OrderedLifecycle : Lifecycle
    {
    }

    // Destroys itself from its own Update and goes on running.
    public class ImmediateSelfDestruction : MonoBehaviour
    {
        void Update()
        {
            Journal.Note(this, "Update");
            NerraEngine.Object.DestroyImmediate(this);
            Journal.Note(this, "after " + (this == null ? "null" : "alive"));
        }

        void OnDisable() { Journal.Note(this, "OnDisable"); }
        void OnDestroy() { Journal.Note(this, "OnDestroy"); }
    }

    // Notes carry the class name, so behaviours on one game object can be told apart.
    public class ClassNamedLifecycle : MonoBehaviour
    {
        void Awake() { Journal.Note(this, GetType().Name + " Awake"); }
        void OnEnable() { Journal.Note(this, GetType().Name + " OnEnable"); }
    }

    public class EarlyWaker : ClassNamedLifecycle
    {
    }

    public class LateWaker : ClassNamedLifecycle
    {
    }

    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start()
        {
            Journal.Note(this, "Start step 1");
            yield return null;
            Journal.Note(this, "Start step 2");
        }

        void Update() { Journal.Note(this, "Update"); }
    }

    public class ThrowingAwake : MonoBehaviour
    {
        void Awake()
        {
            Journal.Note(this, "Awake");
            throw new InvalidOperationException("awake fails");
        }

        void OnEnable() { Journal.Note(this, "OnEnable"); }
        void OnDisable() { Journal.Note(this, "OnDisable"); }
        void Update() { Journal.Note(this, "Update"); }
    }

    public class MessageReceiver : MonoBehaviour
    {
        static string Path()
        {
            return new System.Diagnostics.StackTrace().ToString().Contains("InvokeMember") ? "fallback" : "direct";
        }

        void TakeFloat(float value) { Journal.Note(this, "TakeFloat " + value.ToString("R") + " " + Path()); }
        void TakeLong(long value) { Journal.Note(this, "TakeLong " + value + " " + Path()); }
        void TakeString(string value) { Journal.Note(this, "TakeString " + value + " " + Path()); }
        void TakeComparable(IComparable value) { Journal.Note(this, "TakeComparable " + value + " " + Path()); }
        void NoArguments() { Journal.Note(this, "NoArguments"); }
        void TwoArguments(int a, int b) { Journal.Note(this, "TwoArguments"); }
        void OnApplicationPause(bool paused) { Journal.Note(this, "OnApplicationPause " + paused); }
        void OnLevelWasLoaded(int level) { Journal.Note(this, "OnLevelWasLoaded " + level); }
        void OnWillRenderObject() { Journal.Note(this, "OnWillRenderObject"); }
        void OnCollisionEnter(object collision) { Journal.Note(this, "OnCollisionEnter"); }
        void SelfDestruct() { Journal.Note(this, "SelfDestruct"); }

        void ScheduleOnce() { Invoke("NoArguments", 0.05f); }

        // The engine's delayed call by name with a repeat rate, which scripts cannot reach.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void InvokeByNameNatively(MonoBehaviour behaviour, string methodName, float time, float repeatRate);

        void TryBadRepeat()
        {
            try
            {
                InvokeByNameNatively(this, "NoArguments", 0f, 0.000005f);
                Journal.Note(this, "scheduled");
            }
            catch (Exception e)
            {
                Journal.Note(this, e.GetType().Name + ": " + e.Message);
            }
        }

        IEnumerator Routine()
        {
            Journal.Note(this, "Routine step 1");
            yield return null;
        }
    }

    public class SecondReceiver : MonoBehaviour
    {
        void SelfDestruct() { Journal.Note(this, "SelfDestruct second"); }
        void NoArguments() { Journal.Note(this, "NoArguments second"); }
    }

    public class ImageEffect : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination) { Journal.Note(this, "OnRenderImage"); }
    }

    public class GoodSignatures : MonoBehaviour
    {
        void Update() { }
        IEnumerator Start() { yield return null; }
        void Main() { }
        void OnRenderImage(Texture source, Texture destination) { }
        void OnCollisionEnter(object collision) { }
        void OnApplicationPause(bool paused) { }
        void OnGUI() { }
    }

    public class BadSignatures : MonoBehaviour
    {
        IEnumerator Update() { yield return null; }
        void LateUpdate(int frame) { }
        void OnRenderImage(RenderTexture source) { }
        void OnAudioFilterRead(int[] data, int channels) { }
        void OnLevelWasLoaded(float level) { }
        void OnApplicationPause(bool paused, int extra) { }
        void OnApplicationQuit(int code) { }
    }

    public class GUIScript : MonoBehaviour
    {
        void OnGUI() { Journal.Note(this, "OnGUI"); }
        void OnRenderObject() { Journal.Note(this, "OnRenderObject"); }
    }

    public class ThrowingGUI : MonoBehaviour
    {
        void OnGUI()
        {
            Journal.Note(this, "OnGUI");
            throw new ArgumentException("gui fails");
        }
    }

    public class ExitingGUI : MonoBehaviour
    {
        void OnGUI()
        {
            Journal.Note(this, "OnGUI");
            throw new AbortGUIException();
        }
    }

    public class AudioScript : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) { }
    }

    public class SharedCacheScript : MonoBehaviour
    {
        void Update() { }
    }

    public abstract class AbstractScript : MonoBehaviour
    {
    }

    public interface IScriptShape
    {
    }

    public class GenericScript<T> : MonoBehaviour
    {
    }

    public class ClosedGenericHolder
    {
        public GenericScript<int> field;
    }

    public class PlainClass
    {
    }

    // Component searches by a base class, a derived one and an interface.
    public interface IQueried
    {
    }

    public class QueryBase : MonoBehaviour, IQueried
    {
    }

    public class QueryDerived : QueryBase
    {
    }
}

namespace Nerra.Tests
{
    // The behaviour of the update benchmark, and its managed baseline loop.
    public class BenchUpdater : MonoBehaviour
    {
        public int count;

        [MethodImpl(MethodImplOptions.NoInlining)]
        public void Update()
        {
            ++count;
        }

        public static int UpdateAll(BenchUpdater[] items)
        {
            for (int i = 0; i < items.Length; ++i)
                items[i].Update();
            return items.Length;
        }

        // The component search benchmark's script side: rounds of two searches, counting the finds.
        public static int FindPairs(GameObject gameObject, Type first, Type second, int rounds)
        {
            int found = 0;
            for (int i = 0; i < rounds; ++i)
            {
                if (!ReferenceEquals(gameObject.GetComponent(first), null))
                    ++found;
                if (!ReferenceEquals(gameObject.GetComponent(second), null))
                    ++found;
            }
            return found;
        }
    }

    // The other script components the search passes by.
    public class BenchBystander : MonoBehaviour
    {
    }
}
