using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Plays an animator controller over an avatar. Names are hashed as the controller hashes them.
    public sealed class Animator : Behaviour
    {
        public void SetBool(string name, bool value)
        {
            SetBoolString(name, value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetBoolString(string name, bool value);

        // Layer -1 plays on the first layer that has the state; the default time starts the state from
        // its beginning unless it is already playing.
        public void Play(string stateName)
        {
            Play(StringToHash(stateName), -1, float.NegativeInfinity);
        }

        public void Play(string stateName, int layer)
        {
            Play(StringToHash(stateName), layer, float.NegativeInfinity);
        }

        public void Play(string stateName, int layer, float normalizedTime)
        {
            Play(StringToHash(stateName), layer, normalizedTime);
        }

        public void Play(int stateNameHash)
        {
            Play(stateNameHash, -1, float.NegativeInfinity);
        }

        public void Play(int stateNameHash, int layer)
        {
            Play(stateNameHash, layer, float.NegativeInfinity);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(int stateNameHash, int layer, float normalizedTime);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Update(float deltaTime);
    }
}
