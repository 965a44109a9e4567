using System.Runtime.CompilerServices;

namespace Nerra.Tests.Host
{
    // The stand-in social client: how its log-ins and dialogs end, where its graph requests go, what it was
    // asked, and the system version the session bridge sees.
    public static class TestSocial
    {
        public const int NoOutcome = 0, Grant = 1, Cancel = 2, Fail = 3, NoAnswer = 4;

        // What the client has on its way is dropped; the bridge and the client are as before their first use,
        // without a cached token, on the kernel's system version.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        // Null returns to the kernel's.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetSystemVersion(string version);

        // How the next log-ins end: a grant of the token (expiry in seconds since 1970, permissions
        // comma-separated; none: those asked for), a cancel, a failure with the error category, or none at all.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ScriptLogIn(int kind, string token, long expiry, string permissions, int category);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetGraphAddress(string address);

        // The result address the next dialogs close with; null: none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDialogResult(string resultURL);

        // "name parameters-as-JSON" per dialog shown.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] DialogsShown();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] LoggingBehaviors();

        // The active session's default audience code; -1 without one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int SessionAudience();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int BridgeAudience();

        // The client forgets its active session; the scripts' session object stays.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DropSession();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TokenCachePath();

        // Turns the main run loop until no graph request nor other URL connection (a picture's web request) is
        // on its way; false after ten seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RunUntilIdle();
    }
}
