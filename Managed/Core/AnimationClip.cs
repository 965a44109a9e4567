using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Legacy animation built or changed by scripts: curves per transform path and property, and events.
    public sealed class AnimationClip : Object
    {
        public AnimationClip()
        {
            Internal_CreateAnimationClip(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateAnimationClip(AnimationClip self);

        public float length
        {
            get { FloatCallReceiver.Test(this); return get_length(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_length(AnimationClip self);

        public float startTime
        {
            get { FloatCallReceiver.Test(this); return get_startTime(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_startTime(AnimationClip self);

        public float stopTime
        {
            get { FloatCallReceiver.Test(this); return get_stopTime(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_stopTime(AnimationClip self);

        public float frameRate
        {
            get { FloatCallReceiver.Test(this); return get_frameRate(this); }
            set { set_frameRate(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_frameRate(AnimationClip self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_frameRate(AnimationClip self, float value);

        // A null curve removes the property's curve. Transform positions, rotations and scales are set
        // one component at a time ("localPosition.x") and removed whole ("localPosition").
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetCurve(string relativePath, Type type, string propertyName, AnimationCurve curve);

        public void EnsureQuaternionContinuity()
        {
            INTERNAL_CALL_EnsureQuaternionContinuity(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_EnsureQuaternionContinuity(AnimationClip self);

        // Every curve goes; the events stay.
        public void ClearCurves()
        {
            INTERNAL_CALL_ClearCurves(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ClearCurves(AnimationClip self);

        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Adds a copy of the event; an event without a record raises NullReferenceException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddEvent(AnimationEvent evt);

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
    }
}
