using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Which other states a play stops or fades out.
    public enum AnimationPlayOption
    {
        StopSameLayer = 0,
        StopAll = 4,
    }

    // How a queued play waits.
    public enum AnimationQueueOption
    {
        CompleteOthers = 0,
        PlayNow = 2,
    }

    // The play modes of the second pair of Play forms; Queued plays a copy once the others complete.
    public enum AnimationPlayStyle
    {
        StopSameLayer = 0,
        Queued = 1,
        StopAll = 4,
    }

    // When an Animation is updated.
    public enum AnimationCulling
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
    }

    // Plays legacy clips by name with fades, blends, queues and layers; enumerating it yields its states.
    public sealed class Animation : Behaviour, IEnumerable
    {
        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool playAutomatically
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public void Stop()
        {
            INTERNAL_CALL_Stop(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Stop(Animation self);

        public void Stop(string name)
        {
            Internal_StopByName(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_StopByName(string name);

        public void Rewind()
        {
            INTERNAL_CALL_Rewind(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Rewind(Animation self);

        public void Rewind(string name)
        {
            Internal_RewindByName(name);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_RewindByName(string name);

        public void Sample()
        {
            INTERNAL_CALL_Sample(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Sample(Animation self);

        public extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsPlaying(string name);

        public AnimationState this[string name]
        {
            get { return GetState(name); }
        }

        public bool Play()
        {
            return Play(AnimationPlayOption.StopSameLayer);
        }

        public bool Play(AnimationPlayOption mode)
        {
            return PlayDefaultAnimation((int)mode);
        }

        public bool Play(AnimationPlayStyle mode)
        {
            return PlayDefaultAnimation((int)mode);
        }

        public bool Play(string animation)
        {
            return Play(animation, 0);
        }

        public bool Play(string animation, AnimationPlayOption mode)
        {
            return Play(animation, (int)mode);
        }

        public bool Play(string animation, AnimationPlayStyle mode)
        {
            return Play(animation, (int)mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Play(string animation, int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool PlayDefaultAnimation(int mode);

        public void CrossFade(string animation, float fadeLength, AnimationPlayOption mode)
        {
            CrossFade(animation, fadeLength, (int)mode);
        }

        public void CrossFade(string animation, float fadeLength)
        {
            CrossFade(animation, fadeLength, 0);
        }

        public void CrossFade(string animation)
        {
            CrossFade(animation, 0.3f, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void CrossFade(string animation, float fadeLength, int mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Blend(string animation, float targetWeight, float fadeLength);

        public void Blend(string animation, float targetWeight)
        {
            Blend(animation, targetWeight, 0.3f);
        }

        public void Blend(string animation)
        {
            Blend(animation, 1.0f, 0.3f);
        }

        public AnimationState CrossFadeQueued(string animation, float fadeLength, AnimationQueueOption queue,
            AnimationPlayOption mode)
        {
            return CrossFadeQueued(animation, fadeLength, (int)queue, (int)mode);
        }

        public AnimationState CrossFadeQueued(string animation, float fadeLength, AnimationQueueOption queue)
        {
            return CrossFadeQueued(animation, fadeLength, (int)queue, 0);
        }

        public AnimationState CrossFadeQueued(string animation, float fadeLength)
        {
            return CrossFadeQueued(animation, fadeLength, 0, 0);
        }

        public AnimationState CrossFadeQueued(string animation)
        {
            return CrossFadeQueued(animation, 0.3f, 0, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern AnimationState CrossFadeQueued(string animation, float fadeLength, int queue, int mode);

        public AnimationState PlayQueued(string animation, AnimationQueueOption queue, AnimationPlayOption mode)
        {
            return PlayQueued(animation, (int)queue, (int)mode);
        }

        public AnimationState PlayQueued(string animation, AnimationQueueOption queue)
        {
            return PlayQueued(animation, (int)queue, 0);
        }

        public AnimationState PlayQueued(string animation)
        {
            return PlayQueued(animation, 0, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern AnimationState PlayQueued(string animation, int queue, int mode);

        public void AddClip(AnimationClip clip, string newName)
        {
            AddClip(clip, newName, -2147483648, 2147483647, false);
        }

        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame)
        {
            AddClip(clip, newName, firstFrame, lastFrame, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame,
            bool addLoopFrame);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveClip(AnimationClip clip);

        public void RemoveClip(string clipName)
        {
            RemoveClip2(clipName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void RemoveClip2(string clipName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetClipCount();

        public void SyncLayer(int layer)
        {
            INTERNAL_CALL_SyncLayer(this, layer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SyncLayer(Animation self, int layer);

        public IEnumerator GetEnumerator()
        {
            return new Enumerator(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern AnimationState GetState(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern AnimationState GetStateAtIndex(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern int GetStateCount();

        // The clip of the state of that name; null when there is none.
        public AnimationClip GetClip(string name)
        {
            AnimationState state = GetState(name);
            if (state)
                return state.clip;
            return null;
        }

        public extern bool animatePhysics
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool animateOnlyIfVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern AnimationCulling cullingType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Bounds localBounds
        {
            get
            {
                Bounds value;
                INTERNAL_get_localBounds(out value);
                return value;
            }
            set { INTERNAL_set_localBounds(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localBounds(out Bounds value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localBounds(ref Bounds value);

        // Walks the states by index; the count is read again at each step.
        private sealed class Enumerator : IEnumerator
        {
            private Animation m_Outer;
            private int m_CurrentIndex = -1;

            internal Enumerator(Animation outer)
            {
                m_Outer = outer;
            }

            public object Current
            {
                get { return m_Outer.GetStateAtIndex(m_CurrentIndex); }
            }

            public bool MoveNext()
            {
                int count = m_Outer.GetStateCount();
                m_CurrentIndex++;
                return m_CurrentIndex < count;
            }

            public void Reset()
            {
                m_CurrentIndex = -1;
            }
        }
    }

    // A clip as an Animation plays it; valid while its Animation keeps it.
    public sealed class AnimationState : NativeReference
    {
        public float weight
        {
            get { FloatCallReceiver.Test(this); return get_weight(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_weight(AnimationState self);

        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public float time
        {
            get { FloatCallReceiver.Test(this); return get_time(this); }
            set { set_time(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_time(AnimationState self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_time(AnimationState self, float value);

        public float speed
        {
            get { FloatCallReceiver.Test(this); return get_speed(this); }
            set { set_speed(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_speed(AnimationState self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_speed(AnimationState self, float value);

        public float length
        {
            get { FloatCallReceiver.Test(this); return get_length(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_length(AnimationState self);

        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
