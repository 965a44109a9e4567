using System;

namespace Vintar.HTTP
{
    // A failure of the game's HTTP client: a malformed or refused response, a digest mismatch, a back-off.
    public class HttpException : Exception
    {
        public HttpException(string message) : base(message)
        {
        }

        public HttpException(string message, Exception inner) : base(message, inner)
        {
        }
    }

    // The TLS authentication of a connection failed; the cause is the platform's error.
    public class SecureConnectionException : HttpException
    {
        public SecureConnectionException(string message) : base(message)
        {
        }

        public SecureConnectionException(string message, Exception inner) : base(message, inner)
        {
        }
    }
}
