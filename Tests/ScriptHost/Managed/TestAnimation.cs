using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // Clip events and records as loaded clips and the animator have them.
    public static class TestAnimation
    {
        // A native event record added to the clip (scripts cannot make one).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddEvent(AnimationClip clip, float time, string functionName, string data,
            float floatParameter, int intParameter, NerraEngine.Object objectParameter);

        // The clip's events passed from one clip time to another, delivered to the game object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FireEvents(AnimationClip clip, float from, float to, GameObject target);

        // 1 legacy, 2 generic, 3 humanoid.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetAnimationType(AnimationClip clip, int type);

        // One line per curve record ("position 'path' t=(x,y,z) ...", "float 'path' attribute class id script
        // set|none t=v ...") and per event ("event t name").
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] Describe(AnimationClip clip);
    }
}
