using System;
using System.Collections;
using NerraEngine;

namespace Vintar.Common
{
    // Runs coroutines for code without a behaviour of its own, on one component of a game object that is
    // made on first use and kept across level loads; made again when something destroyed it.
    public static partial class CoroutineHost
    {
        static CoroutineHostBehaviour host;

        const string HostObjectName = "CoroutineHost";

        public static Coroutine Start(IEnumerator routine)
        {
            if (!Application.isPlaying)
                throw new Exception("Coroutines can only be started through the coroutine host in play mode");
            if (host == null)
            {
                GameObject hostObject = new GameObject(HostObjectName);
                host = hostObject.AddComponent<CoroutineHostBehaviour>();
                NerraEngine.Object.DontDestroyOnLoad(host.gameObject);
            }
            return host.StartCoroutine_Auto(routine);
        }

        // Ends once the real time since start-up has moved on by seconds, whatever the time scale.
        public static Coroutine WaitRealtime(float seconds, MonoBehaviour owner)
        {
            return StartOn(owner, RealtimeWait(seconds));
        }

        // Ends after seconds of unscaled frame time during which isPaused answered false.
        public static Coroutine WaitUnpaused(float seconds, Func<bool> isPaused)
        {
            return Start(PausableWait(seconds, isPaused));
        }

        // Waits for each step in turn, as a coroutine yielding it would.
        public static Coroutine RunInSequence(IEnumerable steps, MonoBehaviour owner)
        {
            return StartOn(owner, Sequence(steps));
        }

        static Coroutine StartOn(MonoBehaviour owner, IEnumerator routine)
        {
            return owner != null ? owner.StartCoroutine_Auto(routine) : Start(routine);
        }
    }

    // The component that owns the coroutine host's coroutines.
    public class CoroutineHostBehaviour : MonoBehaviour
    {
    }
}
