using System;
using System.Security.Cryptography.X509Certificates;
using System.Threading;
using NerraEngine;

namespace Vintar.HTTP
{
    // The root certificates shipped as text assets, and the check that accepts a server chain whose only defect
    // is an untrusted root that is one of them. Loaded on the main thread (the resource system's); read by the
    // request workers during the TLS handshake.
    public static class TrustedRoots
    {
        public const string Folder = "TrustedRoots";
        public const string LogPrefix = "TrustedRoots: ";
        public const string LoadFailedText = "cannot load the root certificate ";
        public const string LoadFailedJoin = ": ";

        public const string OffMainThreadText =
            "the roots were asked for off the main thread before it loaded them; this connection trusts none of them";

        // The runtime numbers the thread it was started on, the engine's main thread, first.
        public const int MainThreadId = 1;

        public static X509Certificate2Collection Roots { get; private set; }

        public static bool OnMainThread
        {
            get { return Thread.CurrentThread.ManagedThreadId == MainThreadId; }
        }

        // Loads the roots on the main thread, the resource system's. Asked first on another thread, it loads
        // nothing and logs an error: whatever hands work to another thread loads them before (Send, the
        // statistics upload).
        public static void EnsureLoaded()
        {
            if (Roots != null)
                return;
            if (!OnMainThread)
            {
                LogError(OffMainThreadText);
                return;
            }
            X509Certificate2Collection roots = new X509Certificate2Collection();
            foreach (TextAsset asset in Resources.LoadAll<TextAsset>(Folder))
            {
                try
                {
                    roots.Import(asset.bytes);
                }
                catch (Exception e)
                {
                    LogError(LoadFailedText + asset.name + LoadFailedJoin + e.Message);
                }
            }
            Roots = roots;
        }

        // The chain builder's own verdict is not used: only its status entries.
        public static bool IsTrusted(X509Certificate2 certificate)
        {
            EnsureLoaded();
            X509Certificate2Collection roots = Roots;
            if (roots == null)
                return false;
            X509Chain chain = new X509Chain();
            chain.ChainPolicy.RevocationMode = X509RevocationMode.NoCheck;
            chain.ChainPolicy.ExtraStore.AddRange(roots);
            chain.Build(certificate);

            bool untrustedRoot = false;
            foreach (X509ChainStatus status in chain.ChainStatus)
            {
                if (status.Status == X509ChainStatusFlags.UntrustedRoot)
                    untrustedRoot = true;
                else if (status.Status != X509ChainStatusFlags.NoError)
                    return false;
            }
            if (!untrustedRoot)
                return true;
            foreach (X509ChainElement element in chain.ChainElements)
            {
                foreach (X509ChainStatus status in element.ChainElementStatus)
                {
                    if (status.Status == X509ChainStatusFlags.UntrustedRoot && !roots.Contains(element.Certificate))
                        return false;
                }
            }
            return true;
        }

        public static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }

        public static void LogInfo(string text)
        {
            Debug.Log(LogPrefix + text);
        }
    }
}
