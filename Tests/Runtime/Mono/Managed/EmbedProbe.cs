using System;
using System.Runtime.CompilerServices;

namespace Nerra.Tests
{
    public static class EmbedProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NativeAdd(int a, int b);

        public static int AddThroughNative(int a, int b)
        {
            return NativeAdd(a, b) * 10;
        }

        public static int Throw(string message)
        {
            throw new InvalidOperationException(message);
        }
    }
}
