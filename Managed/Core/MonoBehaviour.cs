using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // The base of every script that lives on a game object.
    [StructLayout(LayoutKind.Sequential)]
    public class MonoBehaviour : Behaviour
    {
        // Calls the method of that name after time seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Invoke(string methodName, float time);

        // Calls it after time seconds, then every repeatRate seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);
    }
}
