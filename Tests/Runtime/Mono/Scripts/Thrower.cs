using System;

namespace Nerra.Tests
{
    public class Thrower
    {
        public static int Throws(string message)
        {
            return Deeper(message);
        }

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
