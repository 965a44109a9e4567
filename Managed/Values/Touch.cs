// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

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

    // One touch of this frame, copied as it is from the first part of the shell's touch slot.
    public struct Touch
    {
        private int m_FingerId;          // the slot, 0..15
        private Vector2 m_Position;      // screen pixels, origin bottom left
        private Vector2 m_RawPosition;   // the view's own points, before the conversion to pixels
        private Vector2 m_PositionDelta; // change of position since the previous frame
        private float m_TimeDelta;       // seconds between the touch's previous event and its latest
        private int m_TapCount;
        private int m_Phase;

        public int touchId
        {
            get { return m_FingerId; }
        }

        public Vector2 position
        {
            get { return m_Position; }
        }

        public int tapCount
        {
            get { return m_TapCount; }
        }

        public TouchPhase phase
        {
            get { return (TouchPhase)m_Phase; }
        }
    }
}
