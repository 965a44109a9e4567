using System;
using NerraEngine;

namespace Vintar.Common
{
    // A behaviour with two flags, an event for each and an event without value. As the engine's application
    // messages arrive it relays them: pause sets the first flag, focus the second, quit triggers; so at its
    // awake the flags are (not paused, focused). Callbacks run in the order they were added.
    public class DualStateBehaviour : MonoBehaviour
    {
        public event Action<bool> StateAChanged;
        public event Action<bool> StateBChanged;
        public event Action Triggered;

        bool stateA;
        bool stateB;

        // Set without raising an event.
        public bool StateA
        {
            get { return stateA; }
            set { stateA = value; }
        }

        public bool StateB
        {
            get { return stateB; }
            set { stateB = value; }
        }

        public void ResetStates()
        {
            stateA = false;
            stateB = true;
        }

        // Raises even when the value did not change.
        public void SetStateA(bool value)
        {
            stateA = value;
            Action<bool> handlers = StateAChanged;
            if (handlers != null)
                handlers(value);
        }

        public void SetStateB(bool value)
        {
            stateB = value;
            Action<bool> handlers = StateBChanged;
            if (handlers != null)
                handlers(value);
        }

        public void Trigger()
        {
            Action handlers = Triggered;
            if (handlers != null)
                handlers();
        }

        protected virtual void Awake()
        {
            ResetStates();
        }

        protected virtual void OnApplicationPause(bool paused)
        {
            SetStateA(paused);
        }

        protected virtual void OnApplicationFocus(bool focused)
        {
            SetStateB(focused);
        }

        protected virtual void OnApplicationQuit()
        {
            Trigger();
        }
    }
}
