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

        // Legacy states: a new enabled state of weight 1 over the clip on the game object's Animation
        // component (added when missing); answers the time manager's time it starts from.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern double PlayLegacy(GameObject target, AnimationClip clip, int wrapMode);

        // Every enabled state of the component advances to the time manager time now.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UpdateLegacy(GameObject target, double now);

        // Time and speed of the last state added, as the state's script calls set them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLegacyTime(GameObject target, double time);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLegacySpeed(GameObject target, float speed);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern double GetLegacyTime(GameObject target);

        // Binds a curve of the behaviour's script field below root and writes value through it; the
        // bound kind (5 float, 6 bool), 0 when not bound.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SetBoundScriptFloat(GameObject root, string path, MonoBehaviour scriptOf,
            string attribute, float value);

        // Legacy Animation components: the layer of a state, the update list the component is in (0 none,
        // 1 the frame's, 2 the fixed step's), and a renderer reported visible as the camera's culling does.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetStateLayer(Animation animation, string state, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int UpdateListOf(Animation animation);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RendererBecameVisible(Renderer renderer);

        // A root with the generic avatar's hierarchy ("Body", "Body/Arm", "Body/Arm/Hand", "Body/Head") whose
        // Animator plays the walk controller: "Base" layer Idle (the arm moves along x from 0 to 2 in a
        // second) and Walk ("Body" moves along z, looping) while the "Walking" bool is set, a "Lean"
        // float, and a synchronised layer 1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject MakeWalker(string name);
        // The controller's clip "Idle" or "Walk".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AnimationClip WalkerClip(string name);
        // The layer's pending goto-state request: its state hash and normalized time, as text.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] GotoRequest(Animator animator, int layer);

        // A walker with assets of its own, which a test may change (events added to its clips): kind 0
        // as MakeWalker, 1 with its Idle state played backwards (speed -1), 2 over the sample humanoid's
        // avatar with one game object per bone ("Hips", "Hips/Spine", ...), 3 as 2 with layer 1 left
        // out of the IK pass, 4 as 0 with an Idle that also switches "Body/Head" off from its half.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject MakeOwnWalker(string name, int kind);
        // The clips of the Animator's controller: "Idle", then "Walk" for the walkers.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AnimationClip[] ControllerClips(Animator animator);
        // The avatar transform the next evaluation starts from: position x, y, z, then rotation x, y, z,
        // w; empty while the Animator is unbound.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] AvatarX(Animator animator);
        // Culling mode (0 always animate, 1 only while a renderer below it is visible) and update mode
        // (0 normal, 1 physics rate, 2 unscaled time) as loaded data sets them, then the wake-up after a load.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WakeWithModes(Animator animator, int cullingMode, int updateMode);
        // The animator manager's list the Animator is in: 0 none, 1 the frame's, 2 the fixed step's.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int AnimatorListOf(Animator animator);
    }
}
