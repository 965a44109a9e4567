using System;
using System.Runtime.CompilerServices;

namespace Nerra.Tests
{
    public class Thrower
    {
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static int Throws(string message)
        {
            return Deeper(message);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        private static int Deeper(string message)
        {
            throw new InvalidOperationException(message); // THROW SITE
        }

        public int InstanceThrows()
        {
            throw new NotSupportedException("instance");
        }
    }
}
