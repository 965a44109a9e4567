using System.Runtime.CompilerServices;

namespace NerraEngine
{
    public enum TouchPhase
    {
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4,
    }

    // One touch of this frame, copied from the engine's touch slot as it is.
    public struct Touch
    {
        public int touchId;
        public Vector2 position;       // screen pixels, origin bottom left
        public Vector2 viewPosition;   // the view's own points, origin top left
        public Vector2 movement;       // change of position over this frame
        public float interval;         // seconds between the touch's events in this frame
        public int tapCount;
        public TouchPhase phase;
    }

    public sealed class Input
    {
        public static extern int touchCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Touch GetTouch(int index);

        public static Touch[] touches
        {
            get
            {
                int count = touchCount;
                Touch[] all = new Touch[count];
                for (int i = 0; i < count; ++i)
                    all[i] = GetTouch(i);
                return all;
            }
        }
    }
}
