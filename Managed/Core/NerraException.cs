using System;
using System.Runtime.Serialization;

namespace NerraEngine
{
    // The exception the engine raises for its own errors; every form carries the result code E_POINTER.
    [Serializable]
    public class NerraException : Exception
    {
        private const int Result = unchecked((int)0x80004003);

        public NerraException() : base("A Nerra Runtime exception occured!")
        {
            HResult = Result;
        }

        public NerraException(string message) : base(message)
        {
            HResult = Result;
        }

        public NerraException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        protected NerraException(SerializationInfo info, StreamingContext context) : base(info, context)
        {
            HResult = Result;
        }
    }
}
