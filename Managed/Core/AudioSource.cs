using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Plays a clip from its game object, with one-shots on top.
    public sealed class AudioSource : Behaviour
    {
        public float volume
        {
            get { FloatCallReceiver.Test(this); return get_volume(this); }
            set { set_volume(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_volume(AudioSource self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_volume(AudioSource self, float value);

        public extern float pitch
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public float time
        {
            get { FloatCallReceiver.Test(this); return get_time(this); }
            set { set_time(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_time(AudioSource self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_time(AudioSource self, float value);

        public extern AudioClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(ulong delay);

        public void Play()
        {
            Play(0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayDelayed(float delay);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();

        public void Pause()
        {
            INTERNAL_CALL_Pause(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Pause(AudioSource self);

        public extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayOneShot(AudioClip clip, float volumeScale);

        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool playOnAwake
        {
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
