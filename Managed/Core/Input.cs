using System.Runtime.CompilerServices;

namespace NerraEngine
{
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
