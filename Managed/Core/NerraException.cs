using System;

namespace NerraEngine
{
    [Serializable]
    public class NerraException : Exception
    {
        public NerraException() : base("A Nerra Runtime exception occured!")
        {
        }

        public NerraException(string message) : base(message)
        {
        }

        public NerraException(string message, Exception innerException) : base(message, innerException)
        {
        }
    }
}
