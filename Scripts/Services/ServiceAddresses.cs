using System;

namespace Vintar.Common
{
    // The addresses the game's own services (settings, registration, statistics) may talk to: only over TLS,
    // so that what they send and what they take in comes from the server it names; plain HTTP only on the
    // loopback address, for tests.
    public static class ServiceAddresses
    {
        public const string LoopbackHost = "127.0.0.1";

        public static bool IsAccepted(Uri uri)
        {
            if (uri == null || !uri.IsAbsoluteUri)
                return false;
            string scheme = uri.Scheme.ToLowerInvariant();
            if (scheme == "https")
                return true;
            return scheme == "http" && uri.Host == LoopbackHost;
        }
    }
}
