using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // The sound as scripts cannot hear it: the player's audio manager restarted on a capture device that mixes
    // only when asked, the threads callbacks run on, and what those threads allocate and attach.
    public static class TestAudio
    {
        // The listener volume the audio manager keeps; -1 without a manager.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float ListenerVolume();

        // Restarts the player's audio on the capture device (stereo, blocks of blockFrames frames).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool StartCapture(int blockFrames);

        // Mixes that many blocks; answers the left channel of what they held.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] Mix(int blocks);

        // The names of the clips the sound kit plays now, by channel (an audio source's clip or a one-shot's): on
        // the capture device a started clip stays until its blocks are mixed or it is stopped.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] StartedClips();

        // A number standing for the calling native thread, and the one of the thread that mixed last.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long ThreadToken();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long MixerThreadToken();

        // Mixing without end on a thread of the host while scripts go on; Stop answers the blocks mixed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StartBackgroundMixing();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StopBackgroundMixing();

        // Whether the source skips the listener's filters (scripts cannot set it); taken at its next Play.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBypassListenerEffects(AudioSource source, bool bypass);

        // Whether the source's main channel plays in 3D.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool PlaysIn3D(AudioSource source);

        // The clip's sample read as a kit thread makes it, of that many floats (each 9 before the read).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float[] KitRead(AudioClip clip, int floats);

        // The most threads attached to the script runtime through its attach table at once since the last call.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TakeAttachedThreadPeak();

        // Counting of the managed arrays made off the main thread: Begin answers false and End -1 when the host
        // was not started with NERRA_SCRIPT_HOST_COUNT_ARRAYS=1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool BeginArrayCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int EndArrayCount();
    }
}
